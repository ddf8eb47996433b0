// An extended value made from its two parts, for patterns no arithmetic makes.
#pragma once

#include <cstdint>
#include <cstring>

namespace quantilo {

inline long double ExtendedFromBits(std::uint16_t signExponent, std::uint64_t significand) {
    long double value = 0;
    std::memcpy(&value, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent, sizeof signExponent);
    return value;
}

}  // namespace quantilo
