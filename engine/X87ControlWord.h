// Access to the x87 control and status words.
//
// Every accessor is a volatile asm with a memory clobber, and Fence pins the
// inputs and the result of arithmetic that must run under a given setting
// (see DecimalAmountReader.cpp), so that no compiler can move a floating-point
// operation across a change of the control word or a read of the flags.
#pragma once

#include <cstdint>

namespace quantilo::x87 {

// Precision 64 bits, round to nearest (ties to even), all exceptions masked.
constexpr std::uint16_t kAllMaskedControlWord = 0x037F;
// The word the programs run under: the same arithmetic, and overflow is found
// from results, since C++ cannot recover from a trap.
constexpr std::uint16_t kProgramControlWord = 0x133F;
// The bits that decide the arithmetic: exception masks, precision, rounding.
constexpr std::uint16_t kSettingsBits = 0x0F3F;
constexpr std::uint16_t kOverflowFlag = 0x0008;
constexpr std::uint16_t kExceptionFlags = 0x003F;

inline bool SameSettings(std::uint16_t a, std::uint16_t b) {
    return ((a ^ b) & kSettingsBits) == 0;
}

inline std::uint16_t ControlWord() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

inline void SetControlWord(std::uint16_t word) {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

// Straight into AX, the one register FNSTSW can write: no trip through memory.
inline std::uint16_t StatusWord() {
    std::uint16_t word;
    asm volatile("fnstsw %0" : "=a"(word) : : "memory");
    return word;
}

// Back to the processor's state after power-on: empty stack, no flags.
inline void Reset() {
    asm volatile("fninit" : : : "memory");
}

// x rounded to an integer in the control word's rounding mode, |x| < 2^63;
// without the library call of llrint and its trip through memory.
inline std::int64_t RoundToInt64(long double x) {
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
}

inline void ClearExceptions() {
    asm volatile("fnclex" : : : "memory");
}

// The unit's state but its stack, as FNSTENV stores it in 32- and 64-bit mode.
struct TEnvironment {
    std::uint32_t ControlWord;  // the low 16 bits of each
    std::uint32_t StatusWord;
    std::uint32_t Rest[5];
};
static_assert(sizeof(TEnvironment) == 28);

// The exception flags exactly `flags` again, after arithmetic that may have
// raised others. Costs nothing when it raised none that were not set.
inline void RestoreExceptionFlags(std::uint16_t flags) {
    const std::uint16_t now = StatusWord() & kExceptionFlags;
    if (now == flags) return;
    if (flags == 0) {
        ClearExceptions();
        return;
    }
    TEnvironment environment;
    asm volatile("fnstenv %0" : "=m"(environment) : : "memory");
    environment.StatusWord = (environment.StatusWord & ~std::uint32_t{kExceptionFlags}) | flags;
    asm volatile("fldenv %0" : : "m"(environment) : "memory");
}

// `value` is computed before this point and read afresh after it: a value
// that the arithmetic reads, or one it makes, cannot move across the
// neighbouring accesses above, whatever the optimiser knows of the code.
template <class T>
inline void Fence(T& value) {
    asm volatile("" : "+m"(value) : : "memory");
}

}  // namespace quantilo::x87
