// The two regional separators the fields are read and written with.
#pragma once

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

// Switches the thread to the user's current default locale, then loads.
void RefreshNumberSettings();

}  // namespace quantilo
