// The base of every window the program makes from a class of its own: it
// binds the object to its window at WM_NCCREATE, before any other message
// reaches it, and runs one procedure that no failure can escape.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>

#include "toolkit/HandleOwners.h"

namespace quantilo::toolkit {

// What the window layer hands back to whoever runs the windows.
struct TWindowCallbacks {
    // Shows a failure that no handler caught; it must not fail itself.
    std::function<void(const std::exception& failure)> ReportFailure;
    // Puts the program's floating-point settings back after code that may
    // change them, such as the creation of a window.
    std::function<void()> ResetFloatingPoint;
};

class TWindow {
public:
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Null until the window is created and again once it is destroyed.
    HWND Handle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != nullptr; }

    // The one way from a window handle to an object: the object of a window
    // of the program's own classes, from its creation to its WM_NCDESTROY;
    // null for any other window.
    static TWindow* Find(HWND window);

    // Destroys a window that is still bound, unbinding it first, so that no
    // message of its destruction reaches an object on its way out. A window
    // already destroyed some other way is left alone.
    static void DestroyBound(HWND window);
    // A window of a TWindow, made whole or not at all.
    using TWindowHandle = THandleOwner<HWND, DestroyBound>;

protected:
    explicit TWindow(TWindowCallbacks callbacks) : FCallbacks(std::move(callbacks)) {}
    // The window's owner, a member of the derived class, has gone already.
    virtual ~TWindow() = default;

    // Registers a class of windows handled by TWindow, showing `bigIcon` and
    // `smallIcon`, which must outlive the registration. A class of that name
    // registered already is its first registration's, and kept by it.
    [[nodiscard]] static TWindowClass RegisterWindowClass(const char* name, HICON bigIcon, HICON smallIcon);

    struct TCreateParams {
        const char* ClassName;
        const char* Caption;
        DWORD Style;
        DWORD ExStyle;
        int X, Y, Width, Height;
        HWND Owner;
    };
    // Creates the window of a registered class, bound to this object, raising
    // a failure that names the call that failed.
    [[nodiscard]] TWindowHandle CreateWindowHandle(const TCreateParams& params);

    // Every message to the window, once bound; a plain switch of handlers.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcA(FHandle, message, wParam, lParam);
    }
    // The window is gone, or going without a message more to this object:
    // what lived in it, its child windows, goes with it.
    virtual void HandleDestroyed() noexcept {}

    // Runs `step`; a failure it raises is reported, and the caller goes on.
    template <class TStep>
    void ReportingFailures(TStep&& step) const noexcept {
        try {
            step();
        } catch (...) {
            ReportCurrentFailure();
        }
    }
    // Inside a catch block: reports the failure being handled.
    void ReportCurrentFailure() const noexcept;
    const TWindowCallbacks& Callbacks() const { return FCallbacks; }

private:
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) noexcept;
    // Takes the window out of the lookup.
    void Unbind() noexcept;

    const TWindowCallbacks FCallbacks;
    HWND FHandle = nullptr;
};

using TWindowHandle = TWindow::TWindowHandle;

}  // namespace quantilo::toolkit
