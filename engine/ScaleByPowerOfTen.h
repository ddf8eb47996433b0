// Multiplying or dividing by a power of ten in the tabled steps, shared by the
// reader and the formatter. Defined here, so that the value stays in the
// processor's registers: a call passes an extended value through memory.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdlib>

#include "engine/PowersOfTenTables.h"

namespace quantilo {

// 10^kPowerOfTenCutOff lies past the whole extended range, above and below.
inline constexpr int kPowerOfTenCutOff = 5120;

namespace scaling {

inline long double Apply(long double value, long double factor, bool multiply) {
    return multiply ? value * factor : value / factor;
}

// The table entry at `index`, which must lie in the table.
template <std::size_t Size>
long double Entry(const long double (&table)[Size], int index) {
    assert(index >= 0 && static_cast<std::size_t>(index) < Size);
    return table[index];
}

}  // namespace scaling

// value × 10^power in up to three rounded steps through the tables of
// PowersOfTenTables.h, smallest factor first. A division by
// 10^kPowerOfTenCutOff or more gives +0; power must stay below the cut-off.
inline long double ScaleByPowerOfTen(long double value, int power) {
    using scaling::Apply;
    using scaling::Entry;
    // Nothing to scale by.
    if (power == 0) return value;
    // Multiply for a positive power, divide for a negative one.
    const bool multiply = power > 0;
    const int n = std::abs(power);
    assert(!multiply || n < kPowerOfTenCutOff);
    // Divided past every denormal.
    if (!multiply && n >= kPowerOfTenCutOff) return 0.0L;
    // The low factor, 10^(n mod 32); 10^0 changes nothing.
    value = Apply(value, Entry(PowersOfTenLow, n % 32), multiply);
    // The mid factor, 10^(32·(q mod 16)) for q = n div 32, where there is one.
    const int q = n / 32;
    if (q == 0) return value;
    if (q % 16 != 0) value = Apply(value, Entry(PowersOfTenMid, q % 16 - 1), multiply);
    // The high factor, 10^(512·(n div 512)), where there is one.
    if (n / 512 != 0) value = Apply(value, Entry(PowersOfTenHigh, n / 512 - 1), multiply);
    return value;
}

}  // namespace quantilo
