// The separators from the thread's Windows locale, as the fields' texts in
// the ANSI code page hold them.
#include <windows.h>

#include "engine/AnsiText.h"
#include "engine/NumberSettings.h"
#include "engine/NumberSettingsRules.h"

namespace quantilo {

namespace {

// A double-byte character is no separator of one byte; one that cannot be
// converted takes its default, as a failed query does.
std::optional<char> AnsiByteOf(char32_t character) {
    const wchar_t wide = static_cast<wchar_t>(character);
    try {
        const auto ansi = AnsiTextOf(std::wstring_view(&wide, 1));
        if (!ansi || ansi->size() != 1) return std::nullopt;
        return ansi->front();
    } catch (...) {
        return std::nullopt;
    }
}

// With room for one UTF-16 unit and its terminator, a longer value fails.
// GetLocaleInfoA would answer "?" for a character the ANSI code page lacks.
std::optional<char> QuerySeparator(LCID locale, LCTYPE item) {
    wchar_t buffer[2] = {};
    if (GetLocaleInfoW(locale, item, buffer, 2) <= 0) return std::nullopt;
    if (buffer[0] == L'\0') return '\0';  // an empty value
    return SeparatorInTexts(buffer[0], AnsiByteOf);
}

}  // namespace

void LoadNumberSettings() {
    const LCID locale = GetThreadLocale();
    // The thousands separator first: arguments have no order of their own.
    const std::optional<char> thousands = QuerySeparator(locale, LOCALE_STHOUSAND);
    const std::optional<char> decimal = QuerySeparator(locale, LOCALE_SDECIMAL);
    StoreSeparators(thousands, decimal);
}

void RefreshNumberSettings() {
    SetThreadLocale(LOCALE_USER_DEFAULT);
    LoadNumberSettings();
}

}  // namespace quantilo
