/*
 * Checks FormatDisplayValue through FormattedText: worked cases under two separator sets, then
 * missing, blank and doubled separators, and every class of 10-byte pattern. It also checks
 * LongestDisplayTexts, which the window sizes its boxes by, and calls EighteenDigitsOf directly to
 * pin its rounding to 18 digits with ties to even.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/EighteenDigits.h"
#include "tests/ExtendedBits.h"
#include "tests/NumberSettingsScope.h"
#include "engine/NumberText.h"
#include "tests/FormattedText.h"

namespace quantilo {
namespace {

using Limits = std::numeric_limits<long double>;

// One value and decimal count, with its text under both separator sets; Decimals is built from a
// plain 0 or 2, which TDisplayDecimals checks when the program is compiled.
struct TDisplayCase {
    long double Value;
    TDisplayDecimals Decimals;
    const char* DotComma;  // "." decimal, "," thousands
    const char* CommaDot;  // "," decimal, "." thousands
};

TEST(FormatDisplayValue, WorkedCasesWithBothSeparatorSets) {
    // The last digit kept rounds half away from zero (2.5 gives 3, -0.5 gives -1), and a result
    // that rounds to zero shows no sign. Past 18 integer digits the text turns to exponent form
    // with up to 18 significant digits and no trailing zeros, as 1E18 shows, reached even from
    // 1e18 - 0.375 once it rounds up; NaN never shows a sign, though -INF does.
    const TDisplayCase cases[] = {
        {0, 0, "0", "0"},
        {1, 0, "1", "1"},
        {1023, 0, "1,023", "1.023"},
        {1536, 0, "1,536", "1.536"},
        {-1536, 0, "-1,536", "-1.536"},
        {0.5L, 0, "1", "1"},
        {2.5L, 0, "3", "3"},
        {-2.5L, 0, "-3", "-3"},
        {0.4L, 0, "0", "0"},
        {-0.4L, 0, "0", "0"},
        {-0.5L, 0, "-1", "-1"},
        {1234567, 0, "1,234,567", "1.234.567"},
        {1e17L, 0, "100,000,000,000,000,000", "100.000.000.000.000.000"},
        {123456789012345678.0L, 0, "123,456,789,012,345,678", "123.456.789.012.345.678"},
        {999999999999999999.0L, 0, "999,999,999,999,999,999", "999.999.999.999.999.999"},
        {1e18L - 0.375L, 0, "1E18", "1E18"},
        {1e18L, 0, "1E18", "1E18"},
        {1234567890123456789.0L, 0, "1.23456789012345679E18", "1,23456789012345679E18"},
        {9223372036854775808.0L, 0, "9.22337203685477581E18", "9,22337203685477581E18"},
        {-9223372036854775807.0L, 0, "-9.22337203685477581E18", "-9,22337203685477581E18"},
        {0, 2, "0.00", "0,00"},
        {1.5L, 2, "1.50", "1,50"},
        {0.5L, 2, "0.50", "0,50"},
        {0.125L, 2, "0.13", "0,13"},
        {0.005L, 2, "0.01", "0,01"},
        {0.0049999L, 2, "0.00", "0,00"},
        {1.005L, 2, "1.01", "1,01"},
        {2.675L, 2, "2.68", "2,68"},
        {1023.999L, 2, "1,024.00", "1.024,00"},
        {1234567.891L, 2, "1,234,567.89", "1.234.567,89"},
        {1048576, 2, "1,048,576.00", "1.048.576,00"},
        {-1.5L, 2, "-1.50", "-1,50"},
        {-1.0L / 1024, 2, "0.00", "0,00"},
        {-0.004L, 2, "0.00", "0,00"},
        {-0.005L, 2, "-0.01", "-0,01"},
        {1082178570025209441.0L / 1024, 2, "1,056,815,009,790,243.60", "1.056.815.009.790.243,60"},
        {1e17L + 0.5L, 2, "100,000,000,000,000,000.00", "100.000.000.000.000.000,00"},
        {1e17L + 1.5L, 2, "100,000,000,000,000,002.00", "100.000.000.000.000.002,00"},
        {-123456789012345678.0L, 2, "-123,456,789,012,345,678.00", "-123.456.789.012.345.678,00"},
        {1152921504606846976.0L, 2, "1.15292150460684698E18", "1,15292150460684698E18"},
        {1e18L, 2, "1E18", "1E18"},
        {Limits::infinity(), 0, "INF", "INF"},
        {Limits::infinity(), 2, "INF", "INF"},
        {-Limits::infinity(), 2, "-INF", "-INF"},
        {Limits::quiet_NaN(), 0, "NAN", "NAN"},
        {-Limits::quiet_NaN(), 2, "NAN", "NAN"},
        {-0.0L, 0, "0", "0"},
        {-0.0L, 2, "0.00", "0,00"},
        {Limits::denorm_min(), 0, "0", "0"},
        {-Limits::denorm_min() * 1000, 2, "0.00", "0,00"},
        // The ends of the range, and the exponent form's longest text.
        // The 18-digit scaling reaches 1189731495357231765 here, so the tie at the 19th
        // digit goes to even, below the exact ...76502.
        {Limits::max(), 2, "1.18973149535723176E4932", "1,18973149535723176E4932"},
        {-Limits::min(), 0, "0", "0"},
        {-1.23456789012345678e-300L, 2, "0.00", "0,00"},
        {-1.23456789012345678e300L, 2, "-1.23456789012345678E300", "-1,23456789012345678E300"},
        // Rounding up through every digit.
        {999.999L, 2, "1,000.00", "1.000,00"},
        {0.999L, 0, "1", "1"},
        {0.0999L, 2, "0.10", "0,10"},
        {0.0051L, 0, "0", "0"},
        {999999.995L, 2, "1,000,000.00", "1.000.000,00"},
        // One digit after the point within the 18, tied to even, then a zero.
        {1e16L + 0.25L, 2, "10,000,000,000,000,000.20", "10.000.000.000.000.000,20"},
    };
    // Each case runs twice; the inner block ends the first scope before the second opens.
    for (const auto& c : cases) {
        {
            const TNumberSettingsScope dotComma('.', ',');
            EXPECT_EQ(FormattedText(c.Value, c.Decimals), c.DotComma);
        }
        const TNumberSettingsScope commaDot(',', '.');
        EXPECT_EQ(FormattedText(c.Value, c.Decimals), c.CommaDot);
    }
}

TEST(FormatDisplayValue, OtherSeparators) {
    {
        // A NUL thousands separator writes no grouping at all.
        const TNumberSettingsScope noGrouping('.', '\0');
        EXPECT_EQ(FormattedText(1234567, 0), "1234567");
        EXPECT_EQ(FormattedText(1234567.891L, 2), "1234567.89");
    }
    {
        const TNumberSettingsScope space(',', ' ');
        EXPECT_EQ(FormattedText(1048576, 2), "1 048 576,00");
    }
    {
        // The same character for both is written as given, so 1,024.00 becomes 1,024,00.
        const TNumberSettingsScope bothComma(',', ',');
        EXPECT_EQ(FormattedText(1024, 2), "1,024,00");
    }
    {
        // A NUL decimal separator leaves the separator out of both forms, fixed and exponent.
        const TNumberSettingsScope noDecimal('\0', ',');
        EXPECT_EQ(FormattedText(1.5L, 2), "150");
        EXPECT_EQ(FormattedText(1234567890123456789.0L, 0), "123456789012345679E18");
    }
}

// What the window sizes its boxes for: the longest text of each form, with
// the separators of the moment.
TEST(LongestDisplayTexts, OneOfEachFormWithTheCurrentSeparators) {
    {
        const TNumberSettingsScope dotComma('.', ',');
        EXPECT_EQ(LongestDisplayTexts(0), (std::array<std::string, 2>{
                                              "-999,999,999,999,999,999", "-1.18973149535723176E4932"}));
        const auto decimals = LongestDisplayTexts(2);
        EXPECT_EQ(decimals, (std::array<std::string, 2>{"-999,999,999,999,999,999.00",
                                                         "-1.18973149535723176E4932"}));
        // Only the fixed form with two decimals reaches kMaxDisplayLength; the exponent form's 25
        // characters stay below it.
        EXPECT_EQ(decimals[0].size(), kMaxDisplayLength);
    }
    {
        const TNumberSettingsScope spaceComma(',', ' ');
        // The exponent form takes the decimal separator but never the thousands separator.
        EXPECT_EQ(LongestDisplayTexts(2), (std::array<std::string, 2>{"-999 999 999 999 999 999,00",
                                                                       "-1,18973149535723176E4932"}));
    }
}

// Every class of 10-byte pattern, those the processor never makes included.
TEST(FormatDisplayValue, EveryClassOfBitPattern) {
    const TNumberSettingsScope separators('.', ',');
    // Bit 63 of the significand, the explicit integer bit, which the cases set or clear to make
    // the patterns the processor never produces.
    constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
    // Each pattern as its sign-and-exponent field and its significand, with its text at 0 and at 2
    // decimals.
    const struct {
        const char* Class;
        std::uint16_t SignExponent;
        std::uint64_t Significand;
        const char* Bytes;     // 0 decimals
        const char* Decimals;  // 2 decimals
    } cases[] = {
        {"denormal", 0x8000, 1, "0", "0.00"},
        {"pseudo-denormal", 0x0000, kLead | 1, "0", "0.00"},
        {"unnormal 1.0", 0x3FFF, kLead >> 1, "NAN", "NAN"},
        {"unnormal zero", 0x4040, 0, "NAN", "NAN"},
        {"pseudo-infinity", 0x7FFF, 0, "INF", "INF"},
        {"negative pseudo-infinity", 0xFFFF, 0, "-INF", "-INF"},
        {"pseudo-NaN", 0x7FFF, 1, "INF", "INF"},
        {"quiet NaN", 0xFFFF, kLead | kLead >> 1, "NAN", "NAN"},
        {"signalling NaN", 0x7FFF, kLead | 1, "NAN", "NAN"},
        // Three rounded divisions end one below the exact 18 digits, ...177.
        {"largest finite", 0x7FFE, ~std::uint64_t{0}, "1.18973149535723176E4932",
         "1.18973149535723176E4932"},
        {"smallest normal", 0x0001, kLead, "0", "0.00"},
        {"-1.5", 0xBFFF, kLead | kLead >> 1, "-2", "-1.50"},
    };
    // Unnormals show as NAN, and the top exponent with the integer bit clear shows as INF whatever
    // the other bits are, as the pseudo-NaN case shows; denormals and the smallest normal show as
    // zero.
    for (const auto& c : cases) {
        const long double value = ExtendedFromBits(c.SignExponent, c.Significand);
        EXPECT_EQ(FormattedText(value, 0), c.Bytes) << c.Class;
        EXPECT_EQ(FormattedText(value, 2), c.Decimals) << c.Class;
    }
}

TEST(EighteenDigitsOf, RoundsTo18DigitsWithTiesToEvenBeforeTheCut) {
    // The scaling first reaches 19 digits, 1056815009790243595, then divides
    // by ten with ties to even; the exact value rounded once would end in ...59.
    const long double value = 1082178570025209441.0L / 1024;
    // Exponent counts the integer digits, so the value is N × 10^(Exponent - 18):
    // 105681500979024360 × 10^-2 is 1,056,815,009,790,243.60, the text the table above expects for
    // this value.
    const TEighteenDigits digits = EighteenDigitsOf(value, EstimatedDecimalExponent(std::ilogb(value)));
    EXPECT_EQ(digits.N, 105681500979024360u);
    EXPECT_EQ(digits.Exponent, 16);
    EXPECT_FALSE(digits.Negative);

    // The sign is carried in Negative and N stays the magnitude: 150000000000000000 × 10^(1 - 18)
    // is 1.5.
    const TEighteenDigits negative = EighteenDigitsOf(-1.5L, EstimatedDecimalExponent(std::ilogb(-1.5L)));
    EXPECT_EQ(negative.N, 150000000000000000u);
    EXPECT_EQ(negative.Exponent, 1);
    EXPECT_TRUE(negative.Negative);
}

}  // namespace
}  // namespace quantilo
