// What a form decides for its controls, seen from inside: a box laid out to
// fit its texts is widened for them, and a control's live-region setting
// lasts as long as its window.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "resources/ProgramNames.h"
#include "tests/ImportPatch.h"
#include "toolkit/Application.h"

namespace quantilo::toolkit {
namespace {

std::optional<std::string> AsciiReading(std::wstring_view shown) { return std::string(shown.begin(), shown.end()); }

// A box too narrow for its widest text, in no tab order, and a mark.
class TFittingForm final : public TForm {
public:
    explicit TFittingForm(TApplication& owner)
        : TForm(owner, {.ClassName = "TFittingForm", .Caption = "Fitting", .ClientWidth = 100,
                        .ClientHeight = 40, .Font = {"Tahoma", 11}, .DesignTextHeight = 13}),
          Box(Add<TEdit>(1, TBounds{8, 8, 40, 21}, nullptr, AsciiReading)),
          Mark(Add<TImage>(2, TBounds{60, 10, 16, 16}, kErrorImageResource, true, "Mark")) {
        Box.WidestTexts = {"8,888,888,888,888,888,888.88"};
    }

    TEdit& Box;
    TImage& Mark;
};

void KeepControlWord() {}

HFONT ShownFont(HWND control) { return reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)); }

TEST(FormLayout, ABoxThatFitsItsTextsIsWidenedOutsideTheTabOrderToo) {
    TApplication application(SW_SHOWNORMAL, kMainIconResource, KeepControlWord);
    TFittingForm* form = nullptr;
    application.CreateForm(form);
    TTextMeasure measure;
    const int needed = measure.WidestNumberWidth(ShownFont(form->Box.Handle()), form->Box.WidestTexts);
    EXPECT_GT(needed, 40);
    EXPECT_GE(form->Box.TextAreaWidth(), needed) << "the widest text is cut";
    application.Terminate();
}

int gOle32Loads = 0;
decltype(&LoadLibraryA) gLoadLibraryA = nullptr;
HMODULE WINAPI CountingLoadLibraryA(LPCSTR name) {
    if (lstrcmpiA(name, "ole32.dll") == 0) ++gOle32Loads;
    return gLoadLibraryA(name);
}

// The setting is made once for a window, at its first announcement, and
// made again for the next window of the control.
TEST(LiveRegion, AControlIsMadeOneOnceForEachOfItsWindows) {
    const tests::TImportPatch loads("kernel32.dll", "LoadLibraryA", reinterpret_cast<const void*>(CountingLoadLibraryA));
    ASSERT_TRUE(loads.Applied());
    gLoadLibraryA = loads.Original<decltype(LoadLibraryA)>();
    gOle32Loads = 0;
    TApplication application(SW_SHOWNORMAL, kMainIconResource, KeepControlWord);
    TFittingForm* form = nullptr;
    application.CreateForm(form);
    form->Mark.AnnounceLiveRegionChange();
    form->Mark.AnnounceLiveRegionChange();
    EXPECT_EQ(gOle32Loads, 1) << "made a live region at each announcement";
    form->DestroyHandle();
    form->HandleNeeded();
    form->Mark.AnnounceLiveRegionChange();
    EXPECT_EQ(gOle32Loads, 2) << "the new window was not made a live region";
    application.Terminate();
}

}  // namespace
}  // namespace quantilo::toolkit
