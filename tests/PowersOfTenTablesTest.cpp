// The tables against powers of ten computed exactly in big-integer arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Extended.h"
#include "engine/PowersOfTenTables.h"

namespace quantilo {
namespace {

// 10^n rounded to a 64-bit significand, ties to even, as significand and the
// power of two of its leading bit.
struct TRoundedPower {
    std::uint64_t Significand;
    int Exponent;
};

// Builds 10^n exactly as base-2^32 limbs, multiplying by 10 n times, then keeps the top 64 bits
// and rounds to nearest, ties to even. Example: n = 1 gives limbs {10}, top bit 3, significand
// 0xA000000000000000, exponent 3.
TRoundedPower RoundedPowerOfTen(int n) {
    std::vector<std::uint32_t> limbs{1};  // little-endian, base 2^32
    for (int i = 0; i < n; ++i) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    // Bits below index 0 read as zero, so a power shorter than 64 bits fills the significand's low
    // end with zeros and needs no rounding.
    const auto bit = [&](long long index) {
        return index < 0 ? 0 : (limbs[index / 32] >> (index % 32)) & 1;
    };
    long long top = static_cast<long long>(limbs.size()) * 32 - 1;
    while (!bit(top)) --top;
    std::uint64_t significand = 0;
    for (long long i = top; i > top - 64; --i) significand = significand << 1 | bit(i);
    const long long roundBit = top - 64;
    bool sticky = false;
    for (long long i = roundBit - 1; i >= 0 && !sticky; --i) sticky = bit(i);
    int exponent = static_cast<int>(top);
    // Round up when the first dropped bit is set and either any lower bit is set or the kept
    // significand is odd; a carry out of all 64 bits wraps to zero and becomes 1 followed by
    // zeros, one power of two higher.
    if (bit(roundBit) && (sticky || (significand & 1))) {
        if (++significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {significand, exponent};
}

void ExpectEntryIs(long double entry, int n) {
    const TRoundedPower expected = RoundedPowerOfTen(n);
    const TExtendedBits bits = ExtendedBitsOf(entry);
    EXPECT_EQ(bits.Significand, expected.Significand) << "10^" << n;
    // Powers of ten are positive, so the sign bit is clear and the word is just the biased
    // exponent.
    EXPECT_EQ(bits.SignExponent, expected.Exponent + kExtendedExponentBias) << "10^" << n;
}

TEST(PowersOfTenTables, EveryEntryIsTheNearestExtendedValue) {
    ASSERT_EQ(std::size(PowersOfTenLow), 32u);
    ASSERT_EQ(std::size(PowersOfTenMid), 15u);
    ASSERT_EQ(std::size(PowersOfTenHigh), 9u);
    for (int i = 0; i < 32; ++i) ExpectEntryIs(PowersOfTenLow[i], i);
    for (int k = 1; k <= 15; ++k) ExpectEntryIs(PowersOfTenMid[k - 1], 32 * k);
    for (int k = 1; k <= 9; ++k) ExpectEntryIs(PowersOfTenHigh[k - 1], 512 * k);
}

TEST(PowersOfTenTables, EntriesUpTo10To27AreExact) {
    for (int i = 0; i <= 27; ++i) {
        long double exact = 1;
        // 10^i is 2^i times 5^i, and 5^27 (about 7.45e18) still fits 64 bits while 5^28 (about
        // 3.7e19) does not, so each product here is exact.
        for (int j = 0; j < i; ++j) exact *= 10;  // exact while it fits 64 bits
        EXPECT_EQ(PowersOfTenLow[i], exact) << "10^" << i;
    }
}

}  // namespace
}  // namespace quantilo
