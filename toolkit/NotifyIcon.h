// A window's icon in the notification area of the task bar: added when
// made, removed when destroyed, added again on a new task bar, and the
// shell's messages about it read as its owner's events.
#pragma once

#include <windows.h>

#include <shellapi.h>


namespace quantilo::toolkit {

// The icon is registered with the record's version-2 form, which every
// Windows from 2000 on takes. In the 32-bit program that form is 488 bytes,
// the size the shell knows it by; the x86_64 build's, with 8-byte handles,
// is larger and is no fixed figure to hold it to.
#if defined(__i386__)
static_assert(NOTIFYICONDATAA_V2_SIZE == 488);
#endif

// What a message from the notification area means for the icon's owner.
enum TNotifyIconEvent {
    neNone,
    // The left button pressed on the icon.
    nePress,
    // Enter or Space on the icon, reached from the keyboard; Windows sends
    // it twice for one Enter.
    neKeySelect,
};

class TNotifyIcon {
public:
    // The icon `id` of `window`, which gets `callbackMessage` about it and
    // the system's `taskbarCreated` broadcast.
    TNotifyIcon(HWND window, UINT id, UINT callbackMessage, HICON icon, const char* tip, UINT taskbarCreated)
        : FTaskbarCreated(taskbarCreated) {
        FData.cbSize = NOTIFYICONDATAA_V2_SIZE;
        FData.hWnd = window;
        FData.uID = id;
        FData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        FData.uCallbackMessage = callbackMessage;
        FData.hIcon = icon;
        lstrcpynA(FData.szTip, tip, sizeof FData.szTip);
        // Read by NIM_SETVERSION alone: NIM_ADD reads the field as a
        // balloon's time-out, which the icon, without NIF_INFO, has none of.
        FData.uVersion = NOTIFYICON_VERSION;
        Add();
    }
    // An icon the shell never took, or dropped with its task bar, is not
    // there to remove: nothing is left behind either way.
    ~TNotifyIcon() { Shell_NotifyIconA(NIM_DELETE, &FData); }
    TNotifyIcon(const TNotifyIcon&) = delete;
    TNotifyIcon& operator=(const TNotifyIcon&) = delete;

    // Every message to the window: a new task bar starts without icons and
    // gets this one again; the icon's own message comes back as the event
    // it is, any other as neNone.
    TNotifyIconEvent HandleMessage(UINT message, LPARAM lParam) {
        if (message == FTaskbarCreated) Add();
        if (message != FData.uCallbackMessage) return neNone;
        if (lParam == WM_LBUTTONDOWN) return nePress;
        return lParam == NIN_KEYSELECT ? neKeySelect : neNone;
    }

private:
    // A shell that refuses the icon (no task bar yet, say) leaves the
    // program running without it, as on a system without a notification
    // area; the next task bar's broadcast tries again. Without the version
    // the keyboard cannot reach the icon (Windows then sends right-button
    // messages, which change nothing), and the mouse reaches it as before.
    // Version 3, not 4: it brings NIN_KEYSELECT and keeps lParam the mouse
    // message, as HandleMessage reads it; version 4 puts the event and the
    // icon's identifier together in lParam and needs Windows Vista.
    void Add() {
        if (Shell_NotifyIconA(NIM_ADD, &FData)) Shell_NotifyIconA(NIM_SETVERSION, &FData);
    }

    // The same record identifies the icon to the end.
    NOTIFYICONDATAA FData{};
    const UINT FTaskbarCreated;
};

}  // namespace quantilo::toolkit
