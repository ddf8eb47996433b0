// Reading the fields' texts as numbers and writing numbers as display texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Extended.h"

namespace quantilo {

// A signed 64-bit integer in decimal, or in hexadecimal after "$", "x", "X",
// "0x" or "0X"; leading blanks only. Fails on anything else.
std::optional<std::int64_t> ReadByteCount(std::string_view text);

// A decimal amount with the regional decimal separator, an optional fraction
// and an optional exponent up to 4,999; blanks around it. Fails on bad syntax
// and on overflow; underflow gives a denormal or zero. Leaves the caller's x87
// control word as it found it and no exception flag set.
std::optional<long double> ReadDecimalAmount(std::string_view text);

// The two counts of decimals the fields are shown with; any other count is
// refused when the program is compiled.
class TDisplayDecimals {
public:
    consteval TDisplayDecimals(int count) : FCount(count) {
        if (count != 0 && count != 2) throw "a field shows 0 or 2 decimals";
    }
    constexpr int Count() const { return FCount; }

private:
    int FCount;
};

// The longest display text: "-", 18 digits, 5 thousands separators, the
// decimal separator and 2 decimals.
inline constexpr std::size_t kMaxDisplayLength = 27;

// The display text of a value with 0 or 2 decimals: grouped fixed point up to
// 18 integer digits, exponent form beyond; separators from NumberSettings.
// The text is written into `buffer`, and the view returned is of it.
std::string_view FormatDisplayValue(long double value, TDisplayDecimals decimals,
                                    std::span<char, kMaxDisplayLength> buffer);

// The longest texts FormatDisplayValue writes with these decimals, one of
// each form, both negative: 18 integer digits in the fixed form; 18 digits
// and a four-digit exponent in the exponent form.
std::array<std::string, 2> LongestDisplayTexts(TDisplayDecimals decimals);

}  // namespace quantilo
