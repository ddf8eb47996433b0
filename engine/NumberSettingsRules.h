// What the separators become from their regional values, for the platform
// loaders. Each value is its one character, NUL for an empty value, or
// nullopt where the locale gave nothing usable (a failed query, a value of
// more than one byte).
#pragma once

#include <optional>

namespace quantilo {

void StoreSeparators(std::optional<char> thousands, std::optional<char> decimal);

}  // namespace quantilo
