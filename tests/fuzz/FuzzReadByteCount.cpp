// ReadByteCount against the grammar and arithmetic of byte counts, worked
// out independently in 128-bit integers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tests/fuzz/FuzzProperties.h"
#include "engine/NumberText.h"

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Blanks, a sign, then "$", "x", "X", "0x" or "0X" and hexadecimal digits
// (at most 16 after leading zeros, taken modulo 2^64), or decimal digits in
// the signed 64-bit range.
std::optional<std::int64_t> Expected(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    if (text.empty()) return std::nullopt;
    unsigned __int128 value = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value >> 64 != 0) return std::nullopt;  // more than 16 hexadecimal digits
    }
    if (base == 10 && value > (static_cast<unsigned __int128>(1) << 63) - (negative ? 0 : 1))
        return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(value);
    return static_cast<std::int64_t>(negative ? 0 - bits : bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quantilo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const fuzz::TCallerState caller;
    const auto read = ReadByteCount(text);
    fuzz::Check(caller.Unchanged(), "x87 state kept", text);
    const auto expected = Expected(text);
    fuzz::Check(read.has_value() == expected.has_value() && (!read || *read == *expected),
                "agrees with the byte-count grammar", text);
    return 0;
}
