// What the separators become from their regional values, for the platform
// loaders. Each value is its one character, NUL for an empty value, or
// nullopt where the locale gave nothing usable (a failed query, a value of
// more than one byte).
#pragma once

#include <optional>

namespace quantilo {

void StoreSeparators(std::optional<char> thousands, std::optional<char> decimal);

// The byte of the fields' 8-bit character set that stands for a character
// exactly, or nullopt where the set has none (a best fit such as "-" for
// U+2212, or a "?", is none).
using TByteInTexts = std::optional<char> (*)(char32_t character);

// Whether a character is one of Unicode's spaces of any width.
bool IsUnicodeSpace(char32_t character);

// A regional separator of one character as the fields' texts hold it: the
// character itself where the set has it; a space the set lacks (U+202F,
// U+2009) as the set's no-break space, or a plain space where it has none
// either; nullopt for any other character, which takes the default.
std::optional<char> SeparatorInTexts(char32_t separator, TByteInTexts byteInTexts);

}  // namespace quantilo
