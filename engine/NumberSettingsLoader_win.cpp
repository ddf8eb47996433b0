#include <windows.h>

#include <algorithm>
#include <exception>

#include "engine/NumberSettings.h"
#include "engine/NumberSettingsRules.h"

namespace quantilo {

namespace {

// A conversion the system failed to make: a failure, never a text.
class EConversionFailed final : public std::exception {
public:
    const char* what() const noexcept override { return "WideCharToMultiByte failed"; }
};

}  // namespace

// WC_NO_BEST_FIT_CHARS and the report of a missing character are refused
// for UTF-8, which the ANSI code page can be and which holds every character.
std::optional<std::string> AnsiTextOf(std::wstring_view text) {
    if (text.empty()) return std::string();
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    const int wideLength = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, flags, text.data(), wideLength, nullptr, 0, nullptr,
                                           utf8 ? nullptr : &usedDefault);
    std::string ansi(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length <= 0 ||
        WideCharToMultiByte(CP_ACP, flags, text.data(), wideLength, ansi.data(), length, nullptr, nullptr) != length)
        throw EConversionFailed();
    if (usedDefault) return std::nullopt;
    return ansi;
}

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
