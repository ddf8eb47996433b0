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

}  // namespace

void LoadNumberSettings() {
    const LCID locale = GetThreadLocale();
    StoreThousandsChar(QuerySeparator(locale, LOCALE_STHOUSAND));
    StoreDecimalChar(QuerySeparator(locale, LOCALE_SDECIMAL));
}

void RefreshNumberSettings() {
    SetThreadLocale(LOCALE_USER_DEFAULT);
    LoadNumberSettings();
}

}  // namespace quantilo
