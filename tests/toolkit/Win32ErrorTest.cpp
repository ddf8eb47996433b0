/*
 * Checks the message EWin32Error carries. A GDI call that fails without setting an error code must
 * not be reported with a code left behind by an earlier call. A call that does set one, such as
 * ERROR_ACCESS_DENIED, is named with its number, 5.
 */
#include <gtest/gtest.h>

#include "tests/ImportPatch.h"
#include "toolkit/TextMeasure.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {
namespace {

// As the GDI fails: null, and no error code set.
HFONT WINAPI FailingCreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                LPCSTR) {
    return nullptr;
}

TEST(Win32Error, AFailedGdiCallNamesNoOlderFailuresCode) {
    // Routes CreateFontA to the failing stub so that CreateScaledFont meets a failure; the
    // assertion stops the test if that could not be arranged.
    const tests::TImportPatch patch("gdi32.dll", "CreateFontA", reinterpret_cast<const void*>(FailingCreateFontA));
    ASSERT_TRUE(patch.Applied());
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // an earlier call's
    try {
        CreateScaledFont({"Tahoma", 11}, 96);
        // Reached only if no EWin32Error was thrown.
        ADD_FAILURE() << "no failure";
    } catch (const EWin32Error& failure) {
        EXPECT_STREQ(failure.what(), "CreateFontA failed");
    }
}

TEST(Win32Error, ACallThatSetsACodeIsNamedWithIt) {
    SetLastError(ERROR_ACCESS_DENIED);
    try {
        Win32Check(FALSE, "SetWindowTextA");
        ADD_FAILURE() << "no failure";
    } catch (const EWin32Error& failure) {
        EXPECT_STREQ(failure.what(), "SetWindowTextA failed with error 5");
    }
}

}  // namespace
}  // namespace quantilo::toolkit
