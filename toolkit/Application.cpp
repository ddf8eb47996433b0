// The application object: its window and the broadcasts it routes, the
// program title, the first showing of the main form and the task-bar button
// that follows it, the message loop, and the box a failure is shown in.
#include "toolkit/Application.h"

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// A caption and a task-bar button, but no size: the window itself is never seen.
constexpr DWORD kApplicationStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

// Shown or hidden without being activated, moved or resized.
constexpr UINT kFollowFlags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;

}  // namespace

std::string ProgramFilePath() {
    char path[MAX_PATH + 1] = {};
    Win32Check(GetModuleFileNameA(nullptr, path, MAX_PATH), "GetModuleFileNameA");
    return path;
}

std::string ProgramTitleFromPath(std::string path) {
    // The file name without its folder, cut at its first dot.
    const std::size_t slash = path.find_last_of('\\');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    // All but its first character in lower case.
    if (title.size() > 1) CharLowerA(title.data() + 1);
    return title;
}

TFailureText FailureText(const char* message) noexcept {
    TFailureText shown{};
    // Room for the "." and the terminating NUL.
    constexpr std::size_t kRoom = sizeof shown.Text - 2;
    std::size_t length = 0;
    for (; length < kRoom && message[length] != '\0'; ++length) shown.Text[length] = message[length];
    if (length > 0 && static_cast<unsigned char>(shown.Text[length - 1]) > '.') shown.Text[length] = '.';
    return shown;
}

TApplication::TApplication(int showCommand, const char* iconResource, void (*resetFloatingPoint)())
    : TFormOwner({.ReportFailure = [this](const std::exception& failure) { ReportFailure(failure); },
               .ResetFloatingPoint = resetFloatingPoint}),
      FShowCommand(showCommand),
      FTitle(ProgramTitleFromPath(ProgramFilePath())),
      FIcons(LoadWindowIcons(iconResource)),
      FClass(RegisterWindowClass(kClassName, FIcons.Big.Get(), FIcons.Small.Get())) {
    FWindow = CreateWindowHandle({.ClassName = kClassName,
                                  .Caption = FTitle.c_str(),
                                  .Style = kApplicationStyle,
                                  .ExStyle = 0,
                                  .X = GetSystemMetrics(SM_CXSCREEN) / 2,
                                  .Y = GetSystemMetrics(SM_CYSCREEN) / 2,
                                  .Width = 0,
                                  .Height = 0,
                                  .Owner = nullptr});
    FTaskbarCreated = Win32Check(RegisterWindowMessageA("TaskbarCreated"), "RegisterWindowMessageA");
}

// What Terminate did not destroy goes without its handlers running, the
// last form created first. The application window may hear of the forms'
// windows going, and must not reach a form by then.
TApplication::~TApplication() {
    FMainForm = nullptr;
    while (!FForms.empty()) FForms.pop_back();
}

// First showing: only "maximised" and "minimised without activation" are the
// launcher's to choose; everything else shows the form normally.
void TApplication::ShowMainForm() {
    switch (FShowCommand) {
    case SW_SHOWMAXIMIZED:
        FMainForm->WindowState = wsMaximized;
        FMainForm->SetVisible(true);
        break;
    case SW_SHOWMINNOACTIVE:
        FMainForm->WindowState = wsMinimized;
        ShowWindow(Handle(), SW_SHOWMINNOACTIVE);
        break;
    default:
        FMainForm->SetVisible(true);
        break;
    }
}

// The form a window is, or holds as a control; null for any other window.
TForm* TApplication::FormOf(HWND window) const {
    if (window == nullptr) return nullptr;
    for (const auto& form : FForms)
        if (form->Handle() == window || form->ControlOf(window)) return form.get();
    return nullptr;
}

void TApplication::HandleMessage(MSG& message) {
    TForm* const form = FormOf(message.hwnd);
    if (form && form->PreprocessMessage(message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    if (form) form->MessageHandled(message);
}

void TApplication::Run() {
    ShowMainForm();
    MSG message;
    // GetMessageA waits without using the processor while nothing is queued.
    // Its own failure, -1, is one the loop cannot go past.
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return;
        if (got == -1) RaiseLastWin32Error("GetMessageA");
        ReportingFailures([&] { HandleMessage(message); });
    }
}

void TApplication::Terminate() {
    for (auto form = FForms.rbegin(); form != FForms.rend(); ++form) (*form)->DestroyHandle();
    FWindow = {};
}

void TApplication::ReportFailure(const std::exception& failure) noexcept {
    Callbacks().ResetFloatingPoint();
    const TFailureText text = FailureText(failure.what());
    HWND owner = GetActiveWindow();
    if (owner == nullptr && HandleAllocated()) owner = GetLastActivePopup(Handle());
    ++FFailureBoxes;
    MessageBoxA(owner, text.Text, FTitle.c_str(), MB_OK | MB_ICONERROR);
    --FFailureBoxes;
}

// The form is shown or hidden by now, and goes on as it is: a button that
// fails to follow is reported here, not in the middle of the form's change.
void TApplication::FormVisibilityChanged(const TForm& form, bool visible) {
    if (&form != FMainForm) return;
    ReportingFailures([&] {
        // Out of the minimised state too, or the form would stay off screen
        // with it; ShowWindow answers the earlier state, not a failure.
        if (visible && IsIconic(Handle()))
            ShowWindow(Handle(), SW_SHOWNOACTIVATE);
        else
            Win32Check(SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                                    kFollowFlags | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW)),
                       "SetWindowPos");
    });
}

void TApplication::FormClosed(const TForm& form) {
    if (&form == FMainForm) PostQuitMessage(0);
}

void TApplication::Raise(const std::function<void()>& event) {
    if (event) event();
}

void TApplication::BringMainFormToFront() {
    if (FMainForm == nullptr) return;
    if (IsIconic(Handle()))
        SendMessageA(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    else if (!FMainForm->Visible())
        FMainForm->SetVisible(true);
    SetForegroundWindow(FMainForm->Handle());
}

// Once minimised to its task-bar button, the main form is off screen though
// still shown: it lets go of the focus, which comes back on restoring.
// Restoring shows the main form, hidden after a minimised start, normally
// and in front.
LRESULT TApplication::HandleSysCommand(WPARAM wParam, LPARAM lParam) {
    const WPARAM command = wParam & 0xFFF0;
    const LRESULT result = DefaultHandling(WM_SYSCOMMAND, wParam, lParam);
    if (command == SC_MINIMIZE && FMainForm && FMainForm->HandleAllocated()) FMainForm->ReleaseFocus();
    if (command == SC_RESTORE && FMainForm && FMainForm->HandleAllocated()) {
        if (!FMainForm->Visible()) FMainForm->SetVisible(true);
        SetForegroundWindow(FMainForm->Handle());
        FMainForm->TakeFocusBack();
    }
    return result;
}

// Log-off or shutdown: the program ends here and now, its forms' OnDestroy
// included; this message never returns, so the objects whose procedures are
// on the stack (this one's, a failure box's owner's) are never destroyed.
LRESULT TApplication::HandleEndSession(WPARAM wParam, LPARAM) {
    if (!wParam) return 0;
    Terminate();
    ExitProcess(0);
}

// The application window is never the one to work in: the task bar's
// button may activate it, and the main form takes over, unless it is off
// screen with the minimised application window.
LRESULT TApplication::HandleSetFocus() {
    if (FMainForm && FMainForm->Visible() && !IsIconic(Handle()) && IsWindowEnabled(FMainForm->Handle()))
        FMainForm->FocusActiveControl();
    return 0;
}

// Close on the task-bar button closes the main form, as its own Close does.
LRESULT TApplication::HandleClose() {
    if (FMainForm && FMainForm->HandleAllocated()) SendMessageA(FMainForm->Handle(), WM_CLOSE, 0, 0);
    return 0;
}

LRESULT TApplication::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (OnMessage)
        if (const std::optional<LRESULT> answer = OnMessage(message, wParam, lParam)) return *answer;
    switch (message) {
    case WM_WININICHANGE:
        Raise(OnSettingChange);
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        return HandleEndSession(wParam, lParam);
    case WM_SYSCOMMAND:
        return HandleSysCommand(wParam, lParam);
    case WM_SETFOCUS:
        return HandleSetFocus();
    case WM_CLOSE:
        return HandleClose();
    default:
        if (message == FTaskbarCreated) Raise(OnTaskbarCreated);
        break;
    }
    return DefaultHandling(message, wParam, lParam);
}

}  // namespace quantilo::toolkit
