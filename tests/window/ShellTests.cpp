// Starts the real Quantilo.exe as a launcher would and follows it from
// start to end: the first showing, the task-bar button, the program title,
// closing, the end of a session, and the removal of its icon.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/RunningCopy.h"
#include "resources/ProgramNames.h"
#include "tests/window/Driver.h"
#include "ui/MainFormIds.h"

using namespace driver;
using namespace quantilo;

namespace {

constexpr DWORD kStillRunning = STILL_ACTIVE;

std::string ProgramPath() {
    const char* path = std::getenv("QUANTILO_EXE");
    return path ? path : "Quantilo.exe";
}

// The file the programs' traces of Shell_NotifyIconA go to.
std::string RelayLogPath() {
    const char* path = std::getenv("QUANTILO_RELAY_LOG");
    return path ? path : "";
}

// Whether the trace holds a call of Shell_NotifyIconA with `command` made
// by the thread `threadId`.
bool TracedNotifyIcon(DWORD threadId, DWORD command) {
    std::ifstream log(RelayLogPath());
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "%04lx:Call shell32.Shell_NotifyIconA(%08lx,",
                  threadId, command);
    std::string line;
    while (std::getline(log, line))
        if (line.find(prefix) != std::string::npos) return true;
    return false;
}

// The commands of the thread's calls of Shell_NotifyIconA, in order.
std::vector<DWORD> TracedNotifyIconCommands(DWORD threadId) {
    std::ifstream log(RelayLogPath());
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "%04lx:Call shell32.Shell_NotifyIconA(", threadId);
    std::vector<DWORD> commands;
    std::string line;
    while (std::getline(log, line))
        if (const std::size_t at = line.find(prefix); at != std::string::npos)
            commands.push_back(std::strtoul(line.c_str() + at + std::strlen(prefix), nullptr, 16));
    return commands;
}

// Starts a command with the program's calls of Shell_NotifyIconA traced
// (the prefix limits the relay trace to that function).
bool StartTraced(std::string commandLine, const STARTUPINFOA& startup, PROCESS_INFORMATION& process) {
    STARTUPINFOA info = startup;
    SetEnvironmentVariableA("WINEDEBUG", "+relay");
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &info, &process);
    SetEnvironmentVariableA("WINEDEBUG", "-all");
    return started != FALSE;
}

// A Quantilo.exe started by the test, with its two windows, ended by the
// test if it is still running at the end.
class TProgram {
public:
    // `showCommand` < 0: the launcher sets none.
    explicit TProgram(int showCommand = -1, const std::string& path = ProgramPath()) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (showCommand >= 0) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = static_cast<WORD>(showCommand);
        }
        const bool started = StartTraced("\"" + path + "\"", startup, FProcess);
        if (!started) {
            ADD_FAILURE() << "cannot start " << path;
            return;
        }
        FindWindows();
    }

    // Follows a program some other launcher started.
    explicit TProgram(HWND main) {
        DWORD processId = 0;
        FProcess.dwThreadId = GetWindowThreadProcessId(main, &processId);
        FProcess.dwProcessId = processId;
        FProcess.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
        FindWindows();
    }

    ~TProgram() {
        if (FProcess.hProcess == nullptr) return;
        if (ExitCode() == kStillRunning) {
            TerminateProcess(FProcess.hProcess, 99);
            WaitForSingleObject(FProcess.hProcess, ScaledMilliseconds(10000));
        }
        CloseHandle(FProcess.hProcess);
        if (FProcess.hThread) CloseHandle(FProcess.hThread);
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    HWND Main() const { return FMain; }
    HWND App() const { return FApp; }
    DWORD ThreadId() const { return FProcess.dwThreadId; }
    // A program that answers nothing, as a hung one.
    void Suspend() const { SuspendThread(FProcess.hThread); }
    void Resume() const { ResumeThread(FProcess.hThread); }

    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(FProcess.hProcess, &code);
        return code;
    }
    bool Ended() const { return WaitForSingleObject(FProcess.hProcess, ScaledMilliseconds(15000)) == WAIT_OBJECT_0; }

private:
    // Both windows exist before the first showing.
    void FindWindows() {
        WaitFor([&] {
            FMain = FindProcessWindow(FProcess.dwProcessId, kMainFormClassName);
            FApp = FindProcessWindow(FProcess.dwProcessId, toolkit::TApplication::kClassName);
            return FMain && FApp;
        }, std::chrono::seconds(60));
        ASSERT_TRUE(FMain && FApp) << "the program's windows did not appear";
    }

    PROCESS_INFORMATION FProcess{};
    HWND FMain = nullptr;
    HWND FApp = nullptr;
};

bool ShownNormally(const TProgram& program) {
    return IsWindowVisible(program.Main()) && !IsIconic(program.Main()) && !IsZoomed(program.Main());
}

// Closing, and the program's own removal of its icon on the way out.
void ExpectCleanEnd(const TProgram& program) {
    ASSERT_TRUE(program.Ended()) << "the program did not end";
    EXPECT_EQ(program.ExitCode(), 0u);
    EXPECT_FALSE(IsWindow(program.Main()));
    EXPECT_TRUE(TracedNotifyIcon(program.ThreadId(), NIM_ADD)) << "no icon was added";
    EXPECT_TRUE(TracedNotifyIcon(program.ThreadId(), NIM_DELETE)) << "the icon was not removed";
}

void Close(const TProgram& program) {
    PostMessageA(program.Main(), WM_CLOSE, 0, 0);
    ExpectCleanEnd(program);
}

HWND FindBox(const TProgram& program, const char* caption) {
    HWND box = nullptr;
    WaitFor([&] {
        return (box = ShownMessageBox(program.ThreadId(), caption)) != nullptr;
    });
    return box;
}

// Maximised as every maximised window is: inside the work area, the task
// bar and the notification area left free.
bool MaximisedInTheWorkArea(const TProgram& program) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame;
    GetWindowRect(program.Main(), &frame);
    RECT both;
    IntersectRect(&both, &frame, &work);
    return IsWindowVisible(program.Main()) && IsZoomed(program.Main()) && EqualRect(&both, &frame);
}

// Shows the window again after hiding it, as the icon does.
void HideAndShow(const TProgram& program) {
    PostMessageA(program.Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(program.Main()); }));
    PostMessageA(program.Main(), WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.Main()); }));
}

// Every add of the icon, at the start and for a new task bar, is followed by
// the version at which the keyboard reaches it; the icon goes at the end.
TEST(Shell, EachAddOfTheIconIsFollowedByItsVersion) {
    TProgram program;
    ASSERT_TRUE(WaitFor([&] { return ShownNormally(program) && TrayIconExists(program.Main(), TRAY_ICON_ID); }));
    // As a new task bar starts: without the program's icon.
    NOTIFYICONDATAA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = program.Main();
    icon.uID = TRAY_ICON_ID;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon));
    PostMessageA(program.Main(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_TRUE(WaitFor([&] { return TrayIconExists(program.Main(), TRAY_ICON_ID); }));
    Close(program);
    EXPECT_EQ(TracedNotifyIconCommands(program.ThreadId()),
              (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION, NIM_ADD, NIM_SETVERSION, NIM_DELETE}));
}

// A fresh start: four empty boxes, no mark, the focus in Bytes.
TEST(Shell, AStartShowsEmptyBoxesWithTheFocusInBytes) {
    TProgram program;
    ASSERT_TRUE(WaitFor([&] { return ShownNormally(program) && GetForegroundWindow() == program.Main(); }));
    EXPECT_TRUE(WaitFor([&] {
        return ThreadInput(program.Main()).hwndFocus == GetDlgItem(program.Main(), idBytesEdit);
    }));
    for (int id = idBytesEdit; id <= idGEdit; ++id)
        EXPECT_EQ(WindowText(GetDlgItem(program.Main(), id)), "") << "control " << id;
    for (int id = idErrorImage1; id <= idErrorImage4; ++id)
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(program.Main(), id))) << "control " << id;
    Close(program);
}

TEST(Shell, TheShowCommandDecidesTheFirstShowing) {
    {
        TProgram program(SW_SHOWMAXIMIZED);
        EXPECT_TRUE(WaitFor([&] { return MaximisedInTheWorkArea(program); }));
        EXPECT_TRUE(WaitFor([&] { return TaskbarButton(program.App()) != nullptr; }));
        Close(program);
    }
    // Minimised to the task-bar button: no window, the icon already there.
    {
        TProgram program(SW_SHOWMINNOACTIVE);
        EXPECT_TRUE(WaitFor([&] { return IsIconic(program.App()) && TaskbarButton(program.App()); }));
        EXPECT_FALSE(IsWindowVisible(program.Main()));
        EXPECT_TRUE(TrayIconExists(program.Main(), TRAY_ICON_ID));
        Close(program);
    }
    // Everything else shows the window normally, in front, and its button
    // with it: the task bar shows it without being brought up to date.
    for (int showCommand : {-1, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWDEFAULT, SW_HIDE}) {
        TProgram program(showCommand);
        EXPECT_TRUE(WaitFor([&] { return ShownNormally(program) && GetForegroundWindow() == program.Main(); }))
            << "show command " << showCommand;
        EXPECT_TRUE(WaitFor([&] { return TaskbarButton(program.App(), false) != nullptr; }))
            << "show command " << showCommand;
        EXPECT_FALSE(IsIconic(program.App()));
        Close(program);
    }
}

// Either way back from a minimised start shows the window normally, in
// front, with the application window restored.
TEST(Shell, AMinimisedStartIsRestoredByItsTaskbarButtonOrItsIcon) {
    for (bool byIcon : {false, true}) {
        TProgram program(SW_SHOWMINNOACTIVE);
        HWND button = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (button = TaskbarButton(program.App())) != nullptr; }));
        if (byIcon) {
            PostMessageA(program.Main(), WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONDOWN);
        } else {
            RECT place;
            GetWindowRect(button, &place);
            XClick({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
        }
        const char* const way = byIcon ? "by the icon" : "by the task-bar button";
        EXPECT_TRUE(WaitFor([&] { return ShownNormally(program) && GetForegroundWindow() == program.Main(); }))
            << way;
        EXPECT_TRUE(WaitFor([&] { return !IsIconic(program.App()) && TaskbarButton(program.App()); })) << way;
        Close(program);
    }
}

// The start command's /min and /max reach the program as its show command.
// Wine's start passes SW_SHOWMINIMIZED for /min, which shows normally.
TEST(Shell, TheStartCommandsMinAndMax) {
    for (const char* option : {"/min", "/max"}) {
        std::set<HWND> before;
        for (HWND w = FindWindowExA(nullptr, nullptr, kMainFormClassName, nullptr); w;
             w = FindWindowExA(nullptr, w, kMainFormClassName, nullptr))
            before.insert(w);
        std::string commandLine = std::string("start.exe ") + option + " \"" + ProgramPath() + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION start{};
        ASSERT_TRUE(StartTraced(commandLine, startup, start));
        CloseHandle(start.hThread);
        CloseHandle(start.hProcess);
        HWND main = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (HWND w = FindWindowExA(nullptr, nullptr, kMainFormClassName, nullptr); w;
                 w = FindWindowExA(nullptr, w, kMainFormClassName, nullptr))
                if (!before.count(w)) main = w;
            return main != nullptr;
        }, std::chrono::seconds(60)));
        TProgram program(main);
        if (std::string(option) == "/min") {
            EXPECT_TRUE(WaitFor([&] { return ShownNormally(program); }));
            EXPECT_FALSE(IsIconic(program.App()));
        } else {
            EXPECT_TRUE(WaitFor([&] { return MaximisedInTheWorkArea(program); }));
        }
        Close(program);
    }
}

// Showing again brings the window back in the state the user left it in:
// maximised stays maximised, restored stays restored.
TEST(Shell, AfterAMaximisedStartTheWindowStateFollowsTheUser) {
    TProgram program(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(WaitFor([&] { return MaximisedInTheWorkArea(program) && GetForegroundWindow() == program.Main(); }));
    HideAndShow(program);
    EXPECT_TRUE(WaitFor([&] { return MaximisedInTheWorkArea(program); }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == program.Main(); }));
    // Restored once its frame is back to its own size, not only its state.
    RECT maximised;
    GetWindowRect(program.Main(), &maximised);
    ChooseFromSystemMenu(program.Main(), 'R');
    const auto restoredAsPlaced = [&] {
        RECT frame;
        GetWindowRect(program.Main(), &frame);
        return ShownNormally(program) && frame.right - frame.left < maximised.right - maximised.left;
    };
    ASSERT_TRUE(WaitFor(restoredAsPlaced)) << "Restore did not restore";
    RECT restored;
    GetWindowRect(program.Main(), &restored);
    HideAndShow(program);
    EXPECT_TRUE(WaitFor([&] {
        RECT frame;
        GetWindowRect(program.Main(), &frame);
        return ShownNormally(program) && EqualRect(&frame, &restored);
    })) << "not shown again as restored";
    Close(program);
}

TEST(Shell, TheTitleComesFromTheProgramFileName) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string copy = std::string(folder) + "UNITCALC.EXE";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), copy.c_str(), FALSE));
    TProgram program(-1, copy);
    EXPECT_EQ(WindowText(program.App()), "Unitcalc");
    EXPECT_EQ(WindowText(program.Main()), "Quantilo");
    EXPECT_TRUE(WaitFor([&] { return TaskbarButton(program.App()) != nullptr; }));

    // A failure box carries the title too; the program goes on after it.
    ASSERT_TRUE(WaitFor([&] { return ShownNormally(program); }));
    SetClipboardText("1e4930");
    PostMessageA(GetDlgItem(program.Main(), idKEdit), WM_PASTE, 0, 0);
    HWND box = FindBox(program, "Unitcalc");
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    Close(program);
    DeleteFileA(copy.c_str());
}

// The close button, Alt+F4 and the system menu's Close end the program.
TEST(Shell, ClosingTheWindowEndsTheProgram) {
    const struct {
        const char* Way;
        void (*Close)(HWND main);
    } ways[] = {
        {"close button", [](HWND main) {
             POINT button;
             ASSERT_TRUE(FindFramePoint(main, HTCLOSE, button));
             XClick(button);
         }},
        {"Alt+F4", [](HWND) { SendKeyStroke(VK_F4, false, false, true); }},
        {"system menu", [](HWND main) {
             ChooseFromSystemMenu(main, 'C');
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        TProgram program;
        ASSERT_TRUE(WaitFor([&] { return ShownNormally(program) && GetForegroundWindow() == program.Main(); }));
        way.Close(program.Main());
        ExpectCleanEnd(program);
    }
}

// The program agrees to end the session and ends inside WM_ENDSESSION, so
// the message never comes back; its icon is removed on the way.
TEST(Shell, TheEndOfASessionEndsTheProgramAtOnce) {
    for (bool shown : {true, false}) {
        TProgram program;
        ASSERT_TRUE(WaitFor([&] { return ShownNormally(program); }));
        if (!shown) {
            PostMessageA(program.Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(program.Main()); }));
        }
        DWORD_PTR agreed = 0;
        ASSERT_TRUE(SendMessageTimeoutA(program.App(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, ScaledMilliseconds(5000), &agreed));
        EXPECT_EQ(agreed, static_cast<DWORD_PTR>(TRUE));
        // Not the end: the session goes on.
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeoutA(program.App(), WM_ENDSESSION, FALSE, 0, SMTO_NORMAL, ScaledMilliseconds(5000), &result));
        EXPECT_EQ(program.ExitCode(), kStillRunning);

        SetLastError(0);
        const LRESULT handled =
            SendMessageTimeoutA(program.App(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, ScaledMilliseconds(5000), &result);
        EXPECT_EQ(handled, 0) << "WM_ENDSESSION came back: the program did not end inside it";
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
        ExpectCleanEnd(program);
    }
}

// An installer's Restart Manager closes a running copy whose files it must
// replace: it asks every top-level window of the process with
// ENDSESSION_CLOSEAPP, then ends the session for them in turn. The program
// ends as at sign-out, also hidden (as a start at sign-in leaves it), and
// its file is free to be replaced.
TEST(Shell, AnInstallersRequestToCloseEndsTheProgramAsTheEndOfASession) {
    TProgram program(SW_SHOWMINNOACTIVE);
    // Started: its icon added and given its version (a message sent while
    // the icon is being added is handled inside that call).
    ASSERT_TRUE(WaitFor([&] { return TracedNotifyIcon(program.ThreadId(), NIM_SETVERSION); }));
    ASSERT_FALSE(IsWindowVisible(program.Main()));
    for (HWND window : {program.Main(), program.App()}) {
        DWORD_PTR agreed = 0;
        ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_NORMAL,
                                        ScaledMilliseconds(5000), &agreed));
        EXPECT_EQ(agreed, static_cast<DWORD_PTR>(TRUE));
    }
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(program.Main(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_NORMAL,
                                    ScaledMilliseconds(5000), &result));
    SetLastError(0);
    const LRESULT handled = SendMessageTimeoutA(program.App(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP,
                                                SMTO_NORMAL, ScaledMilliseconds(5000), &result);
    EXPECT_EQ(handled, 0) << "WM_ENDSESSION came back: the program did not end inside it";
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    ExpectCleanEnd(program);
    const HANDLE file = CreateFileA(ProgramPath().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "the program's file is still in use: " << GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// The end of a session while a failure box is up, inside the main window's
// procedure: the program still ends at once, with code 0, its icon removed.
TEST(Shell, TheEndOfASessionUnderAFailureBoxStillEndsTheProgram) {
    TProgram program;
    ASSERT_TRUE(WaitFor([&] { return ShownNormally(program); }));
    SetClipboardText("1e4930");
    PostMessageA(GetDlgItem(program.Main(), idKEdit), WM_PASTE, 0, 0);
    ASSERT_NE(FindBox(program, "Quantilo"), nullptr);
    SetLastError(0);
    DWORD_PTR result = 0;
    const LRESULT handled =
        SendMessageTimeoutA(program.App(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, ScaledMilliseconds(5000), &result);
    EXPECT_EQ(handled, 0) << "WM_ENDSESSION came back: the program did not end inside it";
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    ExpectCleanEnd(program);
}

}  // namespace

namespace {

int MainWindowCount() {
    int count = 0;
    for (HWND w = FindWindowExA(nullptr, nullptr, kMainFormClassName, nullptr); w;
         w = FindWindowExA(nullptr, w, kMainFormClassName, nullptr))
        ++count;
    return count;
}

// A copy of the program under another file name, removed at the end.
class TRenamedCopy {
public:
    TRenamedCopy() {
        char folder[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        FPath = std::string(folder) + "UNITCALC.EXE";
        EXPECT_TRUE(CopyFileA(ProgramPath().c_str(), FPath.c_str(), FALSE));
    }
    ~TRenamedCopy() { DeleteFileA(FPath.c_str()); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// A second start hands over to the running copy and ends at once, with
// exit code 0 and no icon of its own.
void ExpectHandedOver(const std::string& path) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION second{};
    ASSERT_TRUE(StartTraced("\"" + path + "\"", startup, second));
    const bool ended = WaitForSingleObject(second.hProcess, ScaledMilliseconds(15000)) == WAIT_OBJECT_0;
    DWORD code = kStillRunning;
    GetExitCodeProcess(second.hProcess, &code);
    if (!ended) {
        TerminateProcess(second.hProcess, 99);
        WaitForSingleObject(second.hProcess, ScaledMilliseconds(10000));
    }
    EXPECT_TRUE(ended) << "the second copy went on running";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(TracedNotifyIcon(second.dwThreadId, NIM_ADD)) << "the second copy added an icon";
    CloseHandle(second.hThread);
    CloseHandle(second.hProcess);
}

// A window of the test's own that takes the foreground from the program.
class TCoveringWindow {
public:
    TCoveringWindow()
        : FWindow(CreateWindowExA(0, "STATIC", "cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                  300, nullptr, nullptr, nullptr, nullptr)) {
        SetForegroundWindow(FWindow);
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == FWindow; }));
    }
    ~TCoveringWindow() { DestroyWindow(FWindow); }

private:
    HWND FWindow;
};

// Wherever the running copy's window was, a second start brings it back
// shown and in front, the focus in its box, as a press on its icon does.
TEST(Shell, ASecondStartShowsTheRunningCopyAndEnds) {
    const struct {
        const char* Way;
        int ShowCommand;
        void (*Leave)(const TProgram& first);
        bool Renamed;
    } ways[] = {
        {"shown behind another window", -1, [](const TProgram&) {}, false},
        {"hidden by minimising", -1,
         [](const TProgram& first) {
             PostMessageA(first.Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
             ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(first.Main()); }));
         },
         true},
        {"minimised to its task-bar button", -1,
         [](const TProgram& first) {
             PostMessageA(first.App(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
             ASSERT_TRUE(WaitFor([&] { return IsIconic(first.App()) && !IsWindowVisible(first.Main()); }));
         },
         false},
        {"started minimised", SW_SHOWMINNOACTIVE, [](const TProgram&) {}, true},
    };
    const TRenamedCopy renamed;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        TProgram first(way.ShowCommand);
        if (way.ShowCommand < 0) {
            ASSERT_TRUE(WaitFor([&] { return ShownNormally(first) && GetForegroundWindow() == first.Main(); }));
        } else {
            ASSERT_TRUE(WaitFor([&] { return IsIconic(first.App()); }));
        }
        way.Leave(first);
        {
            const TCoveringWindow cover;
            ExpectHandedOver(way.Renamed ? renamed.Path() : ProgramPath());
            EXPECT_TRUE(WaitFor([&] { return ShownNormally(first) && GetForegroundWindow() == first.Main(); }));
            EXPECT_TRUE(WaitFor([&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof info;
                GetGUIThreadInfo(first.ThreadId(), &info);
                return info.hwndFocus != nullptr && GetParent(info.hwndFocus) == first.Main();
            })) << "the focus is not in a box";
            EXPECT_FALSE(IsIconic(first.App()));
            EXPECT_TRUE(WaitFor([&] { return TaskbarButton(first.App()) != nullptr; }));
            EXPECT_EQ(MainWindowCount(), 1);
        }
        Close(first);
    }
}

// A copy that holds the name but cannot answer, hung or not ours at all,
// costs a short wait: then the program starts on its own.
TEST(Shell, ACopyThatCannotReachTheRunningOneStartsOnItsOwn) {
    {
        SCOPED_TRACE("a hung copy");
        TProgram first;
        ASSERT_TRUE(WaitFor([&] { return ShownNormally(first); }));
        first.Suspend();
        TProgram second;
        EXPECT_TRUE(WaitFor([&] { return ShownNormally(second); }));
        first.Resume();
        Close(second);
        Close(first);
    }
    {
        SCOPED_TRACE("a program of the same user holding the name");
        const HANDLE squatter = CreateMutexA(nullptr, TRUE, quantilo::RunningCopyObjectName().c_str());
        ASSERT_NE(squatter, nullptr);
        TProgram program;
        EXPECT_TRUE(WaitFor([&] { return ShownNormally(program); }));
        Close(program);
        CloseHandle(squatter);
    }
}

// The user's overrides of the two separators under HKCU\Control Panel\International,
// as the regional settings write them, put back as they were at the end.
class TSeparatorOverrides {
public:
    TSeparatorOverrides() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &FKey, nullptr);
        for (int i = 0; i < 2; ++i) {
            wchar_t value[16] = {};
            DWORD size = sizeof value - sizeof(wchar_t);
            FHad[i] = RegQueryValueExW(FKey, kNames[i], nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
            FOld[i] = value;
        }
    }
    ~TSeparatorOverrides() {
        for (int i = 0; i < 2; ++i) {
            if (FHad[i])
                Set(kNames[i], FOld[i]);
            else
                RegDeleteValueW(FKey, kNames[i]);
        }
        RegCloseKey(FKey);
    }
    TSeparatorOverrides(const TSeparatorOverrides&) = delete;
    TSeparatorOverrides& operator=(const TSeparatorOverrides&) = delete;

    void SetThousands(const std::wstring& value) { Set(kNames[0], value); }
    void SetDecimal(const std::wstring& value) { Set(kNames[1], value); }

private:
    static constexpr const wchar_t* kNames[2] = {L"sThousand", L"sDecimal"};
    void Set(const wchar_t* name, const std::wstring& value) {
        EXPECT_EQ(RegSetValueExW(FKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    HKEY FKey = nullptr;
    bool FHad[2] = {};
    std::wstring FOld[2];
};

// Separators the ANSI code page (Windows-1252 here) lacks, set before a copy
// starts: a space of any width is written as the code page's no-break
// space, which also reads as the decimal separator, and never as "?"; any
// other character takes its default.
TEST(Shell, SeparatorsTheCodePageLacksAreNeverAQuestionMark) {
    ASSERT_EQ(GetACP(), 1252u);
    const struct {
        const wchar_t* Thousands;
        const wchar_t* Decimal;
        int Typed;
        const wchar_t* Text;
        int Read;
        const wchar_t* Expected;
    } cases[] = {
        {L"\u202F", L".", idBytesEdit, L"1048576", idKEdit, L"1\u00A0" L"024.00"},  // narrow no-break space
        {L"\u2009", L".", idBytesEdit, L"1048576", idKEdit, L"1\u00A0" L"024.00"},  // thin space
        {L"\u202F", L"\u066B", idBytesEdit, L"1048576", idKEdit, L"1\u00A0" L"024.00"},
        {L".", L"\u2009", idKEdit, L"1\u00A0" L"5", idBytesEdit, L"1.536"},
        {L"\u066C", L".", idBytesEdit, L"1048576", idKEdit, L"1,024.00"},  // Arabic thousands separator
        {L"\u066C", L",", idBytesEdit, L"1048576", idKEdit, L"1024,00"},
    };
    TSeparatorOverrides overrides;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c.Thousands[0]) << " "
                                        << static_cast<unsigned>(c.Decimal[0]));
        overrides.SetThousands(c.Thousands);
        overrides.SetDecimal(c.Decimal);
        TProgram program;
        ASSERT_TRUE(WaitFor([&] { return ShownNormally(program); }));
        SendMessageW(GetDlgItem(program.Main(), c.Typed), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(c.Text));
        HWND read = GetDlgItem(program.Main(), c.Read);
        EXPECT_TRUE(WaitFor([&] { return WindowTextW(read) == c.Expected; }, std::chrono::seconds(5)))
            << WindowText(read);
        Close(program);
    }
}

}  // namespace
