// What the end-to-end drivers share: polling with deadlines, input through
// the Windows input path with each step confirmed, and the program's
// windows found from outside.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

namespace driver {

// Every deadline below is multiplied by QUANTILO_WAIT_SCALE (a positive
// number, 1 when unset), so that a slow environment, such as the program
// under emulation, waits longer without everyone waiting longer.
double WaitScale();
std::chrono::milliseconds Scaled(std::chrono::milliseconds timeout);
DWORD ScaledMilliseconds(DWORD milliseconds);

constexpr auto kTimeout = std::chrono::seconds(10);

// Polls until the condition holds or the (scaled) timeout passes.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = kTimeout);
// The same for a test whose windows are its own: this thread's messages are
// handled while it waits.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kTimeout);

void SendKey(WORD vk, bool up);
// A key with the modifiers held down around it.
void SendKeyStroke(WORD vk, bool shift = false, bool control = false, bool alt = false);

// Moves the pointer through SendInput and waits until it has settled there:
// the system reports it at the point also after the desktop's thread has
// caught up with the display's motion events, which under Wine's virtual
// desktop can otherwise carry it back to where an earlier move left it.
bool MovePointer(POINT point);

// A left click on `window` at a point of the screen through SendInput, each
// step confirmed: the pointer settled, the press taken by the window (it
// captures the mouse), the release seen (it lets go). False, with the
// button released, when the press went elsewhere.
bool ClickWindow(HWND window, POINT point);

// A left click at a point of the screen made by the X server itself
// (xdotool), as a user's click arrives, returning once the system reports
// the pointer there. Wine's virtual desktop fills the X screen from its top
// left, so the two share coordinates.
void XClick(POINT point);

std::string WindowText(HWND window);
void SetClipboardText(const std::string& text);

// Texts beyond the ANSI code page: a window's text as UTF-16, the clipboard
// as CF_UNICODETEXT, and a character typed as a keyboard's Unicode input
// (VK_PACKET, which the system turns into WM_CHAR).
std::wstring WindowTextW(HWND window);
void SetClipboardUnicodeText(const std::wstring& text);
void SendUnicodeChar(wchar_t c);

// The top-level window of a process that `matches`, or null.
HWND FindProcessWindow(DWORD processId, const std::function<bool(HWND window)>& matches);
// The top-level window of a class that belongs to a process, or null.
HWND FindProcessWindow(DWORD processId, const char* className);

// A message box of the thread with this caption once it is shown, or null.
// Wine sets a box's caption before its text and buttons, and shows it only
// once they are in place.
HWND ShownMessageBox(DWORD threadId, const char* caption);
// A message box's message, which the box holds in a static control of its
// own identifier (0xFFFF); its caption is the box's WindowText.
std::string MessageBoxText(HWND box);

// The thread's focus and mouse capture, seen from outside.
GUITHREADINFO ThreadInput(HWND window);

// Whether the thread of a window is in a menu (the system menu included).
bool InMenuMode(HWND window);
// Alt+Space, which opens a window's system menu, then the key of an item.
void ChooseFromSystemMenu(HWND window, WORD itemKey);

// The task bar's button for a window, or null. Wine's task bar brings its
// buttons up to date only when a window is created, destroyed or activated,
// not when one is shown or hidden, so the lookup first makes it do so,
// unless `bringUpToDate` is false: the button as the user sees it.
HWND TaskbarButton(HWND window, bool bringUpToDate = true);
// Where a left click lands on the first icon of the notification area.
POINT NotificationIconPoint();
// A point of a window's frame where the window system finds `hitTest`.
bool FindFramePoint(HWND window, LRESULT hitTest, POINT& point);

// Whether the program's notification-area icon exists: a change of nothing
// succeeds only for an icon there is.
bool TrayIconExists(HWND window, UINT id);

}  // namespace driver
