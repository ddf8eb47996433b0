// The engine against the MPFR model of its arithmetic, on seeded random
// inputs. QUANTILO_ORACLE_SEED picks another seed, QUANTILO_ORACLE_SCALE
// multiplies the number of cases (the long run: QUANTILO_ORACLE_SCALE=50).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/EighteenDigits.h"
#include "engine/Extended.h"
#include "tests/ExtendedBits.h"
#include "tests/ExtendedOracle.h"
#include "tests/NumberSettingsScope.h"
#include "engine/NumberText.h"
#include "tests/FormattedText.h"
#include "engine/PowersOfTenTables.h"

namespace quantilo {
namespace {

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : fallback;
}

const std::uint64_t kSeed = EnvironmentNumber("QUANTILO_ORACLE_SEED", 20261216);
const std::uint64_t kScale = EnvironmentNumber("QUANTILO_ORACLE_SCALE", 1);

// Same bits, so that the sign of a zero counts too.
bool SameExtended(long double a, long double b) {
    const TExtendedBits x = ExtendedBitsOf(a), y = ExtendedBitsOf(b);
    return x.Significand == y.Significand && x.SignExponent == y.SignExponent;
}

class Oracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() { oracle::UseExtendedRange(); }
    void TearDown() override {
        std::printf("[ oracle   ] %llu comparisons, seed %llu\n",
                    static_cast<unsigned long long>(FComparisons),
                    static_cast<unsigned long long>(kSeed));
    }
    // Counts one comparison; true when it held.
    bool Compared(bool held) {
        ++FComparisons;
        return held;
    }
    // The 18 digits of a normal value as the formatter makes them, and its
    // display text with both counts of decimals under two sets of separators.
    void ExpectDisplay(long double value) {
        const oracle::TDecimalDigits wanted = oracle::DecimalDigits(value);
        const int binaryExponent = (ExtendedBitsOf(value).SignExponent & kExtendedExponentMask) -
                                   kExtendedExponentBias;
        const TEighteenDigits digits = EighteenDigitsOf(value, EstimatedDecimalExponent(binaryExponent));
        EXPECT_TRUE(Compared(digits.N == wanted.N && digits.Exponent == wanted.Exponent &&
                             digits.Negative == std::signbit(value)))
            << static_cast<double>(value) << ": " << digits.N << "E" << digits.Exponent;
        for (const auto& [decimal, thousands] : {std::pair{'.', ','}, std::pair{',', '\0'}}) {
            const TNumberSettingsScope separators(decimal, thousands);
            EXPECT_TRUE(Compared(FormattedText(value, 0) ==
                                 oracle::DisplayText(value, 0, decimal, thousands)))
                << FormattedText(value, 0);
            EXPECT_TRUE(Compared(FormattedText(value, 2) ==
                                 oracle::DisplayText(value, 2, decimal, thousands)))
                << FormattedText(value, 2);
        }
    }
    std::mt19937_64 FRandom{kSeed};
    std::uint64_t FComparisons = 0;
};

TEST_F(Oracle, EveryTableEntryIsThePowerRoundedOnce) {
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(Compared(SameExtended(PowersOfTenLow[i], oracle::PowerOfTen(i)))) << i;
    for (int k = 1; k <= 15; ++k)
        EXPECT_TRUE(Compared(SameExtended(PowersOfTenMid[k - 1], oracle::PowerOfTen(32 * k)))) << k;
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE(Compared(SameExtended(PowersOfTenHigh[k - 1], oracle::PowerOfTen(512 * k)))) << k;
}

TEST_F(Oracle, EveryPowerOfTwoInBothDisplayForms) {
    // The denormals show as zero; from the smallest normal to the largest
    // power of two, each of both signs.
    for (int e = -16445; e < -16382; ++e) {
        const long double denormal = std::ldexp(1.0L, e);
        EXPECT_TRUE(Compared(FormattedText(denormal, 0) == "0" &&
                             FormattedText(-denormal, 2) == "0.00"))
            << e;
    }
    for (int e = -16382; e <= 16383; ++e) {
        ExpectDisplay(std::ldexp(1.0L, e));
        if (e % 7 == 0) ExpectDisplay(-std::ldexp(1.0L, e));
    }
    // And the largest finite value, the top of the range.
    ExpectDisplay(std::numeric_limits<long double>::max());
    ExpectDisplay(-std::numeric_limits<long double>::max());
}

TEST_F(Oracle, RandomValuesInBothDisplayForms) {
    std::uniform_int_distribution<int> exponentField(1, 0x7FFE);
    std::uniform_int_distribution<int> nearOne(16383 - 80, 16383 + 80);
    for (std::uint64_t i = 0; i < 60000 * kScale; ++i) {
        // Every fourth over the whole range, the rest where texts are fixed point.
        const int field = i % 4 == 0 ? exponentField(FRandom) : nearOne(FRandom);
        const std::uint64_t significand = FRandom() | std::uint64_t{1} << 63;
        const std::uint16_t sign = FRandom() % 2 ? 0x8000 : 0;
        ExpectDisplay(ExtendedFromBits(static_cast<std::uint16_t>(sign | field), significand));
    }
    // Whole numbers of bytes and their binary fractions, as the fields hold.
    for (std::uint64_t i = 0; i < 20000 * kScale; ++i) {
        const auto bytes = static_cast<long double>(static_cast<std::int64_t>(FRandom() >> (FRandom() % 64)));
        if (bytes == 0) continue;
        for (int k = 0; k < 4; ++k) ExpectDisplay(std::ldexp(bytes, -10 * k));
    }
}

// A text for random parts: blanks, sign, digits, separator, exponent.
struct TRandomText {
    std::string Text;
    oracle::TAmountParts Parts;
    bool Valid;
};

TRandomText RandomAmountText(std::mt19937_64& random, char decimalChar) {
    const auto below = [&](std::uint64_t n) { return static_cast<int>(random() % n); };
    const auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + below(10));
        return s;
    };
    TRandomText r;
    r.Text = std::string(below(3), ' ');
    const int sign = below(3);
    r.Parts.Negative = sign == 2;
    if (sign) r.Text += sign == 1 ? '+' : '-';
    // Mostly up to 25 digits, now and then hundreds; leading zeros sometimes.
    const auto count = [&] { return below(8) == 0 ? below(400) : below(26); };
    std::string whole = (below(4) == 0 ? std::string(below(30), '0') : "") + digits(count());
    const bool separator = whole.empty() || below(3) != 0;
    const std::string fraction = separator ? digits(count()) : "";
    r.Text += whole;
    if (separator) r.Text += decimalChar + fraction;
    r.Parts.Digits = whole + fraction;
    r.Parts.FractionDigits = static_cast<int>(fraction.size());
    // Exponents near zero, anywhere, and at both ends of the range.
    r.Valid = true;
    if (below(4) != 0) {
        int exponent;
        switch (below(4)) {
        case 0: exponent = below(61) - 30; break;
        case 1: exponent = below(9999) - 4999; break;
        case 2: exponent = 4880 + below(80); break;
        default: exponent = -4999 + below(120) - (below(10) == 0 ? 5 : 0); break;
        }
        r.Valid = exponent >= -4999;
        r.Text += below(2) ? 'e' : 'E';
        if (exponent < 0) r.Text += '-';
        else if (below(2)) r.Text += '+';
        r.Text += std::string(below(3), '0') + std::to_string(std::abs(exponent));
        r.Parts.Exponent = exponent;
    }
    r.Text += std::string(below(3), ' ');
    return r;
}

TEST_F(Oracle, RandomTextsOfDecimalAmounts) {
    for (const char decimalChar : {'.', ','}) {
        const TNumberSettingsScope separators(decimalChar, '\0');
        for (std::uint64_t i = 0; i < 100000 * kScale; ++i) {
            const TRandomText r = RandomAmountText(FRandom, decimalChar);
            const auto read = ReadDecimalAmount(r.Text);
            const auto wanted = r.Valid ? oracle::Amount(r.Parts) : std::nullopt;
            EXPECT_TRUE(Compared(read.has_value() == wanted.has_value() &&
                                 (!read || SameExtended(*read, *wanted))))
                << "'" << r.Text << "' read " << (read ? "a value" : "nothing");
            // The grammar the fuzz target checks with splits it the same way.
            const auto parsed = oracle::ParseAmountText(r.Text, decimalChar);
            EXPECT_TRUE(Compared(parsed.has_value() == r.Valid &&
                                 (!parsed || (parsed->Digits == r.Parts.Digits &&
                                              parsed->Exponent == r.Parts.Exponent))))
                << r.Text;
        }
    }
}

// Runs of digits around and far past the point where the accumulation
// overflows (a 1 and 4,932 digits stay finite below 1.18973 × 10^4932), with
// leading zeros, a fraction, and exponents up to the cut-off to zero: the
// reader stops computing once the accumulation is infinite, and must still
// read every text as the model's arithmetic does.
TEST_F(Oracle, DigitRunsAroundAndPastOverflow) {
    const TNumberSettingsScope separators('.', '\0');
    const auto below = [&](std::uint64_t n) { return static_cast<int>(FRandom() % n); };
    const std::string runs[] = {"1", "9", "2", "1234567890"};
    for (std::uint64_t i = 0; i < 300 * kScale; ++i) {
        // Mostly near the overflow, now and then far past it.
        const auto significant = static_cast<std::size_t>(below(10) == 0 ? 4900 + below(20000) : 4925 + below(15));
        const std::string& run = runs[below(std::size(runs))];
        const std::size_t zeros = below(3) == 0 ? static_cast<std::size_t>(below(6000)) : 0;
        std::string digits(zeros, '0');
        while (digits.size() < zeros + significant) digits += run;
        digits.resize(zeros + significant);
        oracle::TAmountParts parts;
        parts.Negative = below(2) == 0;
        parts.Digits = digits;
        // The separator anywhere, or nowhere; then an exponent that may
        // bring the power down to the cut-off and past it.
        const std::size_t fraction = below(2) == 0 ? 0 : FRandom() % (digits.size() + 1);
        parts.FractionDigits = static_cast<int>(fraction);
        parts.Exponent = below(2) == 0 ? 0 : below(9999) - 4999;
        std::string text = parts.Negative ? "-" : "";
        text.append(digits, 0, digits.size() - fraction);
        if (fraction > 0) text.append(1, '.').append(digits, digits.size() - fraction);
        if (parts.Exponent != 0) text.append(1, 'e').append(std::to_string(parts.Exponent));
        const auto read = ReadDecimalAmount(text);
        const auto wanted = oracle::Amount(parts);
        EXPECT_TRUE(Compared(read.has_value() == wanted.has_value() &&
                             (!read || SameExtended(*read, *wanted))))
            << significant << " digits of '" << run << "' after " << zeros
            << " zeros, f = " << parts.FractionDigits
            << ", exponent " << parts.Exponent << ": read " << (read ? "a value" : "nothing");
    }
}

TEST_F(Oracle, RandomTextsOfByteCounts) {
    const auto below = [&](std::uint64_t n) { return static_cast<int>(FRandom() % n); };
    for (std::uint64_t i = 0; i < 100000 * kScale; ++i) {
        // A value of any size, written in decimal or with a hexadecimal prefix.
        const auto value = static_cast<std::int64_t>(FRandom() >> below(64));
        const bool negative = value < 0 || (value > 0 && below(2) == 0);
        const auto magnitude = static_cast<std::uint64_t>(negative ? 0 - static_cast<std::uint64_t>(value)
                                                                   : static_cast<std::uint64_t>(value));
        std::string text = std::string(below(3), ' ') + (negative ? "-" : below(4) == 0 ? "+" : "");
        const bool hex = below(2) == 0;
        std::string digits;
        if (hex) {
            static constexpr const char* kPrefixes[] = {"$", "x", "X", "0x", "0X"};
            text += kPrefixes[below(5)];
            const char* hexDigits = below(2) ? "0123456789abcdef" : "0123456789ABCDEF";
            for (std::uint64_t m = magnitude; m != 0; m >>= 4) digits.insert(digits.begin(), hexDigits[m & 15]);
        } else {
            digits = std::to_string(magnitude);
        }
        if (digits.empty() || below(4) == 0) digits.insert(0, std::string(below(20) + 1, '0'));
        // The decimal magnitude of a positive value runs to 2^63 - 1, of a
        // negative one to 2^63; hexadecimal wraps around modulo 2^64.
        const bool valid = hex || magnitude <= (std::uint64_t{1} << 63) - (negative ? 0 : 1);
        const std::int64_t wanted = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
        const auto read = ReadByteCount(text + digits);
        EXPECT_TRUE(Compared(read.has_value() == valid && (!read || *read == wanted))) << text + digits;
    }
}

}  // namespace
}  // namespace quantilo
