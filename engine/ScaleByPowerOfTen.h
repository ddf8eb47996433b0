#include <cassert>
#include <cstdlib>

#include "engine/NumberText.h"
#include "engine/PowersOfTenTables.h"

namespace quantilo {

namespace {

constexpr int kZeroCutOff = 5120;  // 10^5120 is past the whole extended range

long double Apply(long double value, long double factor, bool multiply) {
    return multiply ? value * factor : value / factor;
}

}  // namespace

long double ScaleByPowerOfTen(long double value, int power) {
    // 1. Nothing to do.
    if (power == 0) return value;
    // 2. Multiply for a positive power, divide for a negative one.
    const bool multiply = power > 0;
    const int n = std::abs(power);
    assert(multiply ? n < kZeroCutOff : true);
    // 3. Beyond any denormal.
    if (!multiply && n >= kZeroCutOff) return 0.0L;
    // 4. The low factor (10^0 changes nothing).
    value = Apply(value, PowersOfTenLow[n % 32], multiply);
    // 5. to 7. The mid and high factors, where there are any.
    const int q = n / 32;
    if (q == 0) return value;
    if (q % 16 != 0) value = Apply(value, PowersOfTenMid[q % 16 - 1], multiply);
    if (n / 512 != 0) value = Apply(value, PowersOfTenHigh[n / 512 - 1], multiply);
    // 8.
    return value;
}

}  // namespace quantilo
