// install_probe LINK shown|hidden: starts the shortcut LINK as Explorer
// does (its target, in its folder, with its show command), finds the
// program it started and checks how it came up: its window shown, or no
// window and its icon in the notification area. Then closes it, which must
// end it with exit code 0. Prints what it found; exits 0 when all held.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "resources/ProgramNames.h"
#include "tests/window/Driver.h"
#include "ui/MainFormIds.h"

namespace {

int Fail(const char* what) {
    std::printf("install_probe: %s\n", what);
    return 1;
}

// The show command of a shell link: a 32-bit field at 0x3C of its header.
int ShowCommandOf(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    unsigned char header[0x4C];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!read || header[0] != 0x4C) return -1;
    return header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 | header[0x3F] << 24;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "shown") != 0 && std::strcmp(argv[2], "hidden") != 0))
        return Fail("usage: install_probe LINK shown|hidden");
    const bool shown = std::strcmp(argv[2], "shown") == 0;
    // As Explorer starts a shortcut: its target, folder and show command.
    // Wine's ShellExecute of a .lnk passes its own show command instead, and
    // its IShellLink answers 1 for any: the show command is read from the
    // file's header, where Windows keeps it.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail("CoInitializeEx failed");
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, MAX_PATH)) return Fail("MultiByteToWideChar failed");
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
        FAILED(file->Load(wide, STGM_READ)))
        return Fail("cannot load the shortcut");
    char target[MAX_PATH], folder[MAX_PATH];
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) || FAILED(link->GetWorkingDirectory(folder, MAX_PATH)))
        return Fail("cannot read the shortcut");
    const int showCommand = ShowCommandOf(argv[1]);
    if (showCommand < 0) return Fail("cannot read the shortcut's header");
    file->Release();
    link->Release();
    std::printf("install_probe: %s, show command %d\n", target, showCommand);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION started{};
    std::string command = std::string("\"") + target + "\"";
    if (!CreateProcessA(target, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder[0] ? folder : nullptr,
                        &startup, &started))
        return Fail("CreateProcessA failed");
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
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
