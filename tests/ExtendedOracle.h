// An exact model of the engine's extended arithmetic in GNU MPFR: a 64-bit
// significand, the 80-bit exponent range with subnormals, every step rounded
// to nearest with ties to even. The tests and fuzz targets hold the engine
// to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quantilo::oracle {

// Sets MPFR's exponent range for the calling thread; call before the rest.
void UseExtendedRange();

// 10^n rounded once; n from 0 to 4932.
long double PowerOfTen(int n);

// value × 10^power, |power| < 5120, in the tabled steps: 10^(n mod 32), then
// 10^(32·((n / 32) mod 16)), then 10^(512·(n / 512)), each rounded once.
long double Scale(long double value, int power);

// The parts of a decimal amount: its digits, whole and fraction, in order.
struct TAmountParts {
    bool Negative = false;
    std::string Digits;
    int FractionDigits = 0;
    int Exponent = 0;  // -4999 to 4999
};

// The amount the parts stand for, each digit entering one accumulator by a
// rounded product and a rounded sum; nothing when any step overflows.
std::optional<long double> Amount(const TAmountParts& parts);

// A text split into parts by the entry grammar (blanks, sign, digits, the
// separator, fraction digits, exponent, blanks); nothing when it does not fit
// the grammar or its exponent is above 4,999. A NUL separator matches nothing.
std::optional<TAmountParts> ParseAmountText(std::string_view text, char decimalChar);

// The 18-digit decimal form of a normal finite value: N with 10^17 <= N < 10^18
// (or below, for magnitudes under 10^-200) and E, value ≈ N × 10^(E - 18).
struct TDecimalDigits {
    std::uint64_t N = 0;
    int Exponent = 0;
};
TDecimalDigits DecimalDigits(long double value);

// The display text of a normal finite value, by integer arithmetic on its
// 18-digit form.
std::string DisplayText(long double value, int decimals, char decimalChar, char thousandsChar);

}  // namespace quantilo::oracle
