// The window base: the lookup from window handles to their objects, the
// procedure every window of the program's classes runs, and the making and
// destruction of those windows.
#include "toolkit/Window.h"

#include <vector>

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// A failure of no known kind: it has no message of its own.
class EUnknownFailure final : public std::exception {
public:
    const char* what() const noexcept override { return "Unknown failure"; }
};

// A window of the program's and the object that handles it.
struct TWindowEntry {
    HWND Handle;
    TWindow* Window;
};

// The program's windows: a few, so a list searched from the front will do.
// Constant-initialised, so it needs no guard against a first use before it.
std::vector<TWindowEntry> gEntries;

}  // namespace

TWindow* TWindow::Find(HWND window) {
    if (window == nullptr) return nullptr;
    for (const TWindowEntry& entry : gEntries)
        if (entry.Handle == window) return entry.Window;
    return nullptr;
}

void TWindow::Unbind() noexcept {
    std::erase_if(gEntries, [this](const TWindowEntry& entry) { return entry.Window == this; });
    FHandle = nullptr;
    HandleDestroyed();
}

void TWindow::DestroyBound(HWND window) {
    TWindow* const bound = Find(window);
    if (bound == nullptr) return;
    bound->Unbind();
    DestroyWindow(window);
}

void TWindow::ReportCurrentFailure() const noexcept {
    try {
        throw;
    } catch (const std::exception& failure) {
        FCallbacks.ReportFailure(failure);
    } catch (...) {
        FCallbacks.ReportFailure(EUnknownFailure());
    }
}

TWindowClass TWindow::RegisterWindowClass(const char* name, HICON bigIcon, HICON smallIcon) {
    // Icons of the class, not set on each window: the window system takes
    // them as the window is made, instead of redrawing them once per icon set.
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = StaticWndProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.hIcon = bigIcon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    if (RegisterClassExA(&windowClass)) return TWindowClass(name);
    if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastWin32Error("RegisterClassExA");
    return {};
}

TWindowHandle TWindow::CreateWindowHandle(const TCreateParams& params) {
    const HINSTANCE instance = ProgramInstance();
    TWindowHandle window(Win32Check(
        CreateWindowExA(params.ExStyle, params.ClassName, params.Caption, params.Style, params.X,
                        params.Y, params.Width, params.Height, params.Owner, nullptr, instance, this),
        "CreateWindowExA"));
    // Window creation may load code that changes the control word.
    FCallbacks.ResetFloatingPoint();
    return window;
}

LRESULT TWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT CALLBACK TWindow::StaticWndProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        try {
            gEntries.push_back({window, self});
        } catch (...) {
            return FALSE;  // the window is not made
        }
        self->FHandle = window;
    }
    TWindow* const self = Find(window);
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    LRESULT result = 0;
    self->ReportingFailures([&] { result = self->WndProc(message, wParam, lParam); });
    if (message == WM_NCDESTROY) self->Unbind();
    return result;
}

}  // namespace quantilo::toolkit
