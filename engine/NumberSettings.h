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

// The process-wide record. In the window program only the loaders below write
// it; the console tool sets it from its options, tests and fuzz targets to
// the separators they check. The readers and the formatter read it at every
// use and keep no copy.
extern TNumberSettings NumberSettings;

// Reads both separators from the calling thread's current locale.
void LoadNumberSettings();

#ifdef _WIN32
// A UTF-16 text in the ANSI code page, the character set of the separators
// and of the window's texts; nullopt when a character has no exact form
// there (the code page's best fit would give "1" for U+FF11). A conversion
// the system fails to make raises a failure that names the call.
std::optional<std::string> AnsiTextOf(std::wstring_view text);
#endif

// Switches the thread to the user's current default locale, then loads.
void RefreshNumberSettings();

}  // namespace quantilo
