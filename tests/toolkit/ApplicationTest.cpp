#include <gtest/gtest.h>

#include <string>

#include "toolkit/Application.h"

namespace quantilo::toolkit {
namespace {

TEST(ProgramTitleFromPath, FileNameCutAtItsFirstDotWithTheRestInLowerCase) {
    EXPECT_EQ(ProgramTitleFromPath("C:\\Programs\\UNITCALC.EXE"), "Unitcalc");
    EXPECT_EQ(ProgramTitleFromPath("D:\\x\\tool.beta.exe"), "tool");
    EXPECT_EQ(ProgramTitleFromPath("C:\\Quantilo.exe"), "Quantilo");
    EXPECT_EQ(ProgramTitleFromPath("C:\\dir.with.dots\\qUANTILO"), "quantilo");
    EXPECT_EQ(ProgramTitleFromPath("C:\\.hidden"), "");
}

TEST(FailureText, AppendsAFullStopOnlyAfterHigherCharacters) {
    EXPECT_STREQ(FailureText("Floating point overflow").Text, "Floating point overflow.");
    EXPECT_STREQ(FailureText("Done.").Text, "Done.");
    for (const char* unchanged : {"Stop!", "(x)", "a -", "end ", ""})
        EXPECT_STREQ(FailureText(unchanged).Text, unchanged);
    EXPECT_STREQ(FailureText("100/").Text, "100/.");  // "/" follows "."
}

// The text is held in the record, so a message longer than it is cut, and
// still gets its full stop.
TEST(FailureText, ALongMessageIsCutToTheRecord) {
    const std::string message(1000, 'x');
    const std::string shown = FailureText(message.c_str()).Text;
    EXPECT_EQ(shown, std::string(sizeof(TFailureText::Text) - 2, 'x') + ".");
}

}  // namespace
}  // namespace quantilo::toolkit
