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

// The stored layout, in pixels at 96 dots per inch for a 13-pixel text height.
constexpr TFormDesign kMainFormDesign{
    .ClassName = kMainFormClassName,
    .Caption = kProgramName,
    .ClientWidth = 233,
    .ClientHeight = 119,
    .Font = {"Tahoma", 11},
    .DesignTextHeight = 13,
};
constexpr TFontDesign kEditFont{"Verdana", 11};
// What a box's mark means, as a screen reader says it: "KiB: not a valid
// number", made from the unit's caption when the program is compiled.
template <TSourceUnit Unit>
constexpr auto kMarkName = [] {
    constexpr std::string_view caption = UnitOf(Unit).Caption;
    constexpr std::string_view meaning = ": not a valid number";
    std::array<char, caption.size() + meaning.size() + 1> name{};
    std::copy(caption.begin(), caption.end(), name.begin());
    std::copy(meaning.begin(), meaning.end(), name.begin() + caption.size());
    return name;
}();

}  // namespace

TMainForm::TMainForm(TApplication& owner)
    : TForm(owner, kMainFormDesign),
      Label1(Add<TLabel>(idLabel1, TBounds{8, 11, 27, 13}, UnitOf(suBytes).Caption)),
      Label2(Add<TLabel>(idLabel2, TBounds{21, 38, 14, 13}, UnitOf(suKiB).Caption)),
      Label3(Add<TLabel>(idLabel3, TBounds{19, 65, 16, 13}, UnitOf(suMiB).Caption)),
      Label4(Add<TLabel>(idLabel4, TBounds{20, 92, 15, 13}, UnitOf(suGiB).Caption)),
      BytesEdit(Add<TEdit>(idBytesEdit, TBounds{41, 8, 160, 21}, &kEditFont, AnsiTextOf)),
      KEdit(Add<TEdit>(idKEdit, TBounds{41, 35, 160, 21}, &kEditFont, AnsiTextOf)),
      MEdit(Add<TEdit>(idMEdit, TBounds{41, 62, 160, 21}, &kEditFont, AnsiTextOf)),
      GEdit(Add<TEdit>(idGEdit, TBounds{41, 89, 160, 21}, &kEditFont, AnsiTextOf)),
      ErrorImage1(Add<TImage>(idErrorImage1, TBounds{207, 10, 16, 16}, kErrorImageResource, false, kMarkName<suBytes>.data())),
      ErrorImage2(Add<TImage>(idErrorImage2, TBounds{207, 37, 16, 16}, kErrorImageResource, false, kMarkName<suKiB>.data())),
      ErrorImage3(Add<TImage>(idErrorImage3, TBounds{207, 64, 16, 16}, kErrorImageResource, false, kMarkName<suMiB>.data())),
      ErrorImage4(Add<TImage>(idErrorImage4, TBounds{207, 91, 16, 16}, kErrorImageResource, false, kMarkName<suGiB>.data())),
      FApplication(owner) {
    // Each caption just before its box, so screen readers name the box by it.
    SetCreationOrder({&Label1, &BytesEdit, &ErrorImage1, &Label2, &KEdit, &ErrorImage2, &Label3,
                      &MEdit, &ErrorImage3, &Label4, &GEdit, &ErrorImage4});
    SetTabOrder({&BytesEdit, &KEdit, &MEdit, &GEdit});
    // Every text the program writes is seen whole, not cut to one that
    // reads as another number.
    TEdit* const edits[] = {&BytesEdit, &KEdit, &MEdit, &GEdit};
    static_assert(std::size(edits) == kUnitCount);
    for (const TUnit& unit : kUnits) {
        const auto texts = LongestDisplayTexts(unit.Decimals);
        edits[unit.Unit - 1]->WidestTexts.assign(texts.begin(), texts.end());
    }

    OnCreate = [this](TForm& sender) { FormCreate(sender); };
    OnDestroy = [this](TForm& sender) { FormDestroy(sender); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    // Each box's events to its own handlers.
    using THandler = void (TMainForm::*)(TEdit&);
    const struct {
        TEdit& Edit;
        THandler Change;
        THandler Click;
    } boxes[] = {{BytesEdit, &TMainForm::BytesEditChange, &TMainForm::BytesEditClick},
                 {KEdit, &TMainForm::KEditChange, &TMainForm::KEditClick},
                 {MEdit, &TMainForm::MEditChange, &TMainForm::MEditClick},
                 {GEdit, &TMainForm::GEditChange, &TMainForm::GEditClick}};
    for (const auto& box : boxes) {
        box.Edit.OnChange = [this, handler = box.Change](TEdit& sender) { (this->*handler)(sender); };
        box.Edit.OnClick = [this, handler = box.Click](TEdit& sender) { (this->*handler)(sender); };
        box.Edit.OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    }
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
