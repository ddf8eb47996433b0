// Windows 10's functions for windows of their own resolution, where there are.
#include "toolkit/Resolution.h"

#include "toolkit/LibraryFunction.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

// The function of user32 by that name, or null on a system without it (or
// where user32 cannot be found, which leaves the older functions to serve).
template <class TFunction>
TFunction* User32Function(const char* name) {
    return LibraryFunction<TFunction>(GetModuleHandleA("user32"), name);
}

}  // namespace

int WindowDpi(HWND window, int systemDpi) {
    using TGetDpiForWindow = UINT WINAPI(HWND);
    const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
    const int dpi = getDpiForWindow ? static_cast<int>(getDpiForWindow(window)) : 0;
    return dpi > 0 ? dpi : systemDpi;
}

RECT FrameAround(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    using TAdjustWindowRectExForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjust = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, client.cx, client.cy};
    const BOOL adjusted = adjust ? adjust(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi))
                                 : AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    Win32Check(adjusted, adjust ? "AdjustWindowRectExForDpi" : "AdjustWindowRectEx");
    return frame;
}

}  // namespace quantilo::toolkit
