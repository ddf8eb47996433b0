// A normal value's decimal form to 18 significant digits, the first thing the
// display formatter makes of a value; the oracle checks these digits as the
// formatter computes them. Defined here, so that the value stays in the
// processor's registers: a call passes an extended value through memory.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/ScaleByPowerOfTen.h"
#include "engine/X87ControlWord.h"

namespace quantilo {

inline constexpr int kSignificantDigits = 18;
inline constexpr std::uint64_t kTenToThe18 = 1000000000000000000u;

// The magnitude is N × 10^(Exponent - 18), 10^17 <= N < 10^18; N begins with
// a zero only for some magnitudes below 10^-200, whose estimate was one high.
struct TEighteenDigits {
    std::uint64_t N;
    int Exponent;
    bool Negative;
};

namespace eighteen_digits {

// N / 10 rounded to nearest, ties to even. Exact in integers: N < 2^64 and
// the extended quotient keeps enough fraction bits that only a remainder of
// 5 can be a tie.
inline std::uint64_t DivideByTenToNearestEven(std::uint64_t n) {
    const std::uint64_t quotient = n / 10;
    const std::uint64_t remainder = n % 10;
    return quotient + ((remainder > 5 || (remainder == 5 && (quotient & 1))) ? 1 : 0);
}

// x rounded to an integer in the current rounding mode (to nearest, ties to
// even), for 0 <= x < 2^64. A plain conversion would truncate, and would
// switch the control word twice to do so.
inline std::uint64_t RoundToInteger(long double x) {
    constexpr long double kTwoToThe63 = 9223372036854775808.0L;
    if (x < kTwoToThe63) return static_cast<std::uint64_t>(x87::RoundToInt64(x));
    // Exact: at and above 2^63 every extended value is an integer.
    return static_cast<std::uint64_t>(x87::RoundToInt64(x - kTwoToThe63)) + (std::uint64_t{1} << 63);
}

}  // namespace eighteen_digits

// The decimal exponent of 2^binaryExponent with log10(2) taken low, as
// 19728 / 65536: the exponent of a magnitude with that leading bit, or one
// less. The shift rounds toward minus infinity for either sign.
inline int EstimatedDecimalExponent(int binaryExponent) { return ((binaryExponent * 19728) >> 16) + 1; }

// A normal value to 18 significant digits, to nearest with ties to even, from
// the estimate of its decimal exponent.
[[gnu::always_inline]] inline TEighteenDigits EighteenDigitsOf(long double normal, int estimate) {
    using eighteen_digits::DivideByTenToNearestEven;
    using eighteen_digits::RoundToInteger;
    // Bring 18 digits before the point and round to an integer.
    std::uint64_t n = RoundToInteger(ScaleByPowerOfTen(std::fabs(normal), kSignificantDigits - estimate));
    // The estimate was one low, or the rounding reached 10^18.
    int exponent = estimate;
    while (n >= kTenToThe18) {
        n = DivideByTenToNearestEven(n);
        ++exponent;
    }
    // A normal value is never zero, so its sign is its comparison with zero.
    return {n, exponent, normal < 0};
}

}  // namespace quantilo
