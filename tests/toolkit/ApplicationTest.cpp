#include <gtest/gtest.h>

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
    EXPECT_EQ(FailureText("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(FailureText("Done."), "Done.");
    for (const char* unchanged : {"Stop!", "(x)", "a -", "end ", ""})
        EXPECT_EQ(FailureText(unchanged), unchanged);
    EXPECT_EQ(FailureText("100/"), "100/.");  // "/" follows "."
}

}  // namespace
}  // namespace quantilo::toolkit
