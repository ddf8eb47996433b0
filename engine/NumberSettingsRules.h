// What each separator becomes from its regional value, for the platform
// loaders. `regional` is the value's one character, NUL for an empty value,
// or nullopt where the locale gave nothing usable (a failed query, a value of
// more than one character).
#pragma once

#include <optional>

namespace quantilo {

void StoreThousandsChar(std::optional<char> regional);
void StoreDecimalChar(std::optional<char> regional);

}  // namespace quantilo
