#include "toolkit/Form.h"

#include "toolkit/Application.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// Fixed single border, system menu with close, and minimise.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace

TForm::TForm(TApplication& owner, const TFormDesign& design)
    : TWindow(owner.Callbacks()), FOwner(owner), FDesign(design) {}

TForm::~TForm() = default;

// Controls the list leaves out keep their order, after the others.
void TForm::SetCreationOrder(std::initializer_list<const TControl*> creationOrder) {
    std::vector<std::unique_ptr<TControl>> ordered;
    for (const TControl* wanted : creationOrder)
        for (auto& control : FControls)
            if (control.get() == wanted) ordered.push_back(std::move(control));
    for (auto& control : FControls)
        if (control) ordered.push_back(std::move(control));
    FControls = std::move(ordered);
}

void TForm::SetTabOrder(std::initializer_list<TEdit*> tabOrder) { FTabOrder = tabOrder; }

// The font first follows the screen's resolution; where its text height then
// differs from the design's, the whole layout follows the text height. All
// is made into locals and kept only once the whole window exists.
void TForm::HandleNeeded() {
    if (HandleAllocated()) return;
    const int dpi = ScreenDpi();
    TFontHandle font = CreateScaledFont(FDesign.Font, dpi);
    const int textHeight = TextHeight(font.Get());
    const auto scale = [&](int designPixels) {
        return MulDiv(designPixels, textHeight, FDesign.DesignTextHeight);
    };
    RECT frame{0, 0, scale(FDesign.ClientWidth), scale(FDesign.ClientHeight)};
    Win32Check(AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle), "AdjustWindowRectEx");
    TWindowIcons icons = LoadWindowIcons(FDesign.IconResource);
    TWindowHandle window = CreateWindowHandle({.ClassName = FDesign.ClassName,
                                               .Caption = FDesign.Caption,
                                               .Style = kFormStyle,
                                               .ExStyle = kFormExStyle,
                                               .X = CW_USEDEFAULT,
                                               .Y = CW_USEDEFAULT,
                                               .Width = frame.right - frame.left,
                                               .Height = frame.bottom - frame.top,
                                               .Owner = FOwner.Handle()});
    icons.SetTo(window.Get());
    for (const auto& control : FControls) {
        const TBounds& design = control->FDesign;
        const RECT bounds{scale(design.Left), scale(design.Top), scale(design.Left + design.Width),
                          scale(design.Top + design.Height)};
        control->CreateHandle(window.Get(), bounds, font.Get(), dpi);
    }
    // The controls are windows too, made after the form's own reset.
    Callbacks().ResetFloatingPoint();
    FFont = std::move(font);
    FIcons = std::move(icons);
    FWindow = std::move(window);
}

void TForm::RunCreate() {
    if (OnCreate) {
        try {
            OnCreate(*this);
        } catch (...) {
            // OnCreate asks for the window: if it could not be made whole,
            // the form cannot be, and that is for the start-up to report.
            if (!HandleAllocated()) throw;
            ReportCurrentFailure();
        }
    }
    HandleNeeded();
}

void TForm::DestroyHandle() {
    if (!HandleAllocated()) return;
    if (FVisible) SetVisible(false);
    if (OnDestroy) ReportingFailures([&] { OnDestroy(*this); });
    FActiveControl = nullptr;
    FWindow = {};
    FIcons = {};
    FFont = {};
}

void TForm::SetVisible(bool visible) {
    if (!visible) {
        VisibilityChanged(false);
        if (!HandleAllocated()) return;
        // A hidden window that keeps the focus keeps its caret blinking.
        if (IsChild(Handle(), GetFocus())) SetFocus(nullptr);
        ShowWindow(Handle(), SW_HIDE);
        return;
    }
    HandleNeeded();
    // Minimising hides a form, so showing one brings it out of that state.
    if (WindowState == wsMinimized) WindowState = wsNormal;
    VisibilityChanged(true);
    ShowWindow(Handle(), WindowState == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // Still the active window while hidden, it gets no activation to refocus by.
    if (GetActiveWindow() == Handle() && !IsChild(Handle(), GetFocus())) FocusActiveControl();
}

// The main form's task-bar button is the application window's: it follows.
void TForm::VisibilityChanged(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    if (FOwner.MainForm() == this) FOwner.MainFormVisibilityChanged(visible);
}

void TForm::FocusControl(TEdit& edit, bool selectAll) {
    SetFocus(edit.Handle());
    if (selectAll) edit.SelectAll();
}

void TForm::SelectNext(bool forward) {
    if (FTabOrder.empty()) return;
    const std::size_t count = FTabOrder.size();
    std::size_t index = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (FTabOrder[i] == FActiveControl) index = forward ? (i + 1) % count : (i + count - 1) % count;
    FocusControl(*FTabOrder[index], true);
}

TControl* TForm::OwnControl(HWND window) const {
    const TWindowEntry entry = Find(window);
    return entry.Window == this ? entry.Control : nullptr;
}

bool TForm::PreprocessMessage(const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    TControl* control = OwnControl(message.hwnd);
    return control && control->PreprocessMessage(message);
}

void TForm::MessageHandled(const MSG& message) {
    if (TControl* control = OwnControl(message.hwnd)) control->MessageHandled(message);
}

// A notification names the control it comes from. One that names any other
// window, whoever sent it, changes nothing; one without a window (a menu or
// an accelerator) has the standard handling.
LRESULT TForm::HandleCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return DefaultHandling(WM_COMMAND, wParam, lParam);
    if (TControl* control = OwnControl(reinterpret_cast<HWND>(lParam))) control->Notify(HIWORD(wParam));
    return 0;
}

LRESULT TForm::HandleControlColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT TForm::HandleDrawItem(LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    TControl* control = item ? OwnControl(item->hwndItem) : nullptr;
    if (control == nullptr) return FALSE;
    control->Draw(*item);
    return TRUE;
}

// Where the focus goes back to: the box that last had it, selecting nothing.
void TForm::FocusActiveControl() {
    TEdit* target = FActiveControl ? FActiveControl : (FTabOrder.empty() ? nullptr : FTabOrder.front());
    if (target) FocusControl(*target, false);
}

LRESULT TForm::HandleActivate(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) != 0)
        return DefaultHandling(WM_ACTIVATE, wParam, lParam);
    FocusActiveControl();
    return 0;
}

LRESULT TForm::HandleKeyDown(WPARAM wParam, LPARAM lParam) {
    WORD key = static_cast<WORD>(wParam);
    if (OnKeyDown) OnKeyDown(key);
    if (key == 0) return 0;
    return DefaultHandling(WM_KEYDOWN, key, lParam);
}

// Closing the main form ends the message loop; the window itself stays
// until the application destroys it.
LRESULT TForm::HandleClose() {
    if (FOwner.MainForm() == this) PostQuitMessage(0);
    return 0;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        return HandleCommand(wParam, lParam);
    case WM_CTLCOLORSTATIC:
        return HandleControlColor(reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM:
        return HandleDrawItem(lParam);
    case WM_ACTIVATE:
        return HandleActivate(wParam, lParam);
    case WM_KEYDOWN:
        return HandleKeyDown(wParam, lParam);
    case WM_CLOSE:
        return HandleClose();
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

}  // namespace quantilo::toolkit
