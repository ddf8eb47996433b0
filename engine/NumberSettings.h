// The two regional separators the fields are read and written with.
#pragma once

#ifdef _WIN32
#include <optional>
#include <string>
#include <string_view>
#endif

namespace quantilo {

// Either character may be NUL: the regional value was empty.
struct TNumberSettings {
    static constexpr char kDefaultDecimalChar = '.';
    static constexpr char kDefaultThousandsChar = ',';

    char DecimalChar = kDefaultDecimalChar;
    char ThousandsChar = kDefaultThousandsChar;
};

// The process-wide record; only the loaders below write it.
extern TNumberSettings NumberSettings;

// Reads both separators from the calling thread's current locale.
void LoadNumberSettings();

#ifdef _WIN32
// A UTF-16 text in the ANSI code page, the character set of the separators
// and of the window's texts; nullopt when a character has no exact form
// there (the code page's best fit would give "1" for U+FF11).
std::optional<std::string> AnsiTextOf(std::wstring_view text);
#endif

// Switches the thread to the user's current default locale, then loads.
void RefreshNumberSettings();

}  // namespace quantilo
