// What a form decides for its controls, seen from inside: a box laid out to
// fit its texts is widened for them.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "resources/ProgramNames.h"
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

}  // namespace
}  // namespace quantilo::toolkit
