// The numbers by which the main window is known outside its own code: its
// controls' identifiers and its notification-area icon's identifier and
// message. The window's tests find the controls and drive the icon by them.
#pragma once

#include <windows.h>

#include "engine/Units.h"

namespace quantilo {

// Control identifiers, from 1: the captions, then the boxes, then the marks,
// each in the units' order.
constexpr int CaptionId(TSourceUnit unit) { return 1 + RowOf(unit); }
constexpr int BoxId(TSourceUnit unit) { return 1 + kUnitCount + RowOf(unit); }
constexpr int MarkId(TSourceUnit unit) { return 1 + 2 * kUnitCount + RowOf(unit); }

enum : int {
    idLabel1 = CaptionId(suBytes), idLabel2 = CaptionId(suKiB), idLabel3 = CaptionId(suMiB), idLabel4 = CaptionId(suGiB),
    idBytesEdit = BoxId(suBytes), idKEdit = BoxId(suKiB), idMEdit = BoxId(suMiB), idGEdit = BoxId(suGiB),
    idErrorImage1 = MarkId(suBytes), idErrorImage2 = MarkId(suKiB), idErrorImage3 = MarkId(suMiB), idErrorImage4 = MarkId(suGiB),
};

// The notification-area icon: its identifier and the message it sends.
constexpr UINT TRAY_ICON_ID = 100;
constexpr UINT WM_TRAYICON = WM_USER + 1;

}  // namespace quantilo
