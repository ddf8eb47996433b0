#include "toolkit/Application.h"

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

TApplication* Application = nullptr;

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
    // 1. to 3. The file name, cut at its first dot.
    const std::size_t slash = path.find_last_of('\\');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    // 4. All but the first character in lower case.
    if (title.size() > 1) CharLowerA(title.data() + 1);
    return title;
}

std::string FailureText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

TApplication::TApplication(int showCommand, const char* iconResource, void (*loadControlWord)())
    : FShowCommand(showCommand), FLoadControlWord(loadControlWord),
      FTitle(ProgramTitleFromPath(ProgramFilePath())) {
    Application = this;
    FBigIcon = LoadIconOfSize(iconResource, GetSystemMetrics(SM_CXICON));
    FSmallIcon = LoadIconOfSize(iconResource, GetSystemMetrics(SM_CXSMICON));
    CreateWindowHandle({.ClassName = kClassName,
                        .Caption = FTitle.c_str(),
                        .Style = kApplicationStyle,
                        .ExStyle = 0,
                        .X = GetSystemMetrics(SM_CXSCREEN) / 2,
                        .Y = GetSystemMetrics(SM_CYSCREEN) / 2,
                        .Width = 0,
                        .Height = 0,
                        .Owner = nullptr});
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon));
    FTaskbarCreated = Win32Check(RegisterWindowMessageA("TaskbarCreated"), "RegisterWindowMessageA");
}

// What Terminate did not destroy goes without its handlers running.
TApplication::~TApplication() {
    FForms.clear();
    AbandonWindowHandle();
    if (FBigIcon) DestroyIcon(FBigIcon);
    if (FSmallIcon) DestroyIcon(FSmallIcon);
    Application = nullptr;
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

bool TApplication::PreprocessMessage(const MSG& message) const {
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root == nullptr) return false;
    for (const auto& form : FForms)
        if (form->Handle() == root) return form->PreprocessMessage(message);
    return false;
}

void TApplication::Run() {
    ShowMainForm();
    MSG message;
    // GetMessageA waits without using the processor while nothing is queued.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        try {
            if (PreprocessMessage(message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } catch (...) {
            ReportCurrentFailure();
        }
    }
}

void TApplication::Terminate() {
    while (!FForms.empty()) {
        TForm& form = *FForms.back();
        if (form.Visible()) form.SetVisible(false);
        form.DestroyHandle();
        if (&form == FMainForm) FMainForm = nullptr;
        FForms.pop_back();
    }
    DestroyWindowHandle();
}

void TApplication::ReportFailure(const std::exception& failure) const {
    ResetFloatingPoint();
    const std::string text = FailureText(failure.what());
    HWND owner = GetActiveWindow();
    if (owner == nullptr && HandleAllocated()) owner = GetLastActivePopup(Handle());
    MessageBoxA(owner, text.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::MainFormVisibilityChanged(bool visible) {
    if (!visible) {
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, kFollowFlags | SWP_HIDEWINDOW);
        return;
    }
    // Out of the minimised state too, or the form would stay off screen with it.
    if (IsIconic(Handle()))
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    else
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, kFollowFlags | SWP_SHOWWINDOW);
}

void TApplication::SettingChanged() const {
    if (OnSettingChange) OnSettingChange();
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
    if (command == SC_MINIMIZE && FMainForm) FMainForm->ReleaseFocus();
    if (command == SC_RESTORE && FMainForm) {
        if (!FMainForm->Visible()) FMainForm->SetVisible(true);
        SetForegroundWindow(FMainForm->Handle());
        FMainForm->TakeFocusBack();
    }
    return result;
}

// Log-off or shutdown: the program ends here and now, its forms' OnDestroy
// included; this message never returns.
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
    if (FMainForm) SendMessageA(FMainForm->Handle(), WM_CLOSE, 0, 0);
    return 0;
}

LRESULT TApplication::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (OnMessage)
        if (const std::optional<LRESULT> answer = OnMessage(message, wParam, lParam)) return *answer;
    switch (message) {
    case WM_WININICHANGE:
        SettingChanged();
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
        if (message == FTaskbarCreated) SettingChanged();
        break;
    }
    return DefaultHandling(message, wParam, lParam);
}

}  // namespace quantilo::toolkit
