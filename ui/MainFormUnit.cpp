// The main window's layout, its event handlers, and what its
// notification-area icon's clicks and key selections do.
#include "ui/MainFormUnit.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "engine/AnsiText.h"
#include "engine/NumberText.h"
#include "engine/Units.h"
#include "resources/ProgramNames.h"

namespace quantilo {

using namespace toolkit;

TMainForm* MainForm = nullptr;

namespace {

// The stored layout, in pixels at 96 dots per inch for a 13-pixel text
// height: a row per unit, each kRowStep below the one before. A caption is
// as wide as its text and ends where its design ends; each mark sits beside
// its box, two pixels lower.
constexpr int kRowStep = 27;
constexpr TBounds kFirstCaption{8, 11, 27, 13};
constexpr TBounds kFirstBox{41, 8, 160, 21};
constexpr TBounds kFirstMark{207, 10, 16, 16};
constexpr int kBelowLastBox = 9;

constexpr TBounds InRow(TBounds first, int row) { return {first.Left, first.Top + row * kRowStep, first.Width, first.Height}; }

constexpr TFormDesign kMainFormDesign{
    .ClassName = kMainFormClassName,
    .Caption = kProgramName,
    .ClientWidth = 233,
    .ClientHeight = InRow(kFirstBox, kUnitCount - 1).Top + kFirstBox.Height + kBelowLastBox,
    .Font = {"Tahoma", 11},
    .DesignTextHeight = 13,
};
constexpr TFontDesign kEditFont{"Verdana", 11};

// What a box's mark means, as a screen reader says it: "KiB: not a valid
// number", made from the unit's caption when the program is compiled.
constexpr std::string_view kMarkMeaning = ": not a valid number";
constexpr std::size_t kLongestCaption = [] {
    std::size_t longest = 0;
    for (const TUnit& unit : kUnits) longest = std::max(longest, std::string_view(unit.Caption).size());
    return longest;
}();
constexpr auto kMarkNames = PerUnit([](const TUnit& unit) {
    const std::string_view caption = unit.Caption;
    std::array<char, kLongestCaption + kMarkMeaning.size() + 1> name{};
    std::copy(caption.begin(), caption.end(), name.begin());
    std::copy(kMarkMeaning.begin(), kMarkMeaning.end(), name.begin() + caption.size());
    return name;
});

// Each row's box's change and click handlers, in the units' order.
using THandler = void (TMainForm::*)(TEdit&);
constexpr struct {
    THandler Change;
    THandler Click;
} kRowHandlers[] = {
    {&TMainForm::BytesEditChange, &TMainForm::BytesEditClick},
    {&TMainForm::KEditChange, &TMainForm::KEditClick},
    {&TMainForm::MEditChange, &TMainForm::MEditClick},
    {&TMainForm::GEditChange, &TMainForm::GEditClick},
};
static_assert(std::size(kRowHandlers) == kUnitCount, "a change and a click handler for each unit's box");

}  // namespace

// The controls are made, and so read by screen readers, in rows: each
// caption just before its box, which they name the box by, then its mark.
TMainForm::TRow TMainForm::AddRow(const TUnit& unit) {
    const int row = RowOf(unit.Unit);
    TLabel& caption = Add<TLabel>(CaptionId(unit.Unit), InRow(kFirstCaption, row), unit.Caption);
    TEdit& box = Add<TEdit>(BoxId(unit.Unit), InRow(kFirstBox, row), &kEditFont, AnsiTextOf);
    TImage& mark = Add<TImage>(MarkId(unit.Unit), InRow(kFirstMark, row), kErrorImageResource, false,
                               kMarkNames[row].data());
    // Every text the program writes is seen whole, not cut to one that
    // reads as another number.
    const auto texts = LongestDisplayTexts(unit.Decimals);
    box.WidestTexts.assign(texts.begin(), texts.end());
    box.OnChange = [this, handler = kRowHandlers[row].Change](TEdit& sender) { (this->*handler)(sender); };
    box.OnClick = [this, handler = kRowHandlers[row].Click](TEdit& sender) { (this->*handler)(sender); };
    box.OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    return {caption, box, mark};
}

TMainForm::TMainForm(TApplication& owner)
    : TForm(owner, kMainFormDesign),
      FRows(PerUnit([this](const TUnit& unit) { return AddRow(unit); })),
      Label1(Row(suBytes).Caption),
      Label2(Row(suKiB).Caption),
      Label3(Row(suMiB).Caption),
      Label4(Row(suGiB).Caption),
      BytesEdit(Row(suBytes).Box),
      KEdit(Row(suKiB).Box),
      MEdit(Row(suMiB).Box),
      GEdit(Row(suGiB).Box),
      ErrorImage1(Row(suBytes).Mark),
      ErrorImage2(Row(suKiB).Mark),
      ErrorImage3(Row(suMiB).Mark),
      ErrorImage4(Row(suGiB).Mark),
      FApplication(owner),
      FConversion(PerUnit([this](const TUnit& unit) -> TTextField* { return &Row(unit.Unit).Field; }),
                  PerUnit([this](const TUnit& unit) -> TErrorMark* { return &Row(unit.Unit).ShownMark; })) {
    SetTabOrder(PerUnit([this](const TUnit& unit) { return &Row(unit.Unit).Box; }));
    OnCreate = [this](TForm& sender) { FormCreate(sender); };
    OnDestroy = [this](TForm& sender) { FormDestroy(sender); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

TMainForm::~TMainForm() {
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::BytesEditChange(TEdit&) { FConversion.FieldChange(suBytes); }
void TMainForm::KEditChange(TEdit&) { FConversion.FieldChange(suKiB); }
void TMainForm::MEditChange(TEdit&) { FConversion.FieldChange(suMiB); }
void TMainForm::GEditChange(TEdit&) { FConversion.FieldChange(suGiB); }

// Asking for the handle creates the window, hidden, so the icon is in the
// notification area before the window is first shown.
void TMainForm::FormCreate(TForm&) {
    HandleNeeded();
    FTrayIcon.emplace(Handle(), TRAY_ICON_ID, WM_TRAYICON, SmallIcon(), kProgramName, FApplication.TaskbarCreatedMessage());
}

void TMainForm::FormDestroy(TForm&) { FTrayIcon.reset(); }

void TMainForm::FormKeyDown(WORD& Key) {
    if (Key != VK_ESCAPE) return;
    SetVisible(false);
    Key = 0;
}

void TMainForm::BytesEditClick(TEdit&) { BytesEdit.SelectAll(); }
void TMainForm::KEditClick(TEdit&) { KEdit.SelectAll(); }
void TMainForm::MEditClick(TEdit&) { MEdit.SelectAll(); }
void TMainForm::GEditClick(TEdit&) { GEdit.SelectAll(); }

// Minimising hides; everything else, the icon's messages among them, goes
// on to the form's own handling.
LRESULT TMainForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            SetVisible(false);
            return 0;
        }
        break;
    default:
        if (FTrayIcon) HandleIconEvent(FTrayIcon->HandleMessage(message, lParam));
        break;
    }
    return TForm::WndProc(message, wParam, lParam);
}

// A press on the icon toggles; a key selection shows and activates, and
// never hides, for Windows sends it twice for one Enter. Hidden under its
// failure box, the window would leave the box on its own, and brought to
// the front it would cover it: while one is up the icon's events are
// dropped.
void TMainForm::HandleIconEvent(TNotifyIconEvent event) {
    if (event == neNone || FApplication.ShowingFailure()) return;
    if (event == nePress)
        SetVisible(!Visible());
    else
        FApplication.BringMainFormToFront();
}

}  // namespace quantilo
