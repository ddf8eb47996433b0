// install_probe LINK shown|hidden: opens the shortcut LINK as Explorer does
// (ShellExecute, which applies the shortcut's show command), finds the
// program it started and checks how it came up: its window shown, or no
// window and its icon in the notification area. Then closes it, which must
// end it with exit code 0. Prints what it found; exits 0 when all held.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "resources/ProgramNames.h"
#include "tests/window/Driver.h"
#include "ui/MainFormIds.h"

namespace {

int Fail(const char* what) {
    std::printf("install_probe: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "shown") != 0 && std::strcmp(argv[2], "hidden") != 0))
        return Fail("usage: install_probe LINK shown|hidden");
    const bool shown = std::strcmp(argv[2], "shown") == 0;
    if (reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", argv[1], nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        return Fail("ShellExecuteA failed");
    HWND main = nullptr;
    if (!driver::WaitFor([&] { return (main = FindWindowA(quantilo::kMainFormClassName, nullptr)) != nullptr; }))
        return Fail("no main window came up");
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr) return Fail("OpenProcess failed");
    // Idle in its message loop: the first showing is done.
    WaitForInputIdle(process, driver::ScaledMilliseconds(10000));
    const bool icon = driver::WaitFor([&] { return driver::TrayIconExists(main, quantilo::TRAY_ICON_ID); });
    const bool visible = shown ? driver::WaitFor([&] { return IsWindowVisible(main) != FALSE; })
                               : IsWindowVisible(main) != FALSE;
    std::printf("install_probe: window %s, icon %s\n", visible ? "shown" : "hidden", icon ? "present" : "absent");
    PostMessageA(main, WM_CLOSE, 0, 0);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process, driver::ScaledMilliseconds(10000)) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process, &code))
        return Fail("the program did not end when closed");
    CloseHandle(process);
    if (code != 0) return Fail("the program ended with an exit code other than 0");
    return icon && visible == shown ? 0 : 1;
}
