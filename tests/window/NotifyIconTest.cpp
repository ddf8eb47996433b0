// The main window's notification-area icon clicked for real, from inside
// the process, where every message the notification area sends about it
// can be seen: at the version that lets the keyboard reach the icon, a
// click still shows or hides the window exactly once.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/ProgramShell.h"
#include "tests/window/Driver.h"
#include "ui/MainFormUnit.h"

namespace quantilo {
namespace {

using toolkit::TApplication;

// The icon's messages to the main window, in the order they came.
std::vector<LPARAM> gIconEvents;
WNDPROC gFormProcedure = nullptr;

LRESULT CALLBACK RecordIconEvents(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TRAYICON) gIconEvents.push_back(lParam);
    return CallWindowProcA(gFormProcedure, window, message, wParam, lParam);
}

class NotifyIcon : public ::testing::Test {
protected:
    void SetUp() override {
        FApplication = StartShell();
        FApplication->CreateForm(MainForm);
        MainForm->SetVisible(true);
        gIconEvents.clear();
        gFormProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            MainForm->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordIconEvents)));
    }
    void TearDown() override {
        SetWindowLongPtrA(MainForm->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFormProcedure));
        FApplication->Terminate();
    }

    std::unique_ptr<TApplication> FApplication;
};

long Count(LPARAM event) { return std::count(gIconEvents.begin(), gIconEvents.end(), event); }

// At that version Wine's notification area, as Windows', follows each left
// click with NIN_SELECT: once it has come, the click has been handled whole.
// Two clicks land further apart than a double click reaches.
TEST_F(NotifyIcon, ARealClickTogglesTheWindowOnce) {
    const POINT icon = driver::NotificationIconPoint();
    const int apart = GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 2;
    for (int click = 1; click <= 2; ++click) {
        driver::XClick({icon.x + (click == 1 ? -apart : apart), icon.y});
        ASSERT_TRUE(driver::PumpUntil([&] { return Count(NIN_SELECT) == click; }))
            << "click " << click << ": no NIN_SELECT, the icon is not at version " << NOTIFYICON_VERSION;
        EXPECT_EQ(Count(WM_LBUTTONDOWN), click);
        const bool shown = click == 2;
        EXPECT_EQ(MainForm->Visible(), shown) << "click " << click;
        EXPECT_EQ(IsWindowVisible(MainForm->Handle()) != FALSE, shown) << "click " << click;
    }
}

}  // namespace
}  // namespace quantilo
