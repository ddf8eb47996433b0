// The least program with Quantilo's window, the yardstick of bench/gui: the
// same client size, captions, edit boxes, hidden marks and notification-area
// icon, converting each change with strtold, three snprintf and three
// SetWindowTextA. Laid out for 96 dots per inch only.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The boxes' identifiers are Quantilo's: Bytes 5, KiB 6, MiB 7, GiB 8.
constexpr int kFirstEditId = 5;
// The notification icon's callback; lParam carries the mouse message.
constexpr UINT kTrayMessage = WM_USER + 1;
// No thick frame and no maximize box, so the window keeps its fixed size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HWND gWindow;
HWND gEdits[4];
bool gUpdating;  // our own writes raise EN_CHANGE too
NOTIFYICONDATAA gTrayIcon;

// The identifier travels in the menu argument, as child windows take it; the font is set without a
// redraw.
HWND Child(const char* className, const char* text, DWORD style, DWORD exStyle, int id, int left,
           int top, int width, int height, HFONT font) {
    HWND child = CreateWindowExA(exStyle, className, text, WS_CHILD | style, left, top, width,
                                 height, gWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

void CreateControls() {
    // A negative height picks fonts by character height, here 11 pixels.
    HFONT captionFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HFONT editFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Verdana");
    // One 16 × 16 icon is shared by all four marks.
    HICON mark = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), "ERRORIMAGE", IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    static const char* const kCaptions[] = {"Bytes", "KiB", "MiB", "GiB"};
    for (int row = 0; row < 4; ++row) {
        // Rows start 27 pixels apart: tops 8, 35, 62 and 89; the last edit ends at 110, inside the
        // 119-pixel client area.
        const int top = 8 + 27 * row;
        Child("STATIC", kCaptions[row], WS_VISIBLE | SS_RIGHT, 0, row + 1, 0, top + 3, 35, 13, captionFont);
        gEdits[row] = Child("EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                            kFirstEditId + row, 41, top, 160, 21, editFont);
        // A limit of 0 raises the edit's text limit to its largest.
        SendMessageA(gEdits[row], EM_SETLIMITTEXT, 0, 0);
        // No WS_VISIBLE: the marks stay hidden; their identifiers are 9 to 12.
        HWND image = Child("STATIC", "", SS_ICON, 0, kFirstEditId + 4 + row, 207, top + 2, 16, 16, captionFont);
        SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(mark), 0);
    }
}

// Reads the changed box and writes the other three; an unreadable text
// changes nothing.
void Convert(int source) {
    // Length plus one leaves room for the terminator GetWindowTextA writes.
    const int length = GetWindowTextLengthA(gEdits[source]);
    char* text = static_cast<char*>(std::malloc(length + 1));
    GetWindowTextA(gEdits[source], text, length + 1);
    char* end;
    long double bytes = std::strtold(text, &end);
    // The whole text must be a number: empty text (end == text) and "12abc" are both refused.
    const bool read = end != text && *end == '\0';
    std::free(text);
    if (!read) return;
    // The box index is the power of 1024: "3" in MiB (box 2) gives 3 × 1024² = 3145728 bytes.
    for (int i = 0; i < source; ++i) bytes *= 1024;

    // SetWindowTextA raises EN_CHANGE on each box; the flag makes WindowProc ignore those.
    gUpdating = true;
    long double value = bytes;
    // value is divided by 1024 at each box, so box k gets bytes / 1024^k.
    for (int box = 0; box < 4; ++box, value /= 1024) {
        if (box == source) continue;
        static char out[5000];  // %.2Lf of the largest extended value
        // Bytes are shown as whole numbers, the other units with two decimals.
        std::snprintf(out, sizeof out, box == 0 ? "%.0Lf" : "%.2Lf", value);
        SetWindowTextA(gEdits[box], out);
    }
    gUpdating = false;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Edit identifiers 5 to 8 map to rows 0 to 3.
        if (HIWORD(wParam) == EN_CHANGE && !gUpdating) Convert(LOWORD(wParam) - kFirstEditId);
        return 0;
    case WM_ACTIVATE:
        // Each activation puts the focus on the Bytes box.
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(gEdits[0]);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are the system's own, so they are masked off; minimizing
        // hides the window, leaving only the icon.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(window, SW_HIDE);
            return 0;
        }
        break;
    case kTrayMessage:
        // A left click on the icon toggles the window between shown and hidden.
        if (lParam == WM_LBUTTONDOWN) ShowWindow(window, IsWindowVisible(window) ? SW_HIDE : SW_SHOW);
        return 0;
    case WM_DESTROY:
        // The icon has to be removed before the window goes, or it stays in the notification area.
        Shell_NotifyIconA(NIM_DELETE, &gTrayIcon);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HICON icon = LoadIconA(instance, "MAINICON");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // System colour brushes are given as the colour index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "QuantiloFloor";
    RegisterClassA(&windowClass);

    // The client size is turned into the outer frame for this style and extended style.
    RECT frame{0, 0, 233, 119};
    // WS_EX_CONTROLPARENT lets dialog navigation reach the child edits.
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_CONTROLPARENT);
    gWindow = CreateWindowExA(WS_EX_CONTROLPARENT, "QuantiloFloor", "Floor", kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                              nullptr, nullptr, instance, nullptr);
    CreateControls();

    gTrayIcon.cbSize = sizeof gTrayIcon;
    gTrayIcon.hWnd = gWindow;
    // The window and uID 100 identify the icon; NIM_DELETE uses the same record.
    gTrayIcon.uID = 100;
    gTrayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    gTrayIcon.uCallbackMessage = kTrayMessage;
    gTrayIcon.hIcon = icon;
    lstrcpyA(gTrayIcon.szTip, "Floor");
    Shell_NotifyIconA(NIM_ADD, &gTrayIcon);

    ShowWindow(gWindow, show);
    MSG message;
    // The loop ends on WM_QUIT (0) and on failure (-1).
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move between the WS_TABSTOP edits; messages handled there are not
        // dispatched again.
        if (IsDialogMessageA(gWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
