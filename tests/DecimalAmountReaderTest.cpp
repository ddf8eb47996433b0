/*
 * Checks ReadDecimalAmount: its syntax under a chosen pair of separators, the exact bits of what
 * it reads, where overflow fails and where underflow becomes zero, and that the caller's x87
 * control word and exception flags are left as they were. Every result goes through ReadsAs and is
 * compared bit for bit, and each test sets its separators with a TNumberSettingsScope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tests/NumberSettingsScope.h"
#include "engine/NumberText.h"
#include "engine/X87ControlWord.h"

namespace quantilo {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Bit-for-bit, so that the sign of a zero counts.
::testing::AssertionResult ReadsAs(const std::string& text, std::optional<long double> expected) {
    const auto actual = ReadDecimalAmount(text);
    // A value where none was expected, or the reverse, fails with which of the two happened.
    if (actual.has_value() != expected.has_value())
        return ::testing::AssertionFailure()
               << '"' << text << "\" " << (actual ? "was read" : "failed");
    // Both are empty: the text was refused, as expected.
    if (!actual) return ::testing::AssertionSuccess();
    // Comparing the sign-and-exponent field and the significand, not the values, tells -0 from +0.
    const TExtendedBits a = ExtendedBitsOf(*actual), e = ExtendedBitsOf(*expected);
    if (a.Significand == e.Significand && a.SignExponent == e.SignExponent)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << '"' << text << "\" read as " << static_cast<double>(*actual) << " (bits "
           << std::hex << a.SignExponent << ':' << a.Significand << "), expected "
           << static_cast<double>(*expected) << " (bits " << e.SignExponent << ':'
           << e.Significand << ')';
}

struct TAmountCase {
    std::string Text;
    std::optional<long double> Expected;
};

TEST(ReadDecimalAmount, WorkedCases) {
    const TNumberSettingsScope dot('.', ',');
    // With '.' as the decimal separator and ',' for thousands: an exponent with no digits counts
    // as zero ("1e", "1e-"), the separator alone reads as zero, 1e4999 overflows while 1e-4999
    // underflows to a zero that keeps its sign, and exponents past 4,999 fail either way.
    const TAmountCase cases[] = {
        {"1", 1.0L},
        {"1.5", 1.5L},
        {"5.", 5.0L},
        {".5", 0.5L},
        {".", 0.0L},
        {"-.", -0.0L},
        {"-0", -0.0L},
        {"  1.5  ", 1.5L},
        {"+1.5", 1.5L},
        {"0000000000000000000000000001.5", 1.5L},
        {"- 1", std::nullopt},
        {"1 .5", std::nullopt},
        {"1 5", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1..5", std::nullopt},
        {"1.5.2", std::nullopt},
        {"1,5", std::nullopt},
        {"1,000", std::nullopt},
        {"1e3", 1000.0L},
        {"1E3", 1000.0L},
        {"1e+3", 1000.0L},
        {"0.1", 0.1L},
        {"2.5e-3", 2.5e-3L},
        {"1e", 1.0L},
        {"1e-", 1.0L},
        {"e3", std::nullopt},
        {".e3", 0.0L},
        {"1 e3", std::nullopt},
        {"1e 3", std::nullopt},
        {"1e+-3", std::nullopt},
        {"1e3.5", std::nullopt},
        {"1e3 ", 1000.0L},
        {"1e0000000000005", 100000.0L},
        {"1e4932", 1e4932L},
        {"1.19e4932", std::nullopt},
        {"1e4999", std::nullopt},
        {"0e4999", 0.0L},
        {"1e5000", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"1e-4999", 0.0L},
        {"-1e-4999", -0.0L},
        {"1e-5000", std::nullopt},
        {"INF", std::nullopt},
        {"NAN", std::nullopt},
        {"$10", std::nullopt},
        {"0x10", std::nullopt},
        {"\t1", std::nullopt},
        {"1\xA0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_TRUE(ReadsAs(c.Text, c.Expected));
}

TEST(ReadDecimalAmount, OnlyTheRegionalSeparatorIsAccepted) {
    const TNumberSettingsScope comma(',', '.');
    EXPECT_TRUE(ReadsAs("1,5", 1.5L));
    EXPECT_TRUE(ReadsAs("1.5", std::nullopt));
    // Thousands separators are never read, so a grouped display text is refused rather than read
    // as 1.536.
    EXPECT_TRUE(ReadsAs("1.536", std::nullopt));  // a thousands-grouped display text
}

TEST(ReadDecimalAmount, NulSeparatorMatchesNothing) {
    const TNumberSettingsScope none('\0', ',');
    EXPECT_TRUE(ReadsAs(std::string("1\0" "5", 3), std::nullopt));
    EXPECT_TRUE(ReadsAs("15", 15.0L));
}

TEST(ReadDecimalAmount, ScalingIsTheTabledStepsNotCorrectRounding) {
    const TNumberSettingsScope dot('.', ',');
    // 10 × the tabled 10^32: one unit in the last place above nearest(10^33).
    EXPECT_TRUE(ReadsAs("1e33", std::nextafter(1e33L, kInf)));
    // 1 ÷ the tabled, rounded 10^30: one unit below nearest(10^-30).
    EXPECT_TRUE(ReadsAs("1e-30", std::nextafter(1e-30L, 0.0L)));
    // Powers that use all three tables, and the smallest values.
    EXPECT_TRUE(ReadsAs("1e4608", 1e4608L));
    EXPECT_TRUE(ReadsAs("3.6452e-4951", std::numeric_limits<long double>::denorm_min()));
}

TEST(ReadDecimalAmount, DigitsOverflowWhileTheyAccumulate) {
    const TNumberSettingsScope dot('.', ',');
    // 4,932 fraction digits build 10^4932 among the accumulated digits, still finite; 4,933 build
    // 10^4933, past the largest extended value, so the read fails although the amount itself is 1.
    EXPECT_TRUE(ReadsAs("1." + std::string(4932, '0'), 1.0L));
    EXPECT_TRUE(ReadsAs("1." + std::string(4933, '0'), std::nullopt));
    EXPECT_TRUE(ReadsAs("-1." + std::string(4933, '0'), std::nullopt));
    // Overflowed digits stay a failure even when the cut-off to zero follows.
    EXPECT_TRUE(ReadsAs("." + std::string(6000, '9'), std::nullopt));
    // Leading zeros never count.
    EXPECT_TRUE(ReadsAs(std::string(10000, '0') + "2.5", 2.5L));
}

TEST(ReadDecimalAmount, DivisionsBy10To5120OrMoreGiveZero) {
    const TNumberSettingsScope dot('.', ',');
    // f = 301 makes the power -5121, although 10^-4821 lies in the normal range.
    EXPECT_TRUE(ReadsAs(".1" + std::string(300, '0') + "e-4820", 0.0L));
    // The cut-off keeps the sign: a negative amount gives -0.
    EXPECT_TRUE(ReadsAs("-.1" + std::string(300, '0') + "e-4820", -0.0L));
    // f = 300: the power is -5120 exactly.
    EXPECT_TRUE(ReadsAs(".1" + std::string(299, '0') + "e-4820", 0.0L));
    // -5119 still divides: about 10^-4821, in the normal range.
    const auto justAbove = ReadDecimalAmount(".1" + std::string(298, '0') + "e-4820");
    // Stops the test before the dereference below if the read failed.
    ASSERT_TRUE(justAbove.has_value());
    // Bounds rather than bits are enough to show that the value was divided and not cut off to
    // zero.
    EXPECT_GT(*justAbove, 1e-4822L);
    EXPECT_LT(*justAbove, 1e-4820L);
}

// Sets a control word for the test and restores the machine's afterwards.
class CallerEnvironment : public ::testing::Test {
protected:
    // Flags are cleared before the saved word is loaded, so no flag the test raised is left
    // pending under that word's masks.
    void TearDown() override {
        x87::ClearExceptions();
        x87::SetControlWord(FSaved);
    }
    // Read when the fixture is built, before the test body changes the word.
    const std::uint16_t FSaved = x87::ControlWord();
};

TEST_F(CallerEnvironment, ReaderLeavesTheControlWordAndTheFlagsAsFound) {
    const TNumberSettingsScope dot('.', ',');
    // 53-bit precision, rounding toward zero, all exceptions masked; then the
    // same with the caller's overflow and precision flags set.
    constexpr std::uint16_t kCallerWord = 0x0E7F;
    x87::SetControlWord(kCallerWord);
    x87::ClearExceptions();
    // Once with clear flags and once with flags the caller already has: the reader must neither
    // clear those nor add to them.
    for (const bool callerFlags : {false, true}) {
        if (callerFlags) {
            // volatile forces the doubling of the largest value to run at run time, so it really
            // raises the overflow flag.
            volatile long double huge = std::numeric_limits<long double>::max();
            volatile long double overflowed = huge * 2;
            (void)overflowed;
        }
        const std::uint16_t flags = x87::StatusWord() & x87::kExceptionFlags;
        ASSERT_EQ(flags != 0, callerFlags);
        // A plain read, an overflow, an underflow to zero and a syntax failure: every one of these
        // paths must give back the word and the flags.
        for (const char* text : {"0.1", "1e4999", "1e-4999", "x"}) {
            const auto amount = ReadDecimalAmount(text);
            EXPECT_EQ(x87::ControlWord(), kCallerWord) << text;
            EXPECT_EQ(x87::StatusWord() & x87::kExceptionFlags, flags) << text;
            if (std::string(text) == "0.1") {
                // Read at full precision, to nearest, despite the caller's settings.
                ASSERT_TRUE(amount.has_value());
                // A significand rounded to the caller's 53 bits would have its low 11 bits zero,
                // which 0.1 at 64 bits has not, so a read made under the caller's settings shows
                // here.
                EXPECT_EQ(ExtendedBitsOf(*amount).Significand, ExtendedBitsOf(0.1L).Significand);
            }
        }
    }
}

}  // namespace
}  // namespace quantilo
