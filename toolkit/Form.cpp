#include "Form.h"

#include "Application.h"

namespace quantilo::toolkit {

namespace {

// Fixed single border, system menu with close, and minimise.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// A font of the design, at the screen's resolution.
HFONT CreateScaledFont(const TFontDesign& font, int dpi) {
    return CreateFontA(-MulDiv(font.Height, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, font.Name);
}

void RegisterFormClass(const char* className) {
    WNDCLASSEXA windowClass{};
    if (GetClassInfoExA(GetModuleHandleA(nullptr), className, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
}

}  // namespace

TForm::TForm(const TFormDesign& design) : FDesign(design) {}

TForm::~TForm() {
    DestroyHandle();
    if (FFont) DeleteObject(FFont);
}

TForm* TForm::FromHandle(HWND window) {
    if (window == nullptr || GetWindowLongPtrA(window, GWLP_WNDPROC) !=
                                 reinterpret_cast<LONG_PTR>(StaticWndProc))
        return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HWND TForm::Handle() {
    if (FHandle == nullptr) CreateHandle();
    return FHandle;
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
    if (metrics.tmHeight != FDesign.DesignTextHeight) {
        FScaleNumerator = metrics.tmHeight;
        FScaleDenominator = FDesign.DesignTextHeight;
    }
}

void TForm::CreateHandle() {
    ComputeScale();
    RECT frame{0, 0, Scale(FDesign.ClientWidth), Scale(FDesign.ClientHeight)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    RegisterFormClass(FDesign.ClassName);
    // Creation runs on the default procedure; ours takes over once the
    // window exists, before any control or event can reach it.
    FHandle = CreateWindowExA(kFormExStyle, FDesign.ClassName, FDesign.Caption, kFormStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWndProc));
    FIcon = LoadIconA(GetModuleHandleA(nullptr), FDesign.IconResource);
    SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon));
    SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FIcon));
    CreateControls();
}

void TForm::CreateControls() {
    for (TControl* control : FControls) {
        const TBounds& design = control->FDesign;
        const RECT bounds{Scale(design.Left), Scale(design.Top), Scale(design.Left + design.Width),
                          Scale(design.Top + design.Height)};
        control->CreateHandle(FHandle, bounds);
        if (control->FFontDesign) control->FFont = CreateScaledFont(*control->FFontDesign, FDpi);
        const HFONT font = control->FFont ? control->FFont : FFont;
        SendMessageA(control->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

void TForm::RunCreate() {
    if (OnCreate) {
        try {
            OnCreate(*this);
        } catch (const std::exception& failure) {
            Application.ReportFailure(failure);
        }
    }
    Handle();
}

void TForm::DestroyHandle() {
    if (FHandle == nullptr) return;
    if (OnDestroy) {
        try {
            OnDestroy(*this);
        } catch (const std::exception& failure) {
            Application.ReportFailure(failure);
        }
    }
    DestroyWindow(FHandle);
    FHandle = nullptr;
}

void TForm::SetVisible(bool visible) {
    if (!visible) {
        if (FHandle) ShowWindow(FHandle, SW_HIDE);
        return;
    }
    static constexpr int kShowCommands[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
    ShowWindow(Handle(), kShowCommands[WindowState]);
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
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    SelectNext(GetKeyState(VK_SHIFT) >= 0);
    return true;
}

TControl* TForm::ControlFromHandle(HWND window) const {
    for (TControl* control : FControls)
        if (control->Handle() == window) return control;
    return nullptr;
}

LRESULT TForm::HandleCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != EN_CHANGE) return DefWindowProcA(FHandle, WM_COMMAND, wParam, lParam);
    if (auto* edit = dynamic_cast<TEdit*>(ControlFromHandle(reinterpret_cast<HWND>(lParam))))
        edit->TextChanged();
    return 0;
}

LRESULT TForm::HandleControlColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT TForm::HandleDrawItem(const DRAWITEMSTRUCT& item) {
    if (auto* image = dynamic_cast<TImage*>(ControlFromHandle(item.hwndItem))) image->Draw(item);
    return TRUE;
}

// Coming back to the window puts the focus where it last was, selecting nothing.
LRESULT TForm::HandleActivate(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) != 0)
        return DefWindowProcA(FHandle, WM_ACTIVATE, wParam, lParam);
    TEdit* target = FActiveControl ? FActiveControl : (FTabOrder.empty() ? nullptr : FTabOrder.front());
    if (target) FocusControl(*target, false);
    return 0;
}

LRESULT TForm::HandleKeyDown(WPARAM wParam, LPARAM lParam) {
    WORD key = static_cast<WORD>(wParam);
    if (OnKeyDown) OnKeyDown(key);
    if (key == 0) return 0;
    return DefWindowProcA(FHandle, WM_KEYDOWN, key, lParam);
}

// Closing the main form ends the message loop; the window itself stays
// until the application destroys it.
LRESULT TForm::HandleClose() {
    if (Application.MainForm() == this) PostQuitMessage(0);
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
    default:
        return DefWindowProcA(FHandle, message, wParam, lParam);
    }
}

LRESULT CALLBACK TForm::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    try {
        return form->WndProc(message, wParam, lParam);
    } catch (const std::exception& failure) {
        Application.ReportFailure(failure);
        return 0;
    }
}

}  // namespace quantilo::toolkit
