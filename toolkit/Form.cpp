// The form: the making of its window and controls from the design at the
// resolution of its screen, and again on a move to a screen of another, its
// showing and hiding, the keyboard focus among its boxes, and the messages
// its window and its controls' windows send it.
#include "toolkit/Form.h"


#include "toolkit/Resolution.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// Fixed single border, system menu with close, and minimise.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace

TForm::TForm(TFormOwner& owner, const TFormDesign& design)
    : TControlOwner(owner.Callbacks()), FOwner(owner), FDesign(design) {}

TForm::~TForm() = default;

void TForm::SetTabOrder(std::span<TEdit* const> tabOrder) { FTabOrder.assign(tabOrder.begin(), tabOrder.end()); }

// On a screen of another resolution than the system's (one of several
// screens), the window, made at the system's, is laid out for its own; a
// failure there takes the window back.
void TForm::HandleNeeded() {
    if (HandleAllocated()) return;
    TTextMeasure measure;
    CreateHandleAt(measure.Dpi(), measure);
    try {
        const int windowDpi = WindowDpi(Handle(), FDpi);
        if (windowDpi != FDpi) FitFrame(Handle(), LayOut(windowDpi));
    } catch (...) {
        FWindow = {};
        throw;
    }
}

// The window is kept only once it exists whole; the class is registered once.
void TForm::CreateHandleAt(int dpi, TTextMeasure& measure) {
    if (HandleAllocated()) return;
    RegisterClassOnce();
    const TLayoutFigures figures = FiguresAt(dpi, measure);
    const TSize client = ClientArea(figures, 0);
    TWindowHandle window = CreateFrame({client.Width, client.Height}, dpi);
    FitFrame(window.Get(), PlaceControls(dpi, figures, measure));
    // The controls are windows too, made after the form's own reset.
    Callbacks().ResetFloatingPoint();
    FWindow = std::move(window);
}

SIZE TForm::LayOut(int dpi) {
    if (dpi == FDpi) return FClient;
    TTextMeasure measure;
    return PlaceControls(dpi, FiguresAt(dpi, measure), measure);
}

// The font first follows the resolution; where its text height then differs
// from the design's, the whole layout follows the text height.
TLayoutFigures TForm::FiguresAt(int dpi, TTextMeasure& measure) {
    FResources.SetDpi(dpi);
    FFont = FResources.Font(FDesign.Font);
    return {FDesign.ClientWidth, FDesign.ClientHeight, FDesign.DesignTextHeight, measure.TextHeight(FFont), {}};
}

inline void TForm::RegisterClassOnce() {
    if (FClass.Get() == nullptr)
        FClass = RegisterWindowClass(FDesign.ClassName, FOwner.Icons().Big.Get(), FOwner.Icons().Small.Get());
}

inline TWindowHandle TForm::CreateFrame(SIZE client, int dpi) {
    const RECT frame = FrameAround(client, kFormStyle, kFormExStyle, dpi);
    return CreateWindowHandle({.ClassName = FDesign.ClassName,
                               .Caption = FDesign.Caption,
                               .Style = kFormStyle,
                               .ExStyle = kFormExStyle,
                               .X = CW_USEDEFAULT,
                               .Y = CW_USEDEFAULT,
                               .Width = frame.right - frame.left,
                               .Height = frame.bottom - frame.top,
                               .Owner = FOwner.Handle()});
}

// The fonts of another resolution go once no control shows them.
SIZE TForm::PlaceControls(int dpi, const TLayoutFigures& form, TTextMeasure& measure) {
    const std::vector<TLayoutItem> items = MeasureControls(measure);
    TLayoutFigures figures = form;
    figures.Controls = items;
    const TMarginProbe probe = ProbeBoxMargins(figures);
    const int widening = BoxesWidening(figures, probe.BoxMargins);
    PlaceWidened(figures, probe.Placed, widening);
    FResources.FreeOtherResolutions();
    FDpi = dpi;
    const TSize client = ClientArea(figures, widening);
    FClient = {client.Width, client.Height};
    return FClient;
}

// Each control as it lays itself out, its texts measured in its font.
std::vector<TLayoutItem> TForm::MeasureControls(TTextMeasure& measure) {
    std::vector<TLayoutItem> items(FControls.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = FControls[i]->LayoutItem(measure, FControls[i]->FontIn(FResources, FFont));
    return items;
}

// The boxes' margins are the system's edit box's in their font: the controls
// up to the first one laid out to fit its texts, a box, are placed as
// designed, and that box's text area is read. Without one, every control is
// placed as designed, and no box widens.
TForm::TMarginProbe TForm::ProbeBoxMargins(const TLayoutFigures& figures) {
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        const TRectangle bounds = ControlBounds(figures, i, 0);
        FControls[i]->PlaceWindow(Handle(), bounds, FFont, FResources);
        if (figures.Controls[i].Placement != TPlacement::FitTexts) continue;
        // Only a box lays itself out to fit its texts.
        const auto* box = dynamic_cast<const TEdit*>(FControls[i].get());
        if (box == nullptr) continue;
        return {i + 1, bounds.Right - bounds.Left - box->TextAreaWidth()};
    }
    return {FControls.size(), 0};
}

// Every control where the layout puts it with the boxes widened; one the
// probe placed moves only if its place changed.
void TForm::PlaceWidened(const TLayoutFigures& figures, std::size_t placed, int widening) {
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        const TRectangle bounds = ControlBounds(figures, i, widening);
        if (i >= placed)
            FControls[i]->PlaceWindow(Handle(), bounds, FFont, FResources);
        else if (bounds != ControlBounds(figures, i, 0))
            FControls[i]->MoveWindowTo(bounds);
    }
}

// By what the window shows: a frame whose resolution is not the window's
// (Wine keeps the system's for every window) is made good. A maximised
// window keeps the size of the work area.
void TForm::FitFrame(HWND window, SIZE client) {
    RECT shown;
    Win32Check(GetClientRect(window, &shown), "GetClientRect");
    if ((shown.right == client.cx && shown.bottom == client.cy) || IsZoomed(window)) return;
    RECT frame;
    Win32Check(GetWindowRect(window, &frame), "GetWindowRect");
    Win32Check(SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + client.cx - shown.right,
                            frame.bottom - frame.top + client.cy - shown.bottom,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE),
               "SetWindowPos");
}

HICON TForm::SmallIcon() const { return FOwner.Icons().Small.Get(); }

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
    FWindow = {};
    FFont = nullptr;
    FResources.Clear();
}

// The task-bar button goes before the window and comes before the window is
// activated: Wine's task bar adds a button when a window is activated, so
// one shown after the activation would not be seen. A form shown normally
// is seen first, since the button takes the window system several
// milliseconds, and activated once its button is there.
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
    if (WindowState == wsMaximized) {
        VisibilityChanged(true);
        ShowWindow(Handle(), SW_SHOWMAXIMIZED);
    } else {
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
        VisibilityChanged(true);
        SetForegroundWindow(Handle());
    }
    TakeFocusBack();
}

void TForm::VisibilityChanged(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    FOwner.FormVisibilityChanged(*this, visible);
}

// A box the focus cannot be given to is left to the user's click: the
// window works on, its texts as they were.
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

TControl* TForm::ControlOf(HWND window) const {
    if (window == nullptr) return nullptr;
    for (const auto& control : FControls)
        if (control->Handle() == window) return control.get();
    return nullptr;
}

void TForm::ControlFocused(const TControl& control) {
    for (TEdit* edit : FTabOrder)
        if (edit == &control) FActiveControl = edit;
}

// The controls' windows went with the form's, and with them the focus and
// the layout.
void TForm::HandleDestroyed() noexcept {
    for (const auto& control : FControls) control->HandleDestroyed();
    FActiveControl = nullptr;
    FDpi = 0;
}

bool TForm::PreprocessMessage(const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    TControl* control = ControlOf(message.hwnd);
    return control && control->PreprocessMessage(message);
}

void TForm::MessageHandled(const MSG& message) {
    if (TControl* control = ControlOf(message.hwnd)) control->MessageHandled(message);
}

// A notification names the control it comes from. One that names any other
// window, whoever sent it, changes nothing; one without a window (a menu or
// an accelerator) has the standard handling.
LRESULT TForm::HandleCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return DefaultHandling(WM_COMMAND, wParam, lParam);
    if (TControl* control = ControlOf(reinterpret_cast<HWND>(lParam))) control->Notify(HIWORD(wParam));
    return 0;
}

LRESULT TForm::HandleControlColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT TForm::HandleDrawItem(LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    TControl* control = item ? ControlOf(item->hwndItem) : nullptr;
    if (control == nullptr) return FALSE;
    control->Draw(*item);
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

// The system asks the size the window will have at `dpi`, which the
// rectangle of WM_DPICHANGED will then be: it is laid out there right away.
inline LRESULT TForm::HandleGetDpiScaledSize(int dpi, SIZE& size) {
    const RECT frame = FrameAround(LayOut(dpi), kFormStyle, kFormExStyle, dpi);
    size = {frame.right - frame.left, frame.bottom - frame.top};
    return TRUE;
}

// Moved to a screen of another resolution, the window is laid out as a
// start there would lay it out, where the system suggests; a system that
// did not ask its size first suggests one of its own.
inline LRESULT TForm::HandleDpiChanged(int dpi, const RECT& suggested) {
    const SIZE client = LayOut(dpi);
    Win32Check(SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                            suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE),
               "SetWindowPos");
    FitFrame(Handle(), client);
    return 0;
}

// The window itself stays until the application destroys it.
LRESULT TForm::HandleClose() {
    FOwner.FormClosed(*this);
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
    case WM_GETMINMAXINFO:
        return HandleGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_SIZE:
        return HandleSize(wParam, lParam);
    case WM_GETDPISCALEDSIZE:
        return HandleGetDpiScaledSize(static_cast<int>(wParam), *reinterpret_cast<SIZE*>(lParam));
    case WM_DPICHANGED:
        return HandleDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

}  // namespace quantilo::toolkit
