// The x87 80-bit extended format that every amount and byte value is held in.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format (64-bit significand)");

namespace quantilo {

// The two parts of an extended value as the hardware stores them.
struct TExtendedBits {
    std::uint64_t Significand;    // explicit leading bit at bit 63
    std::uint16_t SignExponent;   // sign at bit 15, biased exponent below
};

inline TExtendedBits ExtendedBitsOf(long double value) {
    TExtendedBits bits;
    std::memcpy(&bits.Significand, &value, sizeof bits.Significand);
    std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&value) + 8,
                sizeof bits.SignExponent);
    return bits;
}

constexpr int kExtendedExponentBias = 16383;
constexpr std::uint16_t kExtendedExponentMask = 0x7FFF;

}  // namespace quantilo
