// The resolution a window is shown at, and the frame it needs there: by the
// functions of Windows 10, looked up at run time so that the program still
// starts on Windows 7, where every window has the system's resolution.
#pragma once

#include <windows.h>

namespace quantilo::toolkit {

// The dots per inch of the screen the window is on, or else `systemDpi`.
int WindowDpi(HWND window, int systemDpi);

// The window rectangle around a client area at `dpi`, from the origin.
RECT FrameAround(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace quantilo::toolkit
