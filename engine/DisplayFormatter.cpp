#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/NumberSettings.h"
#include "engine/NumberText.h"
#include "engine/X87ControlWord.h"

namespace quantilo {

namespace {

constexpr std::uint64_t kTenToThe18 = 1000000000000000000u;
constexpr std::uint64_t kTenToThe9 = 1000000000u;


// N / 10 rounded to nearest, ties to even. Exact in integers: N < 2^64 and
// the extended quotient keeps enough fraction bits that only a remainder of
// 5 can be a tie.
std::uint64_t DivideByTenToNearestEven(std::uint64_t n) {
    const std::uint64_t quotient = n / 10;
    const std::uint64_t remainder = n % 10;
    return quotient + ((remainder > 5 || (remainder == 5 && (quotient & 1))) ? 1 : 0);
}

// `value` < 10^9 as nine digits, leading zeros included.
void PutNineDigits(std::uint32_t value, char* digits) {
    for (int i = 8; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
}

// x rounded to an integer in the current rounding mode (to nearest, ties to
// even), for 0 <= x < 2^64. A plain conversion would truncate, and would
// switch the control word twice to do so.
std::uint64_t RoundToInteger(long double x) {
    constexpr long double kTwoToThe63 = 9223372036854775808.0L;
    if (x < kTwoToThe63) return static_cast<std::uint64_t>(x87::RoundToInt64(x));
    // Exact: at and above 2^63 every extended value is an integer.
    return static_cast<std::uint64_t>(x87::RoundToInt64(x - kTwoToThe63)) + (std::uint64_t{1} << 63);
}

void TrimTrailingZeros(TDecimalForm& form) {
    while (form.DigitCount > 0 && form.Digits[form.DigitCount - 1] == '0') --form.DigitCount;
}

// Stage 2: cut the 18 digits after `decimals` decimals, a 5 at the cut upward.
void RoundToDecimals(TDecimalForm& form, int decimals) {
    assert(form.DigitCount == TDecimalForm::kMaxDigits);
    const int kept = form.Exponent + decimals;
    // 1. Everything lies beyond the cut.
    if (kept < 0) {
        form = {};
        return;
    }
    // 2. The cut lies at or beyond the last digit.
    if (kept >= form.DigitCount) {
        TrimTrailingZeros(form);
        return;
    }
    // 3. Round up, carrying leftwards; every 9 that becomes 10 goes.
    if (form.Digits[kept] >= '5') {
        form.DigitCount = static_cast<std::uint8_t>(kept);
        while (form.DigitCount > 0 && form.Digits[form.DigitCount - 1] == '9') --form.DigitCount;
        if (form.DigitCount == 0) {
            form.Digits[0] = '1';
            form.DigitCount = 1;
            ++form.Exponent;
        } else {
            ++form.Digits[form.DigitCount - 1];
        }
        return;
    }
    // 4. Round down.
    form.DigitCount = static_cast<std::uint8_t>(kept);
    TrimTrailingZeros(form);
    if (form.DigitCount == 0) form = {};
}

// The text under construction, at most kMaxDisplayLength characters.
class TDisplayText {
public:
    void Put(char c) {
        assert(FLength < kMaxDisplayLength);
        FChars[FLength++] = c;
    }
    void PutUnlessNul(char c) {
        if (c != '\0') Put(c);
    }
    void Put(std::string_view text) {
        for (char c : text) Put(c);
    }
    void PutNumber(int value) {
        char digits[8];
        int count = 0;
        do digits[count++] = static_cast<char>('0' + value % 10);
        while ((value /= 10) != 0);
        while (count > 0) Put(digits[--count]);
    }
    std::string Text() const { return std::string(FChars, FLength); }

private:
    char FChars[kMaxDisplayLength];
    std::size_t FLength = 0;
};

void PutFixedForm(TDisplayText& text, const TDecimalForm& form, int decimals,
                  TNumberSettings separators) {
    const std::string_view digits = form.DigitText();
    const auto digitAt = [&](int i) { return i < static_cast<int>(digits.size()) ? digits[i] : '0'; };
    // 2. The integer part, grouped in threes from the right.
    const int integerDigits = form.Exponent > 0 ? form.Exponent : 0;
    if (integerDigits == 0) text.Put('0');
    for (int i = 0; i < integerDigits; ++i) {
        if (i > 0 && (integerDigits - i) % 3 == 0) text.PutUnlessNul(separators.ThousandsChar);
        text.Put(digitAt(i));
    }
    // 3. Exactly `decimals` digits after the separator, zeros first below 10^0.
    if (decimals == 0) return;
    text.PutUnlessNul(separators.DecimalChar);
    const int leadingZeros = form.Exponent < 0 ? std::min(-form.Exponent, decimals) : 0;
    for (int i = 0; i < leadingZeros; ++i) text.Put('0');
    for (int i = 0; i < decimals - leadingZeros; ++i) text.Put(digitAt(integerDigits + i));
}

void PutExponentForm(TDisplayText& text, const TDecimalForm& form, char decimalChar) {
    const std::string_view digits = form.DigitText();
    assert(!digits.empty());
    text.Put(digits.front());
    if (digits.size() > 1) {
        text.PutUnlessNul(decimalChar);
        text.Put(digits.substr(1));
    }
    text.Put('E');
    text.PutNumber(form.Exponent - 1);
}

}  // namespace

TDecimalForm DecimalFormOf(long double value) {
    TDecimalForm form;
    const TExtendedBits bits = ExtendedBitsOf(value);
    const int exponentField = bits.SignExponent & kExtendedExponentMask;
    const bool signBit = (bits.SignExponent >> 15) != 0;
    // 1. Zero and every subnormal.
    if (exponentField == 0) return form;
    // 2. Infinities (pseudo-infinities included) and NaNs.
    constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
    if (exponentField == kExtendedExponentMask) {
        if ((bits.Significand & kLeadingBit) == 0 || bits.Significand == kLeadingBit) {
            form.Exponent = TDecimalForm::kInfinity;
            form.Negative = signBit;
        } else {
            form.Exponent = TDecimalForm::kNaN;
        }
        return form;
    }
    // An unnormal: no arithmetic takes it, and its digits would be none.
    if ((bits.Significand & kLeadingBit) == 0) {
        form.Exponent = TDecimalForm::kNaN;
        return form;
    }
    // 3. The decimal exponent from the binary one, with log10(2) taken low.
    const int binaryExponent = exponentField - kExtendedExponentBias;
    int decimalExponent = ((binaryExponent * 19728) >> 16) + 1;
    // 4. and 5. Bring 18 digits before the point and round to an integer.
    const long double scaled = ScaleByPowerOfTen(std::fabs(value), 18 - decimalExponent);
    std::uint64_t n = RoundToInteger(scaled);
    // 6. The estimate was one low, or the rounding reached 10^18.
    while (n >= kTenToThe18) {
        n = DivideByTenToNearestEven(n);
        ++decimalExponent;
    }
    // 7. Exactly 18 digits, as two halves of nine that 32-bit arithmetic divides.
    PutNineDigits(static_cast<std::uint32_t>(n / kTenToThe9), form.Digits);
    PutNineDigits(static_cast<std::uint32_t>(n % kTenToThe9), form.Digits + 9);
    form.DigitCount = TDecimalForm::kMaxDigits;
    form.Exponent = static_cast<std::int16_t>(decimalExponent);
    form.Negative = signBit;
    return form;
}

std::string FormatDisplayValue(long double value, TDisplayDecimals displayDecimals) {
    const int decimals = displayDecimals.Count();
    const TNumberSettings separators = NumberSettings;
    TDecimalForm form = DecimalFormOf(value);
    if (form.Exponent == TDecimalForm::kNaN) return "NAN";
    if (form.Exponent == TDecimalForm::kInfinity) return form.Negative ? "-INF" : "INF";
    if (form.DigitCount != 0) RoundToDecimals(form, decimals);
    TDisplayText text;
    if (form.Negative) text.Put('-');
    if (form.Exponent > TDecimalForm::kMaxDigits)
        PutExponentForm(text, form, separators.DecimalChar);
    else
        PutFixedForm(text, form, decimals, separators);
    return text.Text();
}

std::array<std::string, 2> LongestDisplayTexts(TDisplayDecimals decimals) {
    // The largest 18-digit whole number; the largest finite magnitude, with
    // 18 digits (the last a 6) and the exponent 4932.
    constexpr long double kLongestFixed = -999999999999999999.0L;
    constexpr long double kLongestExponent = -std::numeric_limits<long double>::max();
    return {FormatDisplayValue(kLongestFixed, decimals), FormatDisplayValue(kLongestExponent, decimals)};
}

}  // namespace quantilo
