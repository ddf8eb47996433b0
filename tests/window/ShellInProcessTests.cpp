// The real shell, window layer and main window in this process, for what
// another process cannot see: the regional settings a broadcast reloads,
// start-ups that fail, and the end of a session under a failure box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ProgramShell.h"
#include "resources/ProgramNames.h"
#include "toolkit/Win32Error.h"
#include "ui/MainFormUnit.h"
#include "tests/window/Driver.h"

namespace quantilo {
namespace {

using toolkit::TApplication;
using toolkit::TForm;

// The user's two separators, put back at the end.
class TRegionalSeparators {
public:
    TRegionalSeparators() {
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FDecimal, sizeof FDecimal);
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, FThousands, sizeof FThousands);
    }
    ~TRegionalSeparators() { Set(FDecimal, FThousands); }
    static void Set(const char* decimal, const char* thousands) {
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal);
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands);
    }

private:
    char FDecimal[8] = {};
    char FThousands[8] = {};
};

class ShellInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        FApplication = StartShell();
        FApplication->CreateForm(MainForm);
        TRegionalSeparators::Set(".", ",");
        SendMessageA(FApplication->Handle(), WM_WININICHANGE, 0, 0);
    }
    void TearDown() override { FApplication->Terminate(); }

    std::unique_ptr<TApplication> FApplication;
    TRegionalSeparators FSaved;
};

TEST_F(ShellInProcess, BroadcastsAtTheApplicationWindowReloadTheSeparators) {
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    for (UINT broadcast : {static_cast<UINT>(WM_WININICHANGE), taskbarCreated}) {
        TRegionalSeparators::Set(".", ",");
        SendMessageA(FApplication->Handle(), WM_WININICHANGE, 0, 0);
        MainForm->KEdit.SetText("1.5");
        ASSERT_EQ(MainForm->BytesEdit.Text(), "1,536");

        TRegionalSeparators::Set(",", ".");
        // The main window gets the same broadcasts and leaves them alone.
        SendMessageA(MainForm->Handle(), broadcast, 0, 0);
        MainForm->KEdit.SetText("2.5");
        EXPECT_EQ(MainForm->BytesEdit.Text(), "2,560") << broadcast;

        SendMessageA(FApplication->Handle(), broadcast, 0, reinterpret_cast<LPARAM>("intl"));
        EXPECT_EQ(MainForm->BytesEdit.Text(), "2,560") << "a broadcast changed a shown text";
        MainForm->KEdit.SetText("1,5");
        EXPECT_EQ(MainForm->BytesEdit.Text(), "1.536") << broadcast;
        EXPECT_EQ(MainForm->MEdit.Text(), "0,00") << broadcast;
    }
}

// A separator the ANSI code page lacks, changed while the program runs.
TEST_F(ShellInProcess, ABroadcastReloadsANarrowSpaceAsTheNoBreakSpace) {
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L"\u202F"));
    SendMessageA(FApplication->Handle(), WM_WININICHANGE, 0, 0);
    MainForm->BytesEdit.SetText("1048576");
    EXPECT_EQ(MainForm->KEdit.Text(), "1\xA0" "024.00");
}

constexpr toolkit::TFormDesign kProbeDesign{.ClassName = "TProbeForm", .Caption = "Probe",
                                           .ClientWidth = 100, .ClientHeight = 50,
                                           .Font = {"Tahoma", 11}, .DesignTextHeight = 13};

// A main form that writes, in its OnDestroy, whether its window still exists.
class TRecordingForm : public TForm {
public:
    static inline std::string DestroyedMarker;
    explicit TRecordingForm(TApplication& owner) : TForm(owner, kProbeDesign) {
        OnDestroy = [](TForm& sender) { WriteMarker(DestroyedMarker, IsWindow(sender.Handle())); };
    }
    static void WriteMarker(const std::string& path, int value) {
        if (std::FILE* file = std::fopen(path.c_str(), "w")) {
            std::fprintf(file, "%d\n", value);
            std::fclose(file);
        }
    }
};

// A form whose window cannot be made whole: its control's picture is missing.
class TFailingForm : public TForm {
public:
    explicit TFailingForm(TApplication& owner)
        : TForm(owner, {.ClassName = "TFailingForm", .Caption = "Failing", .ClientWidth = 100,
                        .ClientHeight = 50, .Font = {"Tahoma", 11}, .DesignTextHeight = 13}) {
        Add<toolkit::TImage>(1, toolkit::TBounds{8, 8, 16, 16}, "NOSUCHPICTURE", true, "Probe");
    }
};

// A main form whose OnCreate asks for the window, as the main window's does,
// and one of whose controls cannot be made: its picture is missing.
class TControlFailingForm : public TForm {
public:
    explicit TControlFailingForm(TApplication& owner) : TForm(owner, kProbeDesign) {
        Add<toolkit::TImage>(1, toolkit::TBounds{8, 8, 16, 16}, "NOSUCHPICTURE", true, "Probe");
        OnCreate = [](TForm& sender) { sender.HandleNeeded(); };
    }
};

// The main window, which writes in its destructor that it was destroyed.
class TRecordedMainForm : public TMainForm {
public:
    static inline std::string DestroyedMarker;
    explicit TRecordedMainForm(TApplication& owner) : TMainForm(owner) {}
    ~TRecordedMainForm() override { TRecordingForm::WriteMarker(DestroyedMarker, 1); }
};

TEST(StartupFailureText, NamesTheKindTheModuleTheAddressAndTheMessage) {
    const toolkit::EWin32Error failure("LoadImageA", 1813, reinterpret_cast<void*>(0x401000));
    const std::string text = StartupFailureText(failure, "Quantilo.exe");
    const std::string start = "Exception EWin32Error in module Quantilo.exe at ";
    const std::string end = ".\r\nLoadImageA failed with error 1813.\r\n";
    ASSERT_EQ(text.rfind(start, 0), 0u) << text;
    ASSERT_GT(text.size(), start.size() + end.size()) << text;
    ASSERT_EQ(text.substr(text.size() - end.size()), end) << text;
    const std::string address = text.substr(start.size(), text.size() - start.size() - end.size());
    EXPECT_EQ(std::strtoull(address.c_str(), nullptr, 16), 0x401000u) << address;
    // A message that ends in "." gets no second one; a "%" is text, not format.
    const std::runtime_error stopped("100% done.");
    EXPECT_NE(StartupFailureText(stopped, "x.exe").find("error in module x.exe"), std::string::npos);
    EXPECT_NE(StartupFailureText(stopped, "x.exe").find("\r\n100% done.\r\n"), std::string::npos);
}

TEST(FailureKindName, TheClassNameWithoutNamespaces) {
    EXPECT_EQ(FailureKindName(typeid(std::bad_alloc)), "bad_alloc");
    EXPECT_EQ(FailureKindName(typeid(toolkit::EWin32Error)), "EWin32Error");
    EXPECT_EQ(FailureKindName(typeid(TFailingForm)), "TFailingForm");
}

std::string SelfPath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::string TempFile(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string path = std::string(folder) + name;
    DeleteFileA(path.c_str());
    return path;
}

// This program started again with OPTION=VALUE, to run the shell in a
// process of its own; ended by the test if it is still running at the end.
class TChild {
public:
    TChild(const char* option, const std::string& value) {
        std::string commandLine = "\"" + SelfPath() + "\" " + option + "=" + value;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        FStarted = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &FProcess) != FALSE;
    }
    ~TChild() {
        if (!FStarted) return;
        if (WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(FProcess.hProcess, 99);
            WaitForSingleObject(FProcess.hProcess, driver::ScaledMilliseconds(10000));
        }
        CloseHandle(FProcess.hThread);
        CloseHandle(FProcess.hProcess);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return FStarted; }
    DWORD ProcessId() const { return FProcess.dwProcessId; }
    // A message box of the child with this caption, once it is up.
    HWND WaitForBox(const char* caption) const {
        HWND box = nullptr;
        driver::WaitFor([&] {
            return (box = driver::ShownMessageBox(FProcess.dwThreadId, caption)) != nullptr;
        }, std::chrono::seconds(30));
        return box;
    }
    HWND WaitForWindow(const char* className) const {
        HWND window = nullptr;
        driver::WaitFor([&] {
            window = driver::FindProcessWindow(FProcess.dwProcessId, className);
            return window && IsWindowVisible(window);
        }, std::chrono::seconds(30));
        return window;
    }
    // The exit code once the child has ended, or STILL_ACTIVE.
    DWORD ExitCode() const {
        WaitForSingleObject(FProcess.hProcess, driver::ScaledMilliseconds(15000));
        DWORD code = 0;
        GetExitCodeProcess(FProcess.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION FProcess{};
    bool FStarted = false;
};

std::string BoxText(HWND box) {
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // a message box's text
    return text;
}

bool ReadMarker(const std::string& path, int& value) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return false;
    const bool read = std::fscanf(file, "%d", &value) == 1;
    std::fclose(file);
    return read;
}

// The main form is made, then a second form whose window cannot be made.
TEST(StartupFailure, ShowsTheApplicationErrorBoxAndEndsWithCode1) {
    const std::string marker = TempFile("quantilo-destroyed.txt");
    TChild child("--startup-failure", marker);
    ASSERT_TRUE(child.Started());
    const HWND box = child.WaitForBox("Application Error");
    ASSERT_NE(box, nullptr);
    const std::string shown = BoxText(box);
    EXPECT_EQ(shown.rfind("Exception EWin32Error in module shell_in_process_tests.exe at ", 0), 0u) << shown;
    EXPECT_NE(shown.find(".\r\nLoadImageA failed with error "), std::string::npos) << shown;
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    // The main form was destroyed before the box, its OnDestroy run while its window lived.
    int windowAlive = 0;
    ASSERT_TRUE(ReadMarker(marker, windowAlive)) << "OnDestroy did not run";
    EXPECT_EQ(windowAlive, 1);

    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(child.ExitCode(), 1u);
    DeleteFileA(marker.c_str());
}

// Creation is all or nothing: a control that cannot be made inside OnCreate
// is a failed start-up, not a failure reported on the way to a window
// without it.
TEST(StartupFailure, AControlThatCannotBeMadeFailsTheStartUp) {
    TChild child("--control-failure", "1");
    ASSERT_TRUE(child.Started());
    const HWND box = child.WaitForBox("Application Error");
    ASSERT_NE(box, nullptr) << "no start-up failure";
    const std::string shown = BoxText(box);
    EXPECT_NE(shown.find(".\r\nLoadImageA failed with error "), std::string::npos) << shown;
    EXPECT_EQ(driver::FindProcessWindow(child.ProcessId(), "TProbeForm"), nullptr) << "a window without its control";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(child.ExitCode(), 1u);
}

// The end of a session while a failure box is up inside the main window's
// procedure: the program ends with code 0 from inside the box, and the main
// form object, whose procedure is on the stack, is never destroyed.
TEST(EndOfSession, UnderAFailureBoxEndsWithoutDestroyingTheFormUnderIt) {
    const std::string marker = TempFile("quantilo-main-destroyed.txt");
    TChild child("--end-session-under-box", marker);
    ASSERT_TRUE(child.Started());
    const HWND main = child.WaitForWindow(kMainFormClassName);
    ASSERT_NE(main, nullptr);
    driver::SetClipboardText("1e4930");
    PostMessageA(GetDlgItem(main, 6), WM_PASTE, 0, 0);  // the KiB box
    ASSERT_NE(child.WaitForBox("Shell_in_process_tests"), nullptr);
    const HWND app = GetWindow(main, GW_OWNER);
    DWORD_PTR result = 0;
    const LRESULT handled = SendMessageTimeoutA(app, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, driver::ScaledMilliseconds(5000), &result);
    EXPECT_EQ(handled, 0) << "WM_ENDSESSION came back: the program did not end inside it";
    EXPECT_EQ(child.ExitCode(), 0u);
    int destroyed = 0;
    EXPECT_FALSE(ReadMarker(marker, destroyed)) << "the main form was destroyed under its own procedure";
    DeleteFileA(marker.c_str());
}

}  // namespace
}  // namespace quantilo

// The shell with the forms an option names, as a program of its own.
int RunChild(const char* argument) {
    using quantilo::toolkit::TApplication;
    const auto value = [&](const char* option) -> const char* {
        const std::size_t length = std::strlen(option);
        return std::strncmp(argument, option, length) == 0 && argument[length] == '='
                   ? argument + length + 1
                   : nullptr;
    };
    if (const char* marker = value("--startup-failure")) {
        quantilo::TRecordingForm::DestroyedMarker = marker;
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TRecordingForm* main = nullptr;
            application.CreateForm(main);
            quantilo::TFailingForm* failing = nullptr;
            application.CreateForm(failing);
        });
    }
    if (value("--control-failure")) {
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TControlFailingForm* form = nullptr;
            application.CreateForm(form);
        });
    }
    if (const char* marker = value("--end-session-under-box")) {
        quantilo::TRecordedMainForm::DestroyedMarker = marker;
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TRecordedMainForm* form = nullptr;
            application.CreateForm(form);
        });
    }
    return -1;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--", 2) == 0 && std::strncmp(argv[1], "--gtest", 7) != 0)
        return RunChild(argv[1]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
