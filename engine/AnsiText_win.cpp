// Windows texts in the ANSI code page.
#include "engine/AnsiText.h"

#include <windows.h>

#include <algorithm>
#include <exception>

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

}  // namespace quantilo
