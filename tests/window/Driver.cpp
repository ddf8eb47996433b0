/*
 * Drives windows from the test's side: it makes keyboard and mouse input with SendInput, waits on
 * conditions, and reads texts, message boxes, task bar buttons, tray icons and title-bar points.
 * Every timeout passes through Scaled, so the one variable QUANTILO_WAIT_SCALE lengthens all waits
 * on a slow machine. Pointer moves and clicks are confirmed by reading the cursor position and the
 * target thread's mouse capture. They also wait on the desktop window's thread, so that a late
 * motion event cannot overtake later input. Window lookups walk the top-level windows, filtered by
 * process and by a predicate.
 */
#include "tests/window/Driver.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

namespace driver {

// The factor is read once, on the first call, and kept in a local static. A missing, unparsable
// (strtod gives 0), zero or negative value falls back to 1.0. With 2.5, for example, a 5000 ms
// timeout becomes 12500 ms.
double WaitScale() {
    static const double scale = [] {
        const char* text = std::getenv("QUANTILO_WAIT_SCALE");
        const double value = text ? std::strtod(text, nullptr) : 1.0;
        return value > 0 ? value : 1.0;
    }();
    return scale;
}

// The product is truncated toward zero: 3 ms at a scale of 1.5 gives 4.5, which becomes 4 ms.
std::chrono::milliseconds Scaled(std::chrono::milliseconds timeout) {
    return std::chrono::milliseconds(static_cast<long long>(timeout.count() * WaitScale()));
}

DWORD ScaledMilliseconds(DWORD milliseconds) {
    return static_cast<DWORD>(Scaled(std::chrono::milliseconds(milliseconds)).count());
}

// Polls every 5 ms. Once the deadline has passed, it tests the condition one last time, so a
// condition that came true during the final sleep still counts. The condition may run many times.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + Scaled(timeout);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Before each test it dispatches every message queued for the calling thread. Without this, a
// condition that depends on this thread's own windows could never change while the wait runs.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return WaitFor([&] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return condition();
    }, timeout);
}

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    // The scan code is filled in as well as the virtual key, so a receiver that reads either one
    // sees a matching pair.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// Modifiers go down in the order shift, control, alt and come up in reverse, so the key is pressed
// and released while all of them are held.
void SendKeyStroke(WORD vk, bool shift, bool control, bool alt) {
    if (shift) SendKey(VK_SHIFT, false);
    if (control) SendKey(VK_CONTROL, false);
    if (alt) SendKey(VK_MENU, false);
    SendKey(vk, false);
    SendKey(vk, true);
    if (alt) SendKey(VK_MENU, true);
    if (control) SendKey(VK_CONTROL, true);
    if (shift) SendKey(VK_SHIFT, true);
}

namespace {

void SendMouse(DWORD flags, POINT point = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute coordinates are scaled to the 0..65536 range across the primary screen, plus one.
    // For example, x = 100 on a 1024-pixel screen gives 6400 + 1 = 6401. Without the absolute flag
    // dx and dy stay 0, so a button acts where the pointer already is.
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        input.mi.dx = MulDiv(point.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
        input.mi.dy = MulDiv(point.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
    }
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

bool PointerAt(POINT point) {
    POINT now{};
    return GetCursorPos(&now) && now.x == point.x && now.y == point.y;
}

// The virtual desktop's window belongs to the thread that turns the
// display's motion events into pointer moves: once it has answered a
// message, it has handled every motion event the display sent it before.
bool DesktopCaughtUp() {
    DWORD_PTR result = 0;
    // A timeout or a hung desktop thread makes this false.
    return SendMessageTimeoutA(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL,
                               ScaledMilliseconds(5000), &result) != 0;
}

// At the point, and still there once the desktop's thread has caught up.
bool PointerSettledAt(POINT point) {
    // The last check catches a late motion event that moved the pointer away again after the first
    // check had passed.
    return WaitFor([&] { return PointerAt(point); }) && DesktopCaughtUp() && PointerAt(point);
}

// Capture belongs to the window's thread, so this returns whichever window of that thread holds
// it, or null.
HWND Capture(HWND window) { return ThreadInput(window).hwndCapture; }

}  // namespace

// A late motion event can carry the pointer back once: the move is made
// again from there.
bool MovePointer(POINT point) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, point);
        if (PointerSettledAt(point)) return true;
    }
    return false;
}

// The press counts only if this window itself takes the capture. The button-up is sent even when
// the press was not confirmed, so the button is never left down.
bool ClickWindow(HWND window, POINT point) {
    if (!MovePointer(point)) return false;
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    const bool pressedHere = WaitFor([&] { return Capture(window) != nullptr; }) &&
                             Capture(window) == window;
    SendMouse(MOUSEEVENTF_LEFTUP);
    const bool released = WaitFor([&] { return Capture(window) == nullptr; });
    return pressedHere && released;
}

// Runs an outside command-line clicker and waits at most a scaled 10 s for it. A failed launch
// returns silently, and nothing reports whether the click landed.
void XClick(POINT point) {
    char command[128];
    std::snprintf(command, sizeof command, "Z:\\usr\\bin\\xdotool mousemove %ld %ld click 1",
                  point.x, point.y);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return;
    WaitForSingleObject(process.hProcess, ScaledMilliseconds(10000));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Its motion reaches the system on the desktop's thread: seen there, it
    // can no longer overtake a later move of the drivers.
    PointerSettledAt(point);
}

std::string WindowText(HWND window) {
    // The buffer is shared by every call, but the returned string is a copy. If the message times
    // out, length stays 0 and the result is empty.
    static char buffer[65536];
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, ScaledMilliseconds(5000), &length);
    return std::string(buffer, length);
}

void SetClipboardText(const std::string& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // The text is copied together with its terminating null. Once SetClipboardData succeeds, the
    // clipboard owns the memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

std::wstring WindowTextW(HWND window) {
    static wchar_t buffer[65536];
    DWORD_PTR length = 0;
    // std::size counts characters, not bytes, which is what WM_GETTEXT expects.
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, ScaledMilliseconds(5000), &length);
    return std::wstring(buffer, length);
}

void SetClipboardUnicodeText(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // The size is in bytes and includes the terminating null.
    const std::size_t size = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text.c_str(), size);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

void SendUnicodeChar(wchar_t c) {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE, wScan carries the character itself. Down and up go in a single
        // SendInput call, so no other input is inserted between them.
        input.ki.wScan = c;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

namespace {

struct TWindowSearch {
    DWORD ProcessId;
    // The reference stays valid because the search lives only while FindProcessWindow's
    // EnumWindows runs.
    const std::function<bool(HWND window)>& Matches;
    HWND Found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<TWindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Returning FALSE stops the enumeration, so Found is the first match EnumWindows yields.
    if (owner != search.ProcessId || !search.Matches(window)) return TRUE;
    search.Found = window;
    return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const std::function<bool(HWND window)>& matches) {
    TWindowSearch search{processId, matches, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND FindProcessWindow(DWORD processId, const char* className) {
    return FindProcessWindow(processId, [className](HWND window) {
        // A class name that does not fit in 64 characters is truncated and never matches.
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        return std::strcmp(name, className) == 0;
    });
}

HWND ShownMessageBox(DWORD threadId, const char* caption) {
    // Only the first top-level window with this class and caption is checked. If that one is
    // hidden or belongs to another thread, the result is null even when another box would match.
    HWND box = FindWindowA("#32770", caption);
    return box && IsWindowVisible(box) && GetWindowThreadProcessId(box, nullptr) == threadId ? box : nullptr;
}

std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

GUITHREADINFO ThreadInput(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info;
}

bool InMenuMode(HWND window) { return (ThreadInput(window).flags & GUI_INMENUMODE) != 0; }

void ChooseFromSystemMenu(HWND window, WORD itemKey) {
    // Alt+Space opens the system menu. The wait's result is ignored, and the item is then chosen
    // by its key.
    SendKeyStroke(VK_SPACE, false, false, true);
    WaitFor([&] { return InMenuMode(window); });
    SendKeyStroke(itemKey);
}

// The task bar keeps one button per top-level window, the window's handle
// as its identifier; only those of windows that have a button are shown.
HWND TaskbarButton(HWND window, bool bringUpToDate) {
    if (bringUpToDate)
        DestroyWindow(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    for (HWND button = FindWindowExA(taskbar, nullptr, "Button", nullptr); button;
         button = FindWindowExA(taskbar, button, "Button", nullptr))
        if (GetWindowLongPtrA(button, GWLP_ID) == reinterpret_cast<LONG_PTR>(window) &&
            IsWindowVisible(button))
            return button;
    return nullptr;
}

// The notification area lays its icons out from the task bar's right end,
// each a small icon with a two-pixel border.
POINT NotificationIconPoint() {
    // The point is the middle of the rightmost icon's slot. For example, a 16-pixel small icon
    // gives a 20-pixel slot, so x is 10 pixels left of the bar's right end.
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    RECT bar;
    GetWindowRect(taskbar, &bar);
    const int iconWidth = GetSystemMetrics(SM_CXSMICON) + 4;
    return {bar.right - iconWidth / 2, (bar.top + bar.bottom) / 2};
}

// The middle of the part of the title bar where the window system finds `hitTest`.
bool FindFramePoint(HWND window, LRESULT hitTest, POINT& point) {
    RECT frame;
    GetWindowRect(window, &frame);
    // The rectangle starts inverted, so the first hit sets all four sides, and no hits leave left
    // above right. The scan covers the caption height plus 8 pixels on a 2-pixel grid, and the
    // result is the middle of the hits' bounding box.
    RECT found{frame.right, frame.bottom, frame.left, frame.top};
    const int captionBottom = frame.top + GetSystemMetrics(SM_CYCAPTION) + 8;
    for (int y = frame.top; y < captionBottom; y += 2)
        for (int x = frame.left; x < frame.right; x += 2) {
            DWORD_PTR result = 0;
            SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, ScaledMilliseconds(5000),
                                &result);
            if (static_cast<LRESULT>(result) != hitTest) continue;
            found = {std::min(found.left, LONG(x)), std::min(found.top, LONG(y)),
                     std::max(found.right, LONG(x)), std::max(found.bottom, LONG(y))};
        }
    if (found.left > found.right) return false;
    point = {(found.left + found.right) / 2, (found.top + found.bottom) / 2};
    return true;
}

bool TrayIconExists(HWND window, UINT id) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    // NIM_MODIFY with no flags changes nothing, but it fails when no icon with this window and id
    // exists.
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

}  // namespace driver
