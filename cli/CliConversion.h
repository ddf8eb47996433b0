// The console tool's conversions: one field's text in, every field out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/MemoryFields.h"

namespace quantilo::cli {

enum class TOutcome { Converted, Invalid, Overflow };

// A letter of ASCII in lower case; any other character as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The unit whose caption this is, in any case ("kib" for KiB).
std::optional<TSourceUnit> UnitFromName(std::string_view name);

// Empty fields, one per unit, that one entry at a time is typed into, as in
// the window.
// On Windows the tool's texts are UTF-8 and the fields', as the window's, are
// in the ANSI code page, with the window's separators: a character the code
// page lacks is none of the entry syntax's, and a no-break space the
// separators became is U+00A0 in both programs.
class TEntryConverter {
public:
    // Types `text` into the field `unit` of emptied fields.
    TOutcome Convert(TSourceUnit unit, std::string_view text);
    // The texts after a conversion, in the fields' order from 0.
    const std::string& Text(int field) const;

private:
    TOutcome ConvertFieldText(TSourceUnit unit, std::string_view text);

    TMemoryFieldSet FFields;
#ifdef _WIN32
    // The texts in UTF-8 after a conversion that wrote a separator beyond ASCII.
    std::array<std::string, kUnitCount> FUtf8Texts;
    bool FTextsInUtf8 = false;
#endif
};

// The longest batch line, its line end not counted; a longer one is answered
// with "error", and only this much of it is ever held.
inline constexpr std::size_t kMaxBatchLine = std::size_t{4} << 20;

enum class TBatchEnd { Done, ReadFailed, WriteFailed };

// Reads lines UNIT<TAB>TEXT from the file descriptor `input` and writes one
// reply line each to `output`: "ok" and the fields' texts, "invalid",
// "overflow", or "error" for a line that names no unit or is too long. A CR
// before the LF belongs to the line end. Replies are written whenever no more
// input is waiting, so the tool can be driven a line at a time.
TBatchEnd RunBatch(int input, int output);

#ifdef _WIN32
// Whether a Windows error says that the reader of a pipe has gone.
bool PipeClosed(unsigned long error);
#endif

}  // namespace quantilo::cli
