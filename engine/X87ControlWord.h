// Access to the x87 control and status words.
//
// Every accessor is a volatile asm with a memory clobber, and the arithmetic
// that must run under a given setting is kept in a function the optimiser may
// not look into (see DecimalAmountReader.cpp), so no floating-point operation
// can be moved across a change of the control word or a read of the flags.
#pragma once

#include <cstdint>

namespace quantilo::x87 {

// Precision 64 bits, round to nearest (ties to even), all exceptions masked.
constexpr std::uint16_t kAllMaskedControlWord = 0x037F;
constexpr std::uint16_t kOverflowFlag = 0x0008;
constexpr std::uint16_t kExceptionFlags = 0x003F;

inline std::uint16_t ControlWord() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

inline void SetControlWord(std::uint16_t word) {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

inline std::uint16_t StatusWord() {
    std::uint16_t word;
    asm volatile("fnstsw %0" : "=m"(word) : : "memory");
    return word;
}

// Back to the processor's state after power-on: empty stack, no flags.
inline void Reset() {
    asm volatile("fninit" : : : "memory");
}

inline void ClearExceptions() {
    asm volatile("fnclex" : : : "memory");
}

}  // namespace quantilo::x87
