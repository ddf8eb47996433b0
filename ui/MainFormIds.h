// The numbers by which the main window is known outside its own code: its
// controls' identifiers and its notification-area icon's identifier and
// message. The window's tests find the controls and drive the icon by them.
#pragma once

#include <windows.h>

namespace quantilo {

// Control identifiers: the fields' order in the class, from 1.
enum : int {
    idLabel1 = 1, idLabel2, idLabel3, idLabel4,
    idBytesEdit, idKEdit, idMEdit, idGEdit,
    idErrorImage1, idErrorImage2, idErrorImage3, idErrorImage4,
};

// The notification-area icon: its identifier and the message it sends.
constexpr UINT TRAY_ICON_ID = 100;
constexpr UINT WM_TRAYICON = WM_USER + 1;

}  // namespace quantilo
