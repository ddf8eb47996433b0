// FormatDisplayValue: a value's 18 significant digits, cut to the field's
// count of decimals, laid out in the fixed or the exponent form.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/EighteenDigits.h"
#include "engine/NumberSettings.h"
#include "engine/NumberText.h"

namespace quantilo {

namespace {

constexpr int kDigits = kSignificantDigits;

// 10^i for i = 0 to 18, each the one before times ten.
constexpr auto kPowersOfTen = [] {
    std::array<std::uint64_t, kDigits + 1> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();
static_assert(kPowersOfTen[kDigits] == kTenToThe18);

std::uint64_t PowerOfTen(int n) {
    assert(n >= 0 && n <= kDigits);
    return kPowersOfTen[static_cast<std::size_t>(n)];
}

// n / 10^p for each p from 0 to 18, each by its constant divisor, which the
// compiler turns into a multiplication: a division by a variable takes a
// hardware divide.
template <std::size_t... P>
constexpr auto QuotientsByPowersOfTen(std::index_sequence<P...>) {
    return std::array<std::uint64_t (*)(std::uint64_t), sizeof...(P)>{
        +[](std::uint64_t n) { return n / kPowersOfTen[P]; }...};
}
constexpr auto kQuotientsByPowersOfTen = QuotientsByPowersOfTen(std::make_index_sequence<kDigits + 1>());

std::uint64_t QuotientByPowerOfTen(std::uint64_t n, int power) {
    assert(power >= 0 && power <= kDigits);
    return kQuotientsByPowersOfTen[static_cast<std::size_t>(power)](n);
}

// "00", "01", ..., "99": the two digits of each number below 100, in order.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();
static_assert(kDigitPairs[0] == '0' && kDigitPairs[1] == '0' && kDigitPairs[198] == '9' &&
              kDigitPairs[199] == '9');

// `value` in exactly `count` decimal digits, leading zeros included, written
// backwards so that they end just before `end`, two at a time; returns their
// start.
char* PutDigitsBefore(char* end, std::uint64_t value, int count) {
    for (; count >= 2; count -= 2, value /= 100) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(value % 100 * 2)], 2);
    }
    if (count == 1) *--end = static_cast<char>('0' + value % 10);
    return end;
}

// The count of decimal digits of `value` < 10^18, 1 for zero.
int DigitCountOf(std::uint64_t value) {
    int count = 1;
    while (count < kDigits && value >= PowerOfTen(count)) ++count;
    return count;
}

// What the fixed form shows: Integer, and Fraction as exactly D decimals.
struct TFixedAmount {
    bool Negative = false;
    std::uint64_t Integer = 0;
    std::uint64_t Fraction = 0;
};

// The 18 digits cut after `decimals` decimals, a 5 at the cut upward: the
// second rounding, on the digits and not on the value. Only for an exponent
// of at most 18, which the fixed form shows; a carry then stays within it.
TFixedAmount RoundToDecimals(TEighteenDigits digits, int decimals) {
    const bool negative = digits.Negative;
    assert(digits.Exponent <= kDigits);
    const int kept = digits.Exponent + decimals;
    // Every digit lies beyond the cut.
    if (kept < 0) return {};
    // The cut lies at or beyond the last digit; the digits after the
    // integer ones, fewer than D, take zeros up to D.
    if (kept >= kDigits) {
        const int fractionDigits = kDigits - digits.Exponent;
        const std::uint64_t integer = QuotientByPowerOfTen(digits.N, fractionDigits);
        const std::uint64_t fraction = digits.N - integer * PowerOfTen(fractionDigits);
        return {negative, integer, fraction * PowerOfTen(decimals - fractionDigits)};
    }
    // The kept digits, one more when the digit after them is
    // 5 or above. A carry past the first digit gives the next power of ten,
    // "1" at an exponent one higher.
    const int cut = kDigits - kept;
    const std::uint64_t keptDigits = QuotientByPowerOfTen(digits.N, cut);
    const std::uint64_t rest = digits.N - keptDigits * PowerOfTen(cut);
    const std::uint64_t units = keptDigits + (rest >= 5 * PowerOfTen(cut - 1) ? 1 : 0);
    // Nothing left: zero, without a minus sign.
    if (units == 0) return {};
    // The two counts a field shows, each with its constant divisor.
    assert(decimals == 0 || decimals == 2);
    if (decimals == 0) return {negative, units, 0};
    return {negative, units / 100, units % 100};
}

std::string_view PutText(std::span<char, kMaxDisplayLength> buffer, std::string_view text) {
    std::copy(text.begin(), text.end(), buffer.begin());
    return {buffer.data(), text.size()};
}

// The fixed form, written from its end backwards.
std::string_view PutFixedForm(std::span<char, kMaxDisplayLength> buffer, const TFixedAmount& amount,
                              int decimals, TNumberSettings separators) {
    const int integerDigits = DigitCountOf(amount.Integer);
    const int thousands = separators.ThousandsChar != '\0' ? (integerDigits - 1) / 3 : 0;
    const int decimalSeparator = decimals > 0 && separators.DecimalChar != '\0' ? 1 : 0;
    const std::size_t length = static_cast<std::size_t>((amount.Negative ? 1 : 0) + integerDigits +
                                                        thousands + decimalSeparator + decimals);
    assert(length <= kMaxDisplayLength);
    char* put = buffer.data() + length;
    // Exactly `decimals` digits after the separator.
    put = PutDigitsBefore(put, amount.Fraction, decimals);
    if (decimalSeparator) *--put = separators.DecimalChar;
    // The integer part, grouped in threes from the right.
    std::uint64_t integer = amount.Integer;
    int left = integerDigits;
    for (int group = 0; group < thousands; ++group, left -= 3, integer /= 1000) {
        put = PutDigitsBefore(put, integer % 1000, 3);
        *--put = separators.ThousandsChar;
    }
    put = PutDigitsBefore(put, integer, left);
    // The sign.
    if (amount.Negative) *--put = '-';
    assert(put == buffer.data());
    return {buffer.data(), length};
}

// The exponent form, for an exponent above 18: nothing is cut, and the
// digits lose their trailing zeros.
std::string_view PutExponentForm(std::span<char, kMaxDisplayLength> buffer, TEighteenDigits digits,
                                 char decimalChar) {
    char all[kDigits];
    PutDigitsBefore(all + kDigits, digits.N, kDigits);
    int count = kDigits;
    while (count > 1 && all[count - 1] == '0') --count;
    char* put = buffer.data();
    // The sign.
    if (digits.Negative) *put++ = '-';
    // The first digit, then the separator and the rest.
    *put++ = all[0];
    if (count > 1) {
        if (decimalChar != '\0') *put++ = decimalChar;
        put = std::copy(all + 1, all + count, put);
    }
    // "E" and the exponent less one: 18 to 4932, four digits at most.
    const int shownExponent = digits.Exponent - 1;
    const int exponentDigits = DigitCountOf(static_cast<std::uint64_t>(shownExponent));
    *put++ = 'E';
    put += exponentDigits;
    PutDigitsBefore(put, static_cast<std::uint64_t>(shownExponent), exponentDigits);
    const auto length = static_cast<std::size_t>(put - buffer.data());
    assert(length <= kMaxDisplayLength);
    return {buffer.data(), length};
}

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

}  // namespace

std::string_view FormatDisplayValue(long double value, TDisplayDecimals displayDecimals,
                                    std::span<char, kMaxDisplayLength> buffer) {
    const int decimals = displayDecimals.Count();
    const TNumberSettings separators = NumberSettings;
    const TExtendedBits bits = ExtendedBitsOf(value);
    const int exponentField = bits.SignExponent & kExtendedExponentMask;
    // Infinities, pseudo-infinities included, and NaNs; an unnormal, which no
    // arithmetic takes, shows as a NaN.
    if (exponentField == kExtendedExponentMask) {
        if ((bits.Significand & kLeadingBit) == 0 || bits.Significand == kLeadingBit)
            return PutText(buffer, (bits.SignExponent >> 15) != 0 ? "-INF" : "INF");
        return PutText(buffer, "NAN");
    }
    if (exponentField != 0 && (bits.Significand & kLeadingBit) == 0) return PutText(buffer, "NAN");
    // Zero and every subnormal show as zero, and so does a magnitude whose
    // digits all lie beyond the cut: the 18 digits' exponent is at most two
    // above its estimate.
    TFixedAmount amount;
    if (exponentField != 0) {
        const int estimate = EstimatedDecimalExponent(exponentField - kExtendedExponentBias);
        if (estimate + 2 + decimals >= 0) {
            const TEighteenDigits digits = EighteenDigitsOf(value, estimate);
            if (digits.Exponent > kDigits) return PutExponentForm(buffer, digits, separators.DecimalChar);
            amount = RoundToDecimals(digits, decimals);
        }
    }
    return PutFixedForm(buffer, amount, decimals, separators);
}

std::array<std::string, 2> LongestDisplayTexts(TDisplayDecimals decimals) {
    // The largest 18-digit whole number; the largest finite magnitude, with
    // 18 digits (the last a 6) and the exponent 4932.
    constexpr long double kLongestFixed = -999999999999999999.0L;
    constexpr long double kLongestExponent = -std::numeric_limits<long double>::max();
    std::array<char, kMaxDisplayLength> fixed;
    std::array<char, kMaxDisplayLength> exponent;
    return {std::string(FormatDisplayValue(kLongestFixed, decimals, fixed)),
            std::string(FormatDisplayValue(kLongestExponent, decimals, exponent))};
}

}  // namespace quantilo
