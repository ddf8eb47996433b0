// The base of every window the program makes from a class of its own: it
// binds the object to its window at WM_NCCREATE, before any other message,
// and runs one procedure that no failure can escape.
#pragma once

#include <windows.h>

namespace quantilo::toolkit {

class TWindow {
public:
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Null until the window is created and again once it is destroyed.
    HWND Handle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != nullptr; }

protected:
    TWindow() = default;
    // A window still alive here is unbound first: the derived object that
    // handled its messages is already gone.
    virtual ~TWindow();

    struct TCreateParams {
        const char* ClassName;
        const char* Caption;
        DWORD Style;
        DWORD ExStyle;
        int X, Y, Width, Height;
        HWND Owner;
    };
    // Registers the class on first use and creates the window, raising a
    // failure that names the call that failed.
    void CreateWindowHandle(const TCreateParams& params);
    void DestroyWindowHandle();
    // Destroys a window still alive without letting it reach this object,
    // for destructors, which run after the derived parts are gone.
    void AbandonWindowHandle() noexcept;

    // Every message to the window, once bound; a plain switch of handlers.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcA(FHandle, message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) noexcept;
    HWND FHandle = nullptr;
};

// Hands the failure being handled to the application's ReportFailure. For
// catch blocks at the outermost level of a callback.
void ReportCurrentFailure() noexcept;

}  // namespace quantilo::toolkit
