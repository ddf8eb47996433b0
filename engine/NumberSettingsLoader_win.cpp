#include <windows.h>

#include "engine/NumberSettings.h"
#include "engine/NumberSettingsRules.h"

namespace quantilo {

namespace {

// With room for one character and its terminator, a longer value fails.
std::optional<char> QuerySeparator(LCID locale, LCTYPE item) {
    char buffer[2] = {};
    if (GetLocaleInfoA(locale, item, buffer, sizeof buffer) <= 0) return std::nullopt;
    return buffer[0];  // NUL when the value is empty
}

// The same for texts in UTF-8, where only an ASCII character is one byte.
std::optional<char> QueryUtf8Separator(LCID locale, LCTYPE item) {
    wchar_t buffer[2] = {};
    if (GetLocaleInfoW(locale, item, buffer, 2) <= 0 || buffer[0] >= 0x80) return std::nullopt;
    return static_cast<char>(buffer[0]);
}

}  // namespace

void LoadNumberSettings() {
    const LCID locale = GetThreadLocale();
    StoreSeparators(QuerySeparator(locale, LOCALE_STHOUSAND),
                    QuerySeparator(locale, LOCALE_SDECIMAL));
}

void LoadUtf8NumberSettings() {
    const LCID locale = GetThreadLocale();
    StoreSeparators(QueryUtf8Separator(locale, LOCALE_STHOUSAND),
                    QueryUtf8Separator(locale, LOCALE_SDECIMAL));
}

void RefreshNumberSettings() {
    SetThreadLocale(LOCALE_USER_DEFAULT);
    LoadNumberSettings();
}

}  // namespace quantilo
