// ReadByteCount: the Bytes field's text as a signed 64-bit integer.
#include <cstdint>

#include "engine/NumberText.h"

namespace quantilo {

namespace {

constexpr std::uint64_t kInt64MaxMagnitude = 9223372036854775807u;  // 2^63 - 1

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The hexadecimal digits after the prefix: at most 16 after the leading
// zeros, read as 64 bits.
std::optional<std::uint64_t> ReadHexDigits(std::string_view& text) {
    std::uint64_t bits = 0;
    int significant = 0;
    bool any = false;
    for (int digit; !text.empty() && (digit = HexDigitValue(text.front())) >= 0;
         text.remove_prefix(1)) {
        any = true;
        if (bits == 0 && digit == 0) continue;
        if (++significant > 16) return std::nullopt;
        bits = bits << 4 | static_cast<std::uint64_t>(digit);
    }
    if (!any) return std::nullopt;
    return bits;
}

// The decimal branch: the digits' magnitude, failing above limit.
std::optional<std::uint64_t> ReadDecimalDigits(std::string_view& text, std::uint64_t limit) {
    std::uint64_t magnitude = 0;
    bool any = false;
    for (; !text.empty() && IsDigit(text.front()); text.remove_prefix(1)) {
        any = true;
        const std::uint64_t digit = static_cast<std::uint64_t>(text.front() - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!any) return std::nullopt;
    return magnitude;
}

bool IsHexPrefix(std::string_view text, std::size_t& length) {
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
        length = 1;
        return true;
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        length = 2;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::int64_t> ReadByteCount(std::string_view text) {
    // Empty, then leading blanks.
    if (text.empty()) return std::nullopt;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // One sign.
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The radix, the digits, nothing after them, the range.
    std::size_t prefix = 0;
    if (IsHexPrefix(text, prefix)) {
        text.remove_prefix(prefix);
        const auto bits = ReadHexDigits(text);
        if (!bits || !text.empty()) return std::nullopt;
        // Two's complement, negated modulo 2^64 under a minus sign.
        return static_cast<std::int64_t>(negative ? 0 - *bits : *bits);
    }
    const auto magnitude = ReadDecimalDigits(text, kInt64MaxMagnitude + (negative ? 1 : 0));
    if (!magnitude || !text.empty()) return std::nullopt;
    // The magnitude is at most 2^63, so the modular negation is exact.
    return static_cast<std::int64_t>(negative ? 0 - *magnitude : *magnitude);
}

}  // namespace quantilo
