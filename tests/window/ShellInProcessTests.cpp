// The real shell, window layer and main window in this process, on the
// program's own runtime, for what another process cannot see: the regional
// settings a broadcast reloads, start-ups that fail, calls that fail, the
// end of a session under a failure box, and memory that runs out.
#include <windows.h>

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/ProgramShell.h"
#include "app/RunningCopy.h"
#include "app/RuntimeReplacements.h"
#include "resources/ProgramNames.h"
#include "tests/ImportPatch.h"
#include "tests/window/Driver.h"
#include "toolkit/Win32Error.h"
#include "ui/MainFormIds.h"
#include "ui/MainFormUnit.h"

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

// Stand-ins for calls made to fail, as their documentation says they fail.
BOOL WINAPI FailingSetWindowTextA(HWND, LPCSTR) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}
int WINAPI FailingGetWindowTextLengthW(HWND) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}
int WINAPI FailingGetWindowTextW(HWND, LPWSTR, int) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}
// The failure boxes shown, answered at once.
std::string gBoxTexts;
int WINAPI RecordingMessageBoxA(HWND, LPCSTR text, LPCSTR, UINT) {
    gBoxTexts += text;
    return IDOK;
}

// A write the box did not take is not taken for made: the same text
// written again reaches the box.
TEST_F(ShellInProcess, AWriteTheBoxFailedToTakeIsMadeAgain) {
    {
        const tests::TImportPatch failing("user32.dll", "SetWindowTextA",
                                          reinterpret_cast<const void*>(FailingSetWindowTextA));
        ASSERT_TRUE(failing.Applied());
        EXPECT_THROW(MainForm->GEdit.SetText("5"), toolkit::EWin32Error);
    }
    MainForm->GEdit.SetText("5");
    char shown[16] = {};
    GetWindowTextA(MainForm->GEdit.Handle(), shown, sizeof shown);
    EXPECT_STREQ(shown, "5");
    EXPECT_EQ(MainForm->MEdit.Text(), "5,120.00");
}

// What a box shows on the screen, whatever the program holds of it.
std::string Shown(const toolkit::TEdit& box) {
    char shown[64] = {};
    GetWindowTextA(box.Handle(), shown, sizeof shown);
    return shown;
}

// As the keyboard types: each character where the box's caret is.
void Type(const toolkit::TEdit& box, const char* text) {
    for (; *text != '\0'; ++text) SendMessageA(box.Handle(), WM_CHAR, static_cast<unsigned char>(*text), 0);
}

// Reading a box whose text the system fails to give or convert is a
// failure reported by name, never a text: the conversion does not run, and
// what the box holds is not known. So the next conversion writes it even
// with the text it held before the edit, and every box shows the same size.
TEST_F(ShellInProcess, AReadingThatFailsIsReportedAndTheNextConversionWritesTheBox) {
    const tests::TImportPatch box("user32.dll", "MessageBoxA", reinterpret_cast<const void*>(RecordingMessageBoxA));
    ASSERT_TRUE(box.Applied());
    const struct {
        const char* Dll;
        const char* Function;
        const void* StandIn;
        const char* Reported;
    } cases[] = {
        {"user32.dll", "GetWindowTextLengthW", reinterpret_cast<const void*>(FailingGetWindowTextLengthW),
         "GetWindowTextLengthW failed with error 5."},
        {"user32.dll", "GetWindowTextW", reinterpret_cast<const void*>(FailingGetWindowTextW),
         "GetWindowTextW failed with error 5."},
        {"kernel32.dll", "WideCharToMultiByte", reinterpret_cast<const void*>(tests::FailingConversion),
         "WideCharToMultiByte failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        MainForm->KEdit.SelectAll();
        Type(MainForm->KEdit, "1");
        ASSERT_EQ(Shown(MainForm->BytesEdit), "1,024");
        gBoxTexts.clear();
        {
            const tests::TImportPatch failing(c.Dll, c.Function, c.StandIn);
            ASSERT_TRUE(failing.Applied());
            tests::gRealWideCharToMultiByte = failing.Original<int WINAPI(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL)>();
            Type(MainForm->BytesEdit, "5");
        }
        EXPECT_EQ(gBoxTexts, c.Reported);
        ASSERT_NE(Shown(MainForm->BytesEdit), "1,024") << "the digit was not typed";
        EXPECT_EQ(MainForm->BytesEdit.Text(), std::nullopt) << "a text the box may not show";
        EXPECT_EQ(MainForm->KEdit.Text(), "1");
        EXPECT_EQ(MainForm->MEdit.Text(), "0.00");
        EXPECT_FALSE(MainForm->ErrorImage1.Visible());

        MainForm->KEdit.SelectAll();
        Type(MainForm->KEdit, "1.0");
        EXPECT_EQ(Shown(MainForm->BytesEdit), "1,024") << "Bytes shows another size than KiB's 1.0";
        EXPECT_EQ(MainForm->BytesEdit.Text(), "1,024");
        // The box itself converts again once its calls work.
        MainForm->BytesEdit.SelectAll();
        Type(MainForm->BytesEdit, "2048");
        EXPECT_EQ(Shown(MainForm->KEdit), "2.00");
        EXPECT_FALSE(MainForm->ErrorImage1.Visible());
    }
}

BOOL WINAPI FailingSetWindowPos(HWND, HWND, int, int, int, int, UINT) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// The task-bar button that fails to follow the main window is reported; the
// window itself goes as it was asked to.
TEST_F(ShellInProcess, ATaskBarButtonThatFailsToFollowIsReported) {
    const tests::TImportPatch box("user32.dll", "MessageBoxA", reinterpret_cast<const void*>(RecordingMessageBoxA));
    ASSERT_TRUE(box.Applied());
    MainForm->SetVisible(true);
    ASSERT_TRUE(IsWindowVisible(FApplication->Handle()));
    gBoxTexts.clear();
    {
        const tests::TImportPatch failing("user32.dll", "SetWindowPos",
                                          reinterpret_cast<const void*>(FailingSetWindowPos));
        ASSERT_TRUE(failing.Applied());
        MainForm->SetVisible(false);
    }
    EXPECT_EQ(gBoxTexts, "SetWindowPos failed with error 5.");
    EXPECT_FALSE(IsWindowVisible(MainForm->Handle()));
    EXPECT_TRUE(IsWindowVisible(FApplication->Handle())) << "the button is there, as the failure left it";
    MainForm->SetVisible(true);
    MainForm->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(FApplication->Handle()));
}

// The failure box, in turn: one that cannot be shown, and one up while a
// move to a screen of another resolution fails (the box's own loop handles
// the move, as it handles every message meanwhile).
enum class TBoxCase { CannotBeShown, MoveFailsWhileUp };
struct TBoxesSeen {
    TBoxCase Case;
    TApplication* Application;
    std::vector<std::string> Texts;
    std::vector<bool> ShowingFailure;  // as each box came up, and after the second
};
TBoxesSeen gBoxesSeen;
int WINAPI FailureBoxOfTheCase(HWND, LPCSTR text, LPCSTR, UINT) {
    if (gBoxesSeen.Case == TBoxCase::CannotBeShown) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    gBoxesSeen.Texts.emplace_back(text);
    gBoxesSeen.ShowingFailure.push_back(gBoxesSeen.Application->ShowingFailure());
    if (gBoxesSeen.Texts.size() == 1) {
        const tests::TImportPatch failing("user32.dll", "SetWindowPos",
                                          reinterpret_cast<const void*>(FailingSetWindowPos));
        RECT frame;
        GetWindowRect(MainForm->Handle(), &frame);
        SendMessageW(MainForm->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&frame));
        // This box is still up.
        gBoxesSeen.ShowingFailure.push_back(gBoxesSeen.Application->ShowingFailure());
    }
    return IDOK;
}

// A failure whose box cannot be shown, or meets a second failure while it is
// up, leaves the program as the first failure left it: the next edit
// converts, and no box is taken to be up any more.
TEST_F(ShellInProcess, AFailureBoxThatFailsOrMeetsASecondFailureLeavesTheStateAsItWas) {
    const tests::TImportPatch box("user32.dll", "MessageBoxA", reinterpret_cast<const void*>(FailureBoxOfTheCase));
    ASSERT_TRUE(box.Applied());
    const struct {
        TBoxCase Case;
        std::vector<std::string> Shown;
    } cases[] = {
        {TBoxCase::CannotBeShown, {}},
        {TBoxCase::MoveFailsWhileUp, {"Floating point overflow.", "SetWindowPos failed with error 5."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Case));
        MainForm->KEdit.SelectAll();
        Type(MainForm->KEdit, "1e493");
        // The other boxes' texts.
        const std::array<std::optional<std::string>, 3> others{MainForm->BytesEdit.Text(), MainForm->MEdit.Text(),
                                                               MainForm->GEdit.Text()};
        ASSERT_TRUE(others[0]) << "no conversion";
        gBoxesSeen = {c.Case, FApplication.get(), {}, {}};
        // 1e4930 KiB is more bytes than the extended range holds.
        Type(MainForm->KEdit, "0");
        EXPECT_EQ(gBoxesSeen.Texts, c.Shown);
        if (c.Case == TBoxCase::MoveFailsWhileUp) {
            EXPECT_EQ(gBoxesSeen.ShowingFailure, (std::vector<bool>{true, true, true}));
        }
        EXPECT_FALSE(FApplication->ShowingFailure());
        EXPECT_EQ(MainForm->KEdit.Text(), "1e4930");
        EXPECT_EQ(Shown(MainForm->KEdit), "1e4930");
        EXPECT_EQ(others, (std::array<std::optional<std::string>, 3>{MainForm->BytesEdit.Text(), MainForm->MEdit.Text(),
                                                                     MainForm->GEdit.Text()}));
        EXPECT_FALSE(MainForm->ErrorImage2.Visible());

        MainForm->KEdit.SelectAll();
        Type(MainForm->KEdit, "2");
        EXPECT_EQ(Shown(MainForm->BytesEdit), "2,048");
    }
}

// The program's stand-ins for the runtime's exception memory and record.
TEST(RuntimeReplacements, AThrownObjectHasTheRoomOfTheRuntimesHeaderBeforeIt) {
    void* const object = abi::__cxa_allocate_exception(sizeof(int));
    const auto* const header =
        abi::__cxa_init_primary_exception(object, const_cast<std::type_info*>(&typeid(int)), nullptr);
    EXPECT_EQ(static_cast<char*>(object) - reinterpret_cast<const char*>(header),
              static_cast<std::ptrdiff_t>(kThrownObjectHeaderSize));
    abi::__cxa_free_exception(object);
}

TEST(RuntimeReplacements, NestedAndRethrownFailuresAreCaughtAsThrown) {
    struct TUnwound {
        int& Uncaught;
        ~TUnwound() { Uncaught = std::uncaught_exceptions(); }
    };
    int uncaught = -1;
    std::string caught;
    try {
        try {
            const TUnwound unwound{uncaught};
            throw toolkit::EWin32Error("Inner", 1, nullptr);
        } catch (const toolkit::EWin32Error& inner) {
            try {
                throw toolkit::EWin32Error("Nested", 2, nullptr);
            } catch (const std::exception& nested) {
                caught = nested.what();
            }
            EXPECT_STREQ(inner.what(), "Inner failed with error 1");
            throw;
        }
    } catch (const std::exception& outer) {
        caught = caught + " / " + outer.what();
    }
    EXPECT_EQ(uncaught, 1);
    EXPECT_EQ(caught, "Nested failed with error 2 / Inner failed with error 1");
    EXPECT_EQ(std::uncaught_exceptions(), 0);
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

// The main window, which writes after its OnDestroy, with the icon removed,
// that it ran.
class TMarkedMainForm : public TMainForm {
public:
    static inline std::string DestroyedMarker;
    explicit TMarkedMainForm(TApplication& owner) : TMainForm(owner) {
        OnDestroy = [formDestroy = OnDestroy](TForm& sender) {
            formDestroy(sender);
            TRecordingForm::WriteMarker(DestroyedMarker, 1);
        };
    }
};

// The main window, which writes in its destructor that it was destroyed.
class TRecordedMainForm : public TMainForm {
public:
    static inline std::string DestroyedMarker;
    explicit TRecordedMainForm(TApplication& owner) : TMainForm(owner) {}
    ~TRecordedMainForm() override { TRecordingForm::WriteMarker(DestroyedMarker, 1); }
};

TEST(FatalFailureText, NamesTheKindTheModuleTheAddressAndTheMessage) {
    const toolkit::EWin32Error failure("LoadImageA", 1813, reinterpret_cast<void*>(0x401000));
    const std::string text = FatalFailureText(failure, "Quantilo.exe");
    const std::string start = "Exception EWin32Error in module Quantilo.exe at ";
    const std::string end = ".\r\nLoadImageA failed with error 1813.\r\n";
    ASSERT_EQ(text.rfind(start, 0), 0u) << text;
    ASSERT_GT(text.size(), start.size() + end.size()) << text;
    ASSERT_EQ(text.substr(text.size() - end.size()), end) << text;
    const std::string address = text.substr(start.size(), text.size() - start.size() - end.size());
    EXPECT_EQ(std::strtoull(address.c_str(), nullptr, 16), 0x401000u) << address;
    // A message that ends in "." gets no second one; a "%" is text, not format.
    const std::runtime_error stopped("100% done.");
    EXPECT_NE(FatalFailureText(stopped, "x.exe").find("error in module x.exe"), std::string::npos);
    EXPECT_NE(FatalFailureText(stopped, "x.exe").find("\r\n100% done.\r\n"), std::string::npos);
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

std::string TempPath(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + name;
}

std::string TempFile(const char* name) {
    const std::string path = TempPath(name);
    DeleteFileA(path.c_str());
    return path;
}

// The file a child ending with a failure and a second one writes from
// its main form's OnDestroy, for "END:FUNCTION".
std::string SecondFailureMarker(std::string endAndFunction) {
    endAndFunction[endAndFunction.find(':')] = '-';
    return TempPath("quantilo-second-" + endAndFunction + ".txt");
}

// This program started again with OPTION=VALUE, to run the shell in a
// process of its own; ended by the test if it is still running at the end.
class TChild {
public:
    TChild(const char* option, const std::string& value, int showCommand = -1) {
        std::string commandLine = "\"" + SelfPath() + "\" " + option + "=" + value;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (showCommand >= 0) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = static_cast<WORD>(showCommand);
        }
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

bool ReadMarker(const std::string& path, int& value) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return false;
    const bool read = std::fscanf(file, "%d", &value) == 1;
    std::fclose(file);
    return read;
}

// The exception record is the first thread's: a second thread that throws
// ends the program at once, with abort's code, rather than share it.
TEST(RuntimeReplacements, ASecondThreadThatThrowsEndsTheProgram) {
    TChild child("--second-thread-throws", "1");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ExitCode(), 3u) << "0: the second thread shared the record";
}

// The main form is made, then a second form whose window cannot be made.
TEST(StartupFailure, ShowsTheApplicationErrorBoxAndEndsWithCode1) {
    const std::string marker = TempFile("quantilo-destroyed.txt");
    TChild child("--startup-failure", marker);
    ASSERT_TRUE(child.Started());
    const HWND box = child.WaitForBox("Application Error");
    ASSERT_NE(box, nullptr);
    const std::string shown = driver::MessageBoxText(box);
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
    const std::string shown = driver::MessageBoxText(box);
    EXPECT_NE(shown.find(".\r\nLoadImageA failed with error "), std::string::npos) << shown;
    EXPECT_EQ(driver::FindProcessWindow(child.ProcessId(), "TProbeForm"), nullptr) << "a window without its control";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(child.ExitCode(), 1u);
}

// Memory that runs out from some point on: the program says so and ends
// with code 1, its icon removed, with no allocation on the way.
TEST(OutOfMemory, IsReportedAndEndsTheProgramWithCode1) {
    const std::string marker = TempFile("quantilo-out-of-memory.txt");
    TChild child("--out-of-memory", marker);
    ASSERT_TRUE(child.Started());
    const HWND main = child.WaitForWindow(kMainFormClassName);
    ASSERT_NE(main, nullptr);
    // Typing reads the box's text into new memory.
    PostMessageA(GetDlgItem(main, idBytesEdit), WM_CHAR, '1', 0);
    const HWND box = child.WaitForBox("Application Error");
    ASSERT_NE(box, nullptr) << "no report";
    EXPECT_EQ(driver::MessageBoxText(box), "Out of memory.");
    int removed = 0;
    EXPECT_TRUE(ReadMarker(marker, removed)) << "the main form's OnDestroy did not run";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(child.ExitCode(), 1u);
    DeleteFileA(marker.c_str());
}

// The message loop's own call failing is a failure the program cannot go
// past: reported, the forms destroyed, exit code 1.
TEST(MessageLoopFailure, IsReportedAndEndsTheProgramWithCode1) {
    const std::string marker = TempFile("quantilo-loop-failed.txt");
    TChild child("--message-loop-failure", marker);
    ASSERT_TRUE(child.Started());
    const HWND box = child.WaitForBox("Application Error");
    ASSERT_NE(box, nullptr) << "no report";
    EXPECT_NE(driver::MessageBoxText(box).find(".\r\nGetMessageA failed with error 6.\r\n"), std::string::npos) << driver::MessageBoxText(box);
    int windowAlive = 0;
    EXPECT_TRUE(ReadMarker(marker, windowAlive)) << "OnDestroy did not run";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(child.ExitCode(), 1u);
    DeleteFileA(marker.c_str());
}

// A start-up failure box that cannot be shown is tried again with the
// failure's own message, which needs nothing more.
TEST(StartupFailure, ABoxThatCannotBeShownIsTriedWithThePlainMessage) {
    const std::string marker = TempFile("quantilo-destroyed-2.txt");
    TChild child("--startup-failure-box-fails", marker);
    ASSERT_TRUE(child.Started());
    const HWND box = child.WaitForBox("Application Error");
    ASSERT_NE(box, nullptr) << "no box at all";
    EXPECT_EQ(driver::MessageBoxText(box).rfind("LoadImageA failed with error ", 0), 0u) << driver::MessageBoxText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(child.ExitCode(), 1u);
    DeleteFileA(marker.c_str());
}

HANDLE WINAPI FailingCreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}
BOOL WINAPI FailingOpenProcessToken(HANDLE, DWORD, PHANDLE) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
UINT WINAPI FailingRegisterWindowMessageA(LPCSTR) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// A second start that cannot tell whether a copy runs, or cannot ask it,
// still starts: without the name it asks the running copy all the same,
// which shows its window; without the message it starts on its own.
TEST(RunningCopy, ASecondStartWhoseChecksFailStillStartsOrHandsOver) {
    const struct {
        const char* Dll;
        const char* Function;
        const void* StandIn;
        bool HandedOver;
    } cases[] = {
        {"kernel32.dll", "CreateMutexA", reinterpret_cast<const void*>(FailingCreateMutexA), true},
        {"advapi32.dll", "OpenProcessToken", reinterpret_cast<const void*>(FailingOpenProcessToken), true},
        {"user32.dll", "RegisterWindowMessageA", reinterpret_cast<const void*>(FailingRegisterWindowMessageA), false},
    };
    for (const auto& c : cases) {
        // The first copy, hidden: started minimised to its button.
        TChild first("--running-copy", "1", SW_SHOWMINNOACTIVE);
        ASSERT_TRUE(first.Started());
        HWND main = nullptr;
        ASSERT_TRUE(driver::WaitFor([&] {
            main = driver::FindProcessWindow(first.ProcessId(), kMainFormClassName);
            return main && IsIconic(GetWindow(main, GW_OWNER));
        }, std::chrono::seconds(30))) << c.Function;
        bool handedOver = false;
        {
            const tests::TImportPatch failing(c.Dll, c.Function, c.StandIn);
            ASSERT_TRUE(failing.Applied()) << c.Function;
            try {
                handedOver = TRunningCopy().HandedOver();
            } catch (const std::exception& failure) {
                ADD_FAILURE() << c.Function << ": " << failure.what();
            }
        }
        EXPECT_EQ(handedOver, c.HandedOver) << c.Function;
        if (c.HandedOver) {
            EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, std::chrono::seconds(10)))
                << c.Function << ": the running copy stayed hidden";
        }
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(first.ExitCode(), 0u) << c.Function;
    }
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
    PostMessageA(GetDlgItem(main, idKEdit), WM_PASTE, 0, 0);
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

// A failure that ends the run, and a second call failing from then on,
// while its box is made or shown or the forms are taken down before it:
// the run still ends with code 1, the main form's OnDestroy (which removes
// the icon) run, after each box in turn; the failure's own message is shown
// wherever a box can be, and needs no memory.
TEST(FailureInsideAnEnd, EndsWithCode1AfterTheBoxesThatCanBeShown) {
    constexpr const char* kFatal = "Application Error";
    constexpr const char* kTitle = "Shell_in_process_tests";  // the failure box's
    const struct TBox {
        const char* Caption;
        const char* Text;  // a part of the box's text
    } none{nullptr, nullptr};
    const struct {
        const char* Case;  // END:FUNCTION
        TBox First, Second;
    } cases[] = {
        // A start-up failure: a form that cannot be made.
        {"startup:MessageBoxA", none, none},
        // Memory that runs out once it is raised: its box's text cannot be made.
        {"startup:malloc", {kFatal, "LoadImageA failed with error "}, none},
        {"startup:_scprintf", {kFatal, "LoadImageA failed with error "}, none},
        {"startup:GetModuleFileNameA", {kFatal, "LoadImageA failed with error "}, none},
        // The message loop's own call, with the main form shown.
        {"loop:MessageBoxA", none, none},
        // Memory that runs out as the failure is raised: raising it needs some.
        {"loop:malloc", {kFatal, "Out of memory."}, none},
        {"loop:SetWindowPos", {kTitle, "SetWindowPos failed with error 5."}, {kFatal, "\r\nGetMessageA failed with error 6.\r\n"}},
        {"loop:DestroyWindow", {kFatal, "\r\nGetMessageA failed with error 6.\r\n"}, none},
        // Memory that runs out, with the main form shown.
        {"memory:MessageBoxA", none, none},
        // Raising the failure needs memory too: the end goes on, and says so.
        {"memory:SetWindowPos", {kFatal, "Out of memory."}, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string marker = SecondFailureMarker(c.Case);
        DeleteFileA(marker.c_str());
        TChild child("--second-failure", c.Case);
        ASSERT_TRUE(child.Started());
        if (std::strncmp(c.Case, "memory:", 7) == 0) {
            const HWND main = child.WaitForWindow(kMainFormClassName);
            ASSERT_NE(main, nullptr);
            // Typing reads the box's text into new memory.
            PostMessageA(GetDlgItem(main, idBytesEdit), WM_CHAR, '1', 0);
        }
        for (const TBox& expected : {c.First, c.Second}) {
            if (expected.Caption == nullptr) break;
            const HWND box = child.WaitForBox(expected.Caption);
            if (box == nullptr) {
                ADD_FAILURE() << "no box captioned " << expected.Caption;
                break;
            }
            EXPECT_NE(driver::MessageBoxText(box).find(expected.Text), std::string::npos) << driver::MessageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(child.ExitCode(), 1u) << "a hang, or another box";
        int written = 0;
        EXPECT_TRUE(ReadMarker(marker, written)) << "the main form's OnDestroy did not run";
        DeleteFileA(marker.c_str());
    }
}

}  // namespace
}  // namespace quantilo

namespace {

void* __cdecl FailingMalloc(std::size_t) { return nullptr; }

// A second failure, from the first failure on: the function named fails at
// every call. In static storage, so that starting it needs no memory.
std::optional<quantilo::tests::TImportPatch> gSecondFailure;
const char* gSecondFunction = "";

int WINAPI FailingMessageBoxA(HWND, LPCSTR, LPCSTR, UINT) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}
int __cdecl FailingFormatLength(const char*, ...) {
    errno = EINVAL;
    return -1;
}
DWORD WINAPI FailingGetModuleFileNameA(HMODULE, LPSTR, DWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}
BOOL WINAPI FailingDestroyWindow(HWND) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

void StartSecondFailure() {
    if (gSecondFailure) return;
    const struct {
        const char* Dll;
        const char* Function;
        const void* StandIn;
    } functions[] = {
        {"user32.dll", "MessageBoxA", reinterpret_cast<const void*>(FailingMessageBoxA)},
        {"msvcrt.dll", "malloc", reinterpret_cast<const void*>(FailingMalloc)},
        {"msvcrt.dll", "_scprintf", reinterpret_cast<const void*>(FailingFormatLength)},
        {"kernel32.dll", "GetModuleFileNameA", reinterpret_cast<const void*>(FailingGetModuleFileNameA)},
        {"user32.dll", "SetWindowPos", reinterpret_cast<const void*>(quantilo::FailingSetWindowPos)},
        {"user32.dll", "DestroyWindow", reinterpret_cast<const void*>(FailingDestroyWindow)},
    };
    for (const auto& f : functions)
        if (std::strcmp(f.Function, gSecondFunction) == 0) gSecondFailure.emplace(f.Dll, f.Function, f.StandIn);
}

void* __cdecl FailingMallocThenSecond(std::size_t) {
    StartSecondFailure();
    return nullptr;
}

BOOL WINAPI FailingGetMessageAThenSecond(LPMSG, HWND, UINT, UINT) {
    StartSecondFailure();
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
}

BOOL WINAPI FailingGetMessageA(LPMSG, HWND, UINT, UINT) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
}

decltype(&MessageBoxA) gMessageBoxA = nullptr;
int WINAPI FirstMessageBoxFails(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    static bool failed = false;
    if (!std::exchange(failed, true)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return gMessageBoxA(owner, text, caption, style);
}

DWORD WINAPI ThrowAndCatch(LPVOID) {
    try {
        throw std::runtime_error("on a second thread");
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace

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
    if (const char* marker = value("--out-of-memory")) {
        quantilo::TMarkedMainForm::DestroyedMarker = marker;
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TMarkedMainForm* form = nullptr;
            application.CreateForm(form);
            // From here on every allocation fails; kept to the end.
            static const quantilo::tests::TImportPatch failing("msvcrt.dll", "malloc",
                                                               reinterpret_cast<const void*>(FailingMalloc));
        });
    }
    if (const char* marker = value("--message-loop-failure")) {
        quantilo::TRecordingForm::DestroyedMarker = marker;
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TRecordingForm* main = nullptr;
            application.CreateForm(main);
            static const quantilo::tests::TImportPatch failing("user32.dll", "GetMessageA",
                                                               reinterpret_cast<const void*>(FailingGetMessageA));
        });
    }
    if (const char* marker = value("--startup-failure-box-fails")) {
        quantilo::TRecordingForm::DestroyedMarker = marker;
        static const quantilo::tests::TImportPatch failing("user32.dll", "MessageBoxA",
                                                           reinterpret_cast<const void*>(FirstMessageBoxFails));
        gMessageBoxA = failing.Original<int WINAPI(HWND, LPCSTR, LPCSTR, UINT)>();
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TRecordingForm* main = nullptr;
            application.CreateForm(main);
            quantilo::TFailingForm* failing = nullptr;
            application.CreateForm(failing);
        });
    }
    if (const char* endAndFunction = value("--second-failure")) {
        const std::string marker = quantilo::SecondFailureMarker(endAndFunction);
        const std::string_view end(endAndFunction, std::strcspn(endAndFunction, ":"));
        gSecondFunction = endAndFunction + end.size() + 1;
        quantilo::TRecordingForm::DestroyedMarker = marker;
        quantilo::TMarkedMainForm::DestroyedMarker = marker;
        if (end == "startup")
            return quantilo::RunProgram([](TApplication& application) {
                quantilo::TRecordingForm* main = nullptr;
                application.CreateForm(main);
                quantilo::TFailingForm* failing = nullptr;
                try {
                    application.CreateForm(failing);
                } catch (...) {
                    StartSecondFailure();
                    throw;
                }
            });
        if (end == "loop")
            return quantilo::RunProgram([](TApplication& application) {
                quantilo::TRecordingForm* main = nullptr;
                application.CreateForm(main);
                static const quantilo::tests::TImportPatch failing(
                    "user32.dll", "GetMessageA", reinterpret_cast<const void*>(FailingGetMessageAThenSecond));
            });
        if (end == "memory")
            return quantilo::RunProgram([](TApplication& application) {
                quantilo::TMarkedMainForm* form = nullptr;
                application.CreateForm(form);
                static const quantilo::tests::TImportPatch failing(
                    "msvcrt.dll", "malloc", reinterpret_cast<const void*>(FailingMallocThenSecond));
            });
        return -1;
    }
    if (value("--second-thread-throws")) {
        ThrowAndCatch(nullptr);
        const HANDLE thread = CreateThread(nullptr, 0, ThrowAndCatch, nullptr, 0, nullptr);
        if (thread == nullptr) return 2;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return 0;
    }
    if (value("--running-copy")) {
        return quantilo::RunProgram([](TApplication& application) {
            quantilo::TMainForm* form = nullptr;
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
