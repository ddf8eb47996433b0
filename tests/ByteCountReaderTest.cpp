/*
 * Checks ReadByteCount against a table of texts, each paired with the count it must give or with
 * nullopt where the text must be refused. The cases pin the syntax: blanks only before the sign,
 * none after it, no grouping, fraction or exponent, and a decimal overflow counts as a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/NumberText.h"

namespace quantilo {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct TByteCountCase {
    std::string Text;
    std::optional<std::int64_t> Expected;
};

TEST(ReadByteCount, WorkedCases) {
    // Hexadecimal reads as a 64-bit pattern, so $FFFFFFFFFFFFFFFF is -1 and its negation is 1,
    // while decimal past kMax fails; leading zeros never count toward overflow, even thirty of
    // them.
    const TByteCountCase cases[] = {
        {"0", 0},
        {"  42", 42},
        {"42 ", std::nullopt},
        {"+42", 42},
        {"-42", -42},
        {"- 42", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"007", 7},
        {"-0", 0},
        {"1,024", std::nullopt},
        {"1 024", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"12abc", std::nullopt},
        {"\t5", std::nullopt},
        {"9223372036854775807", kMax},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {std::string(30, '0') + "9223372036854775807", kMax},
        {"$FF", 255},
        {"0x1f", 31},
        {"0X1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"$aBcD", 0xABCD},
        {"-$10", -16},
        {" -0x10", -16},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x", std::nullopt},
        {"$ 10", std::nullopt},
        {"0xg", std::nullopt},
        {"$10 ", std::nullopt},
        {"0$10", std::nullopt},
        {"$7FFFFFFFFFFFFFFF", kMax},
        {"$8000000000000000", kMin},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"-$FFFFFFFFFFFFFFFF", 1},
        {"-$8000000000000000", kMin},
        {"$10000000000000000", std::nullopt},
        {"$00000000000000000001", 1},
    };
    // The streamed text names the failing case, since the two optionals alone do not show which
    // row it was.
    for (const auto& c : cases) EXPECT_EQ(ReadByteCount(c.Text), c.Expected) << '"' << c.Text << '"';
}

}  // namespace
}  // namespace quantilo
