// The real shell, window layer and main window in this process, for what
// another process cannot see: the regional settings a broadcast reloads,
// and a start-up that fails.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ProgramShell.h"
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

// A main form whose window cannot be made whole: its icon is missing.
class TFailingForm : public TForm {
public:
    static inline std::string DestroyedMarker;
    TFailingForm()
        : TForm({.ClassName = "TFailingForm", .Caption = "Failing", .ClientWidth = 100,
                 .ClientHeight = 50, .Font = {"Tahoma", 11}, .DesignTextHeight = 13,
                 .Position = toolkit::poDefaultPosOnly, .IconResource = "NOSUCHICON"}) {
        OnDestroy = [](TForm& sender) {
            if (std::FILE* file = std::fopen(DestroyedMarker.c_str(), "w")) {
                std::fprintf(file, "%d\n", IsWindow(sender.Handle()));
                std::fclose(file);
            }
        };
    }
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

// The failing start-up runs in a process of its own, this program started
// again with --startup-failure=MARKER.
TEST(StartupFailure, ShowsTheApplicationErrorBoxAndEndsWithCode1) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string marker = std::string(folder) + "quantilo-destroyed.txt";
    DeleteFileA(marker.c_str());
    std::string commandLine = "\"" + SelfPath() + "\" --startup-failure=" + marker;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    HWND box = nullptr;
    ASSERT_TRUE(driver::WaitFor([&] {
        box = FindWindowA("#32770", "Application Error");
        return box && GetWindowThreadProcessId(box, nullptr) == process.dwThreadId;
    }, std::chrono::seconds(30)));
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // a message box's text
    const std::string shown = text;
    EXPECT_EQ(shown.rfind("Exception EWin32Error in module shell_in_process_tests.exe at ", 0), 0u) << shown;
    EXPECT_NE(shown.find(".\r\nLoadImageA failed with error "), std::string::npos) << shown;
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    // The main form was destroyed before the box, its OnDestroy run while its window lived.
    std::FILE* file = std::fopen(marker.c_str(), "r");
    ASSERT_NE(file, nullptr) << "OnDestroy did not run";
    int windowAlive = 0;
    EXPECT_EQ(std::fscanf(file, "%d", &windowAlive), 1);
    std::fclose(file);
    EXPECT_EQ(windowAlive, 1);

    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 15000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 1u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileA(marker.c_str());
}

}  // namespace
}  // namespace quantilo

int main(int argc, char** argv) {
    constexpr const char* kFailureOption = "--startup-failure=";
    if (argc == 2 && std::strncmp(argv[1], kFailureOption, std::strlen(kFailureOption)) == 0) {
        quantilo::TFailingForm::DestroyedMarker = argv[1] + std::strlen(kFailureOption);
        return quantilo::RunProgram([](quantilo::toolkit::TApplication& application) {
            quantilo::TFailingForm* form = nullptr;
            application.CreateForm(form);
        });
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
