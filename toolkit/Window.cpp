#include "toolkit/Window.h"

#include <exception>

#include "toolkit/Application.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// A failure of no known kind: it has no message of its own.
class EUnknownFailure final : public std::exception {
public:
    const char* what() const noexcept override { return "Unknown failure"; }
};

}  // namespace

void ReportCurrentFailure() noexcept {
    try {
        throw;
    } catch (const std::exception& failure) {
        if (Application) Application->ReportFailure(failure);
    } catch (...) {
        if (Application) Application->ReportFailure(EUnknownFailure());
    }
}

TWindow::~TWindow() { AbandonWindowHandle(); }

void TWindow::AbandonWindowHandle() noexcept {
    if (FHandle == nullptr) return;
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
    FHandle = nullptr;
}

void TWindow::CreateWindowHandle(const TCreateParams& params) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExA(instance, params.ClassName, &windowClass)) {
        windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = StaticWndProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = params.ClassName;
        Win32Check(RegisterClassExA(&windowClass), "RegisterClassExA");
    }
    Win32Check(CreateWindowExA(params.ExStyle, params.ClassName, params.Caption, params.Style,
                               params.X, params.Y, params.Width, params.Height, params.Owner,
                               nullptr, instance, this),
               "CreateWindowExA");
    // Window creation may load code that changes the control word.
    if (Application) Application->ResetFloatingPoint();
}

void TWindow::DestroyWindowHandle() {
    if (FHandle) Win32Check(DestroyWindow(FHandle), "DestroyWindow");
}

LRESULT TWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT CALLBACK TWindow::StaticWndProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->FHandle = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = self->WndProc(message, wParam, lParam);
    } catch (...) {
        ReportCurrentFailure();
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->FHandle = nullptr;
    }
    return result;
}

}  // namespace quantilo::toolkit
