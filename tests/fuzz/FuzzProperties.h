// What every fuzz target checks besides survival: the grammar of display
// texts, and the caller's x87 state across an engine call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/X87ControlWord.h"

namespace quantilo::fuzz {

// Stops the run with the input libFuzzer is on, saying which property broke.
[[noreturn]] inline void Broken(const char* property, std::string_view detail = {}) {
    std::fprintf(stderr, "property broken: %s: %.*s\n", property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

inline void Check(bool held, const char* property, std::string_view detail = {}) {
    if (!held) Broken(property, detail);
}

// A display text: "INF", "-INF", "NAN"; grouped fixed point with at most 18
// integer digits and exactly `decimals` decimals, never a negative zero; or
// the exponent form with an exponent of 18 or more. At most 27 characters.
inline bool IsDisplayText(std::string_view text, int decimals, char decimalChar, char thousandsChar) {
    if (text.empty() || text.size() > 27) return false;
    if (text == "INF" || text == "-INF" || text == "NAN") return true;
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t e = text.find('E');
    if (e != std::string_view::npos) {
        // d[.ddd]E18 and up: no trailing zero, a first digit of 1 to 9.
        const std::string_view mantissa = text.substr(0, e), exponent = text.substr(e + 1);
        if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
        std::string_view rest = mantissa.substr(1);
        if (!rest.empty()) {
            if (decimalChar != '\0') {
                if (rest[0] != decimalChar) return false;
                rest.remove_prefix(1);
            }
            if (rest.empty() || rest.size() > 17 || rest.back() == '0') return false;
            for (char c : rest)
                if (!isDigit(c)) return false;
        }
        if (exponent.empty() || exponent.size() > 4 || exponent[0] == '0') return false;
        int value = 0;
        for (char c : exponent) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        return value >= 18;
    }
    // The decimals last, after the separator; before them the integer part,
    // in groups of three from the right.
    std::string digits;
    if (decimals > 0) {
        const std::size_t tail = static_cast<std::size_t>(decimals) + (decimalChar != '\0' ? 1 : 0);
        if (text.size() < tail) return false;
        const std::string_view fraction = text.substr(text.size() - decimals);
        if (decimalChar != '\0' && text[text.size() - tail] != decimalChar) return false;
        for (char c : fraction)
            if (!isDigit(c)) return false;
        digits = fraction;
        text.remove_suffix(tail);
    }
    std::string whole;
    int groups = 1, groupLength = 0;
    for (const char c : text) {
        if (isDigit(c)) {
            whole += c;
            ++groupLength;
        } else if (thousandsChar != '\0' && c == thousandsChar) {
            if (groupLength == 0 || groupLength > 3 || (groups > 1 && groupLength != 3)) return false;
            ++groups;
            groupLength = 0;
        } else {
            return false;
        }
    }
    if (whole.empty() || whole.size() > 18 || (whole.size() > 1 && whole[0] == '0')) return false;
    if (thousandsChar != '\0' && (groups != static_cast<int>(whole.size() + 2) / 3 ||
                                   (groups > 1 && groupLength != 3)))
        return false;
    digits += whole;
    return !(negative && digits.find_first_not_of('0') == std::string::npos);
}

// The precision flag: set by any rounded result, which the formatter's
// arithmetic may give.
constexpr std::uint16_t kPrecisionFlag = 0x0020;

// The caller's control word and exception flags, to compare after a call.
struct TCallerState {
    std::uint16_t ControlWord = x87::ControlWord();
    std::uint16_t Flags = x87::StatusWord() & x87::kExceptionFlags;

    // The same word, the caller's flags kept, and none raised but `allowed`.
    bool Unchanged(std::uint16_t allowed = 0) const {
        const std::uint16_t now = x87::StatusWord() & x87::kExceptionFlags;
        return x87::ControlWord() == ControlWord && (now & Flags) == Flags &&
               (now & ~(Flags | allowed)) == 0;
    }
};

}  // namespace quantilo::fuzz
