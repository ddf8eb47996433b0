#include "toolkit/Form.h"

#include <algorithm>

#include "toolkit/Application.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// Fixed single border, system menu with close, and minimise.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace

TForm::TForm(const TFormDesign& design) : FDesign(design) {}

TForm::~TForm() {
    AbandonWindowHandle();
    ReleaseResources();
}

void TForm::SetControls(std::initializer_list<TControl*> creationOrder) { FControls = creationOrder; }
void TForm::SetTabOrder(std::initializer_list<TEdit*> tabOrder) { FTabOrder = tabOrder; }

// The font first follows the screen's resolution; where its text height then
// differs from the design's, the whole layout follows the text height.
void TForm::ComputeScale() {
    HDC screen = GetDC(nullptr);
    FDpi = GetDeviceCaps(screen, LOGPIXELSY);
    FFont = CreateScaledFont(FDesign.Font, FDpi);
    HGDIOBJ old = SelectObject(screen, FFont);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    FScaleNumerator = FScaleDenominator = 1;
    if (metrics.tmHeight != FDesign.DesignTextHeight) {
        FScaleNumerator = metrics.tmHeight;
        FScaleDenominator = FDesign.DesignTextHeight;
    }
}

// Each picture from the icon's image drawn for that size, not a scaled one.
void TForm::LoadIcons() {
    FBigIcon = LoadIconOfSize(FDesign.IconResource, GetSystemMetrics(SM_CXICON));
    FSmallIcon = LoadIconOfSize(FDesign.IconResource, GetSystemMetrics(SM_CXSMICON));
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon));
}

void TForm::HandleNeeded() {
    if (HandleAllocated()) return;
    ComputeScale();
    RECT frame{0, 0, Scale(FDesign.ClientWidth), Scale(FDesign.ClientHeight)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    CreateWindowHandle({.ClassName = FDesign.ClassName,
                        .Caption = FDesign.Caption,
                        .Style = kFormStyle,
                        .ExStyle = kFormExStyle,
                        .X = CW_USEDEFAULT,
                        .Y = CW_USEDEFAULT,
                        .Width = frame.right - frame.left,
                        .Height = frame.bottom - frame.top,
                        .Owner = Application ? Application->Handle() : nullptr});
    LoadIcons();
    CreateControls();
    // The controls are windows too, made after the form's own reset.
    if (Application) Application->ResetFloatingPoint();
}

// Position and size are scaled each on its own, not the two edges: controls
// of equal size stay equal.
void TForm::CreateControls() {
    for (TControl* control : FControls) {
        const TBounds& design = control->Design();
        const int left = Scale(design.Left);
        const int top = Scale(design.Top);
        const RECT bounds{left, top, left + Scale(design.Width), top + Scale(design.Height)};
        control->CreateHandle(Handle(), bounds, FFont, FDpi);
    }
    FitBoxesToTheirTexts();
}

// Boxes too narrow for the texts the program writes into them all widen by
// the same amount, the widest one's shortfall, and the window and every
// control right of them move out by as much.
void TForm::FitBoxesToTheirTexts() {
    int widening = 0;
    int boxesRight = FDesign.ClientWidth;
    for (TEdit* edit : FTabOrder) {
        if (edit->WidestTexts.empty()) continue;
        widening = std::max(widening, edit->WidthShortfall());
        boxesRight = std::min(boxesRight, edit->Design().Left + edit->Design().Width);
    }
    if (widening == 0) return;
    for (TControl* control : FControls) {
        RECT bounds;
        GetWindowRect(control->Handle(), &bounds);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&bounds), 2);
        const bool fitted = std::any_of(FTabOrder.begin(), FTabOrder.end(), [&](const TEdit* edit) {
            return edit == control && !edit->WidestTexts.empty();
        });
        if (fitted)
            bounds.right += widening;
        else if (control->Design().Left >= boxesRight)
            OffsetRect(&bounds, widening, 0);
        else
            continue;
        Win32Check(SetWindowPos(control->Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                                bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE),
                   "SetWindowPos");
    }
    RECT frame{0, 0, Scale(FDesign.ClientWidth) + widening, Scale(FDesign.ClientHeight)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    Win32Check(SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE),
               "SetWindowPos");
}

void TForm::RunCreate() {
    if (OnCreate) {
        try {
            OnCreate(*this);
        } catch (...) {
            ReportCurrentFailure();
        }
    }
    HandleNeeded();
}

void TForm::DestroyHandle() {
    if (!HandleAllocated()) return;
    if (OnDestroy) {
        try {
            OnDestroy(*this);
        } catch (...) {
            ReportCurrentFailure();
        }
    }
    DestroyWindowHandle();
    ReleaseResources();
}

// What the window held, once it is gone: the controls' windows went with it.
void TForm::ReleaseResources() noexcept {
    for (TControl* control : FControls) control->ReleaseHandle();
    FActiveControl = nullptr;
    FVisible = false;
    if (FFont) DeleteObject(FFont);
    if (FBigIcon) DestroyIcon(FBigIcon);
    if (FSmallIcon) DestroyIcon(FSmallIcon);
    FFont = nullptr;
    FBigIcon = FSmallIcon = nullptr;
}

void TForm::SetVisible(bool visible) {
    if (!visible) {
        VisibilityChanged(false);
        if (!HandleAllocated()) return;
        ReleaseFocus();
        ShowWindow(Handle(), SW_HIDE);
        return;
    }
    HandleNeeded();
    // Minimising hides a form, so showing one brings it out of that state.
    if (WindowState == wsMinimized) WindowState = wsNormal;
    VisibilityChanged(true);
    ShowWindow(Handle(), WindowState == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    TakeFocusBack();
}

// The main form's task-bar button is the application window's: it follows.
void TForm::VisibilityChanged(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    if (Application && Application->MainForm() == this) Application->MainFormVisibilityChanged(visible);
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

bool TForm::PreprocessMessage(const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    for (TControl* control : FControls)
        if (control->Handle() == message.hwnd) return control->PreprocessMessage(message);
    return false;
}

LRESULT TForm::HandleCommand(WPARAM wParam, LPARAM lParam) {
    TControl* control = lParam ? TControl::FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (control == nullptr) return DefaultHandling(WM_COMMAND, wParam, lParam);
    control->Notify(HIWORD(wParam));
    return 0;
}

LRESULT TForm::HandleControlColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT TForm::HandleDrawItem(const DRAWITEMSTRUCT& item) {
    if (TControl* control = TControl::FromHandle(item.hwndItem)) control->Draw(item);
    return TRUE;
}

// Where the focus goes back to: the box that last had it, selecting nothing.
void TForm::FocusActiveControl() {
    TEdit* target = FActiveControl ? FActiveControl : (FTabOrder.empty() ? nullptr : FTabOrder.front());
    if (target) FocusControl(*target, false);
}

// A hidden window that kept the focus would keep its caret blinking.
void TForm::ReleaseFocus() {
    if (HandleAllocated() && IsChild(Handle(), GetFocus())) SetFocus(nullptr);
}

void TForm::TakeFocusBack() {
    if (GetActiveWindow() == Handle() && !IsChild(Handle(), GetFocus())) FocusActiveControl();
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

// Without a maximise box the window system would maximise over the whole
// screen, the task bar included: a maximised form stays in the work area.
LRESULT TForm::HandleGetMinMaxInfo(MINMAXINFO& info) {
    RECT work;
    Win32Check(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0), "SystemParametersInfoA");
    info.ptMaxPosition = {work.left, work.top};
    info.ptMaxSize = {work.right - work.left, work.bottom - work.top};
    return 0;
}

LRESULT TForm::HandleSize(WPARAM wParam, LPARAM lParam) {
    if (FVisible && wParam == SIZE_MAXIMIZED) WindowState = wsMaximized;
    if (FVisible && wParam == SIZE_RESTORED) WindowState = wsNormal;
    return DefaultHandling(WM_SIZE, wParam, lParam);
}

// Closing the main form ends the message loop; the window itself stays
// until the application destroys it.
LRESULT TForm::HandleClose() {
    if (Application && Application->MainForm() == this) PostQuitMessage(0);
    return 0;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        return HandleCommand(wParam, lParam);
    case WM_CTLCOLORSTATIC:
        return HandleControlColor(reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM:
        return HandleDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_ACTIVATE:
        return HandleActivate(wParam, lParam);
    case WM_KEYDOWN:
        return HandleKeyDown(wParam, lParam);
    case WM_CLOSE:
        return HandleClose();
    case WM_GETMINMAXINFO:
        return HandleGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_SIZE:
        return HandleSize(wParam, lParam);
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

}  // namespace quantilo::toolkit
