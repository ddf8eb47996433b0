// The batch protocol, driven through real streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/CliConversion.h"
#include "tests/NumberSettingsScope.h"
#include "tests/WorkedConversions.h"

namespace quantilo::cli {
namespace {

std::string RunBatchOn(const std::string& input) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    EXPECT_TRUE(in && out);
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    EXPECT_EQ(RunBatch(fileno(in), fileno(out)), TBatchEnd::Done);
    std::rewind(out);
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        output.append(buffer, got);
    std::fclose(in);
    std::fclose(out);
    return output;
}

// A request for each worked conversion, and the reply it must get.
struct TWorkedLines {
    std::string Requests;
    std::string Replies;
};

TWorkedLines WorkedLines() {
    TWorkedLines lines;
    for (const TWorkedConversion& c : kWorkedConversions) {
        lines.Requests += std::string(c.UnitName) + "\t" + c.Typed + "\n";
        lines.Replies += "ok";
        for (const char* shown : c.Shown) lines.Replies += std::string("\t") + shown;
        lines.Replies += "\n";
    }
    return lines;
}

TEST(Batch, OneReplyPerLine) {
    const TNumberSettingsScope separators('.', ',');
    const TWorkedLines worked = WorkedLines();
    // The worked conversions, lines answered otherwise, and the first worked
    // one again, without a newline at the end.
    const std::string input =
        worked.Requests +
        "mib\t\n"             // empty text
        "bytes\t 42 \n"       // the text keeps its blanks, and is invalid
        "kib\t  1.5  \n"      // valid, echoed with its blanks
        "kib\t1e4930\n"
        "kib\tone\ttwo\n"     // everything after the first tab is the text
        "parsecs\t1\n"
        "no tab\n"
        "\n" +
        worked.Requests.substr(0, worked.Requests.find('\n'));
    EXPECT_EQ(RunBatchOn(input),
              worked.Replies +
              "invalid\n"
              "invalid\n"
              "ok\t1,536\t  1.5  \t0.00\t0.00\n"
              "overflow\n"
              "invalid\n"
              "error\n"
              "error\n"
              "error\n" +
              worked.Replies.substr(0, worked.Replies.find('\n') + 1));
}

TEST(Batch, LinesAreIndependentAndOfAnyLength) {
    const TNumberSettingsScope separators('.', ',');
    // A line far longer than the reading chunk, between two short ones.
    const std::string longText = std::string(200000, '0') + "1.5";
    const std::string output = RunBatchOn("mib\tx\nkib\t" + longText + "\nbytes\t1\n");
    EXPECT_TRUE(output == "invalid\nok\t1,536\t" + longText + "\t0.00\t0.00\nok\t1\t0.00\t0.00\t0.00\n")
        << output.substr(0, 200);
}

TEST(Batch, TextIsTakenByteForByte) {
    const TNumberSettingsScope separators('.', ',');
    const std::string nul("kib\t1\0" "5\n", 8);
    // Only a CR right before the LF is line end; a lone CR and one before
    // the end of the input are text.
    EXPECT_EQ(RunBatchOn(nul + "bytes\t1\r\nbytes\t1\r2\nbytes\t2\r"),
              "invalid\nok\t1\t0.00\t0.00\t0.00\ninvalid\ninvalid\n");
}

TEST(Batch, LinesUpToTheLimitAndNoLonger) {
    const TNumberSettingsScope separators('.', ',');
    // Line ends on both sides of the chunk size and of the limit.
    const std::string head = "kib\t";
    const std::string atLimit = head + std::string(kMaxBatchLine - head.size() - 3, '0') + "1.5";
    const std::string reply = "ok\t1,536\t" + atLimit.substr(head.size()) + "\t0.00\t0.00\n";
    EXPECT_TRUE(RunBatchOn(atLimit + "\r\n" + atLimit) == reply + reply);
    EXPECT_EQ(RunBatchOn("0" + atLimit + "\nkib\t2\n0" + atLimit + "\r\n0" + atLimit),
              "error\nok\t2,048\t2\t0.00\t0.00\nerror\nerror\n");
}

// A separator beyond ASCII, as the window's loader gives it (a no-break
// space, 0xA0 in the ANSI code page), and texts beyond ASCII. On Windows the
// tool's UTF-8 meets the window's ANSI texts: the no-break space is U+00A0
// in and out, and a character the code page lacks is no character of the
// syntax. Elsewhere the texts are the locale's bytes, taken as they are.
TEST(Batch, SeparatorsAndTextsBeyondAscii) {
    const TNumberSettingsScope separators('\xA0', '.');
    const std::string input =
        "bytes\t1048576\n"
        "kib\t1\xC2\xA0" "5\n"       // U+00A0 as the decimal separator
        "kib\t1\xA0" "5\n"            // the byte 0xA0 alone
        "kib\t\xEF\xBC\x91\n"         // U+FF11, full-width 1
        "bytes\t\xE2\x88\x9E\n";      // U+221E, infinity
#ifdef _WIN32
    EXPECT_EQ(RunBatchOn(input),
              "ok\t1048576\t1.024\xC2\xA0" "00\t1\xC2\xA0" "00\t0\xC2\xA0" "00\n"
              "ok\t1.536\t1\xC2\xA0" "5\t0\xC2\xA0" "00\t0\xC2\xA0" "00\n"
              "invalid\n"
              "invalid\n"
              "invalid\n");
#else
    EXPECT_EQ(RunBatchOn(input),
              "ok\t1048576\t1.024\xA0" "00\t1\xA0" "00\t0\xA0" "00\n"
              "invalid\n"
              "ok\t1.536\t1\xA0" "5\t0\xA0" "00\t0\xA0" "00\n"
              "invalid\n"
              "invalid\n");
#endif
}

TEST(UnitFromName, AnyCaseOfTheFourNames) {
    EXPECT_EQ(UnitFromName("bytes"), suBytes);
    EXPECT_EQ(UnitFromName("KiB"), suKiB);
    EXPECT_EQ(UnitFromName("MIB"), suMiB);
    EXPECT_EQ(UnitFromName("gIb"), suGiB);
    for (const char* name : {"", "kb", "kibi", "ki", "k\xC4\xB1" "b", "byte", "kib "})
        EXPECT_EQ(UnitFromName(name), std::nullopt) << name;
}

}  // namespace
}  // namespace quantilo::cli
