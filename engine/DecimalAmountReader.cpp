// ReadDecimalAmount: the KiB, MiB and GiB fields' texts as extended amounts.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/NumberSettings.h"
#include "engine/NumberText.h"
#include "engine/ScaleByPowerOfTen.h"
#include "engine/X87ControlWord.h"

namespace quantilo {

namespace {

constexpr int kMaxExponent = 4999;
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// Every digit enters the accumulator, each operation rounded. Once
// the accumulator has overflowed it stays infinite whatever follows, and the
// overflow flag stays set; from the next check on, the rest of the digits are
// only counted, as some processors take a slow path for arithmetic on an
// infinity. The checks come once a block, at most a block of it too late.
// Inlined, so that the accumulator stays in the processor's registers.
[[gnu::always_inline]] inline std::size_t AccumulateDigits(std::string_view& text, long double& accumulator) {
    constexpr std::size_t kBlock = 64;
    // Local copies, which the optimiser keeps in registers.
    const std::string_view digits = text;
    long double value = accumulator;
    std::size_t count = 0;
    while (count < digits.size() && IsDigit(digits[count])) {
        const std::size_t blockEnd = std::min(digits.size(), count + kBlock);
        for (; count < blockEnd && IsDigit(digits[count]); ++count)
            value = value * 10 + (digits[count] - '0');
        if (value == kInfinity) {
            while (count < digits.size() && IsDigit(digits[count])) ++count;
            break;
        }
    }
    text.remove_prefix(count);
    accumulator = value;
    return count;
}

// The exponent: after "E" or "e", an optional sign and any digits; false above 4,999.
bool ReadExponent(std::string_view& text, int& exponent) {
    exponent = 0;
    if (text.empty() || (text.front() != 'E' && text.front() != 'e')) return true;
    text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool tooLarge = false;
    for (; !text.empty() && IsDigit(text.front()); text.remove_prefix(1)) {
        exponent = exponent * 10 + (text.front() - '0');
        if (exponent > kMaxExponent) {
            tooLarge = true;
            exponent = kMaxExponent;  // keeps the accumulation from overflowing
        }
    }
    if (negative) exponent = -exponent;
    return !tooLarge;
}

// The text's syntax and its value, under the reader's own control word; false
// on bad syntax. An overflow on the way shows only in the flag.
bool ReadAmount(std::string_view text, char decimalChar, long double& result) {
    // Leading blanks, one sign.
    SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Whole and fraction digits into one accumulator. A NUL separator
    // stands for an empty regional value and matches no character.
    long double amount = 0;
    const std::size_t wholeDigits = AccumulateDigits(text, amount);
    std::size_t fractionDigits = 0;
    bool separator = false;
    if (decimalChar != '\0' && !text.empty() && text.front() == decimalChar) {
        separator = true;
        text.remove_prefix(1);
        fractionDigits = AccumulateDigits(text, amount);
    }
    // Something must have been read: a digit or the separator.
    if (wholeDigits == 0 && !separator) return false;
    // The exponent, trailing blanks, then the end of the text.
    int exponent = 0;
    if (!ReadExponent(text, exponent)) return false;
    SkipBlanks(text);
    if (!text.empty()) return false;
    // Scale; every power at or below the cut-off gives the same zero.
    const std::int64_t power = static_cast<std::int64_t>(exponent) -
                               static_cast<std::int64_t>(fractionDigits);
    amount = ScaleByPowerOfTen(amount, power < -kPowerOfTenCutOff ? -kPowerOfTenCutOff
                                                                  : static_cast<int>(power));
    // The sign last, so that a zero keeps it.
    result = negative ? -amount : amount;
    return true;
}

}  // namespace

std::optional<long double> ReadDecimalAmount(std::string_view text) {
    const char decimalChar = NumberSettings.DecimalChar;
    // The caller's settings and flags, as they must be left. Both programs
    // call with the reader's settings, and skip the change.
    const std::uint16_t callerControlWord = x87::ControlWord();
    const std::uint16_t callerFlags = x87::StatusWord() & x87::kExceptionFlags;
    const bool ownWord = !x87::SameSettings(callerControlWord, x87::kAllMaskedControlWord);
    if (ownWord) x87::SetControlWord(x87::kAllMaskedControlWord);
    // The overflow flag must tell of the reading alone.
    if (callerFlags & x87::kOverflowFlag) x87::ClearExceptions();

    x87::Fence(text);
    long double amount = 0;
    const bool read = ReadAmount(text, decimalChar, amount);
    x87::Fence(amount);
    // Too large: an overflow anywhere on the way leaves its flag set.
    const bool overflowed = (x87::StatusWord() & x87::kOverflowFlag) != 0;

    x87::RestoreExceptionFlags(callerFlags);
    if (ownWord) x87::SetControlWord(callerControlWord);
    if (!read || overflowed) return std::nullopt;
    return amount;
}

}  // namespace quantilo
