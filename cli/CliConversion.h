// The console tool's conversions: one field's text in, the four fields out.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "../engine/FieldConversion.h"

namespace quantilo::cli {

enum class TOutcome { Converted, Invalid, Overflow };

struct TConversionResult {
    TOutcome Outcome = TOutcome::Invalid;
    std::array<std::string, 4> Texts;  // Bytes, KiB, MiB, GiB
};

// "bytes", "kib", "mib" or "gib".
std::optional<TSourceUnit> UnitFromName(std::string_view name);

// Types `text` into the empty field `unit`, exactly as the window does.
TConversionResult ConvertEntry(TSourceUnit unit, std::string_view text);

// Reads lines UNIT<TAB>TEXT from `in` and writes one reply line each to `out`:
// "ok" and the four texts, "invalid", "overflow", or "error" for a line that
// names no unit. Returns false when reading or writing failed.
bool RunBatch(std::FILE* in, std::FILE* out);

}  // namespace quantilo::cli
