// Windows texts in the ANSI code page, the character set of the separators
// and of the fields' texts in both programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quantilo {

// A UTF-16 text in the ANSI code page; nullopt when a character has no exact
// form there (the code page's best fit would give "1" for U+FF11). A
// conversion the system fails to make raises a failure that names the call.
std::optional<std::string> AnsiTextOf(std::wstring_view text);

}  // namespace quantilo
