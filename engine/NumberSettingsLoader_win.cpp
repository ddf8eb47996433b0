#include <windows.h>

#include "engine/NumberSettings.h"
#include "engine/NumberSettingsRules.h"

namespace quantilo {

std::optional<std::string> AnsiTextOf(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int wideLength = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), wideLength, ansi.data(), length, nullptr, nullptr);
    // Converted back, since WC_NO_BEST_FIT_CHARS is refused where the ANSI
    // code page is UTF-8: any difference is a character with no exact form.
    std::wstring back(text.size(), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, back.data(), wideLength) != wideLength ||
        back != text)
        return std::nullopt;
    return ansi;
}

namespace {

std::optional<char> AnsiByteOf(char32_t character) {
    const wchar_t wide = static_cast<wchar_t>(character);
    const auto ansi = AnsiTextOf(std::wstring_view(&wide, 1));
    // A double-byte character is no separator of one byte.
    if (!ansi || ansi->size() != 1) return std::nullopt;
    return ansi->front();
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
    StoreSeparators(QuerySeparator(locale, LOCALE_STHOUSAND),
                    QuerySeparator(locale, LOCALE_SDECIMAL));
}

void RefreshNumberSettings() {
    SetThreadLocale(LOCALE_USER_DEFAULT);
    LoadNumberSettings();
}

}  // namespace quantilo
