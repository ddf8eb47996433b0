// The program shell: start-up in order, the run, and the box a fatal
// failure ends the program with.
#include "app/ProgramShell.h"

#include <windows.h>

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "app/RunningCopy.h"
#include "app/RuntimeReplacements.h"
#include "engine/NumberSettings.h"
#include "engine/X87ControlWord.h"
#include "resources/ProgramNames.h"
#include "toolkit/Win32Error.h"

namespace quantilo {

using toolkit::TApplication;

namespace {

// The box of a failure the program cannot go on from: one during start-up,
// the message loop's own, memory that runs out.
constexpr const char* kFatalFailureCaption = "Application Error";
constexpr UINT kFatalFailureStyle = MB_OK | MB_ICONERROR | MB_TASKMODAL;

// The application of the program running, for an end out of memory.
TApplication* gRunning = nullptr;
// The failure whose box ends the run, while the box is made and shown: an
// end out of memory on the way shows it instead, as it needs no memory.
const std::exception* gEnding = nullptr;

std::string ModuleName() {
    const std::string path = toolkit::ProgramFilePath();
    return path.substr(path.find_last_of('\\') + 1);
}

const void* FailureAddress(const std::exception& failure) {
    const auto* win32 = dynamic_cast<const toolkit::EWin32Error*>(&failure);
    return win32 ? win32->Address() : nullptr;
}

// Before the box that ends the run: the forms go, their OnDestroy removing
// the icon, so that no message reaches a window of the program while the
// box is up. A quit posted before the failure (the window closed, its
// loop's next message not taken) would end the box's own loop at once,
// unseen; found or not, the box comes next.
void EndRunForBox(TApplication* application) noexcept {
    if (application) {
        try {
            application->Terminate();
        } catch (...) {
            // The box is all the program can still do.
        }
    }
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

void ShowFatalFailure(const std::exception& failure, TApplication* application) {
    EndRunForBox(application);
    // Each text needs less than the one before it; the failure's own
    // message needs nothing more.
    try {
        const std::string text = FatalFailureText(failure, ModuleName());
        if (!text.empty() && MessageBoxA(nullptr, text.c_str(), kFatalFailureCaption, kFatalFailureStyle))
            return;
    } catch (...) {
        // A path or a text that could not be made.
    }
    // A box that cannot be shown either leaves the exit code alone to tell.
    MessageBoxA(nullptr, failure.what(), kFatalFailureCaption, kFatalFailureStyle);
}

}  // namespace

void ResetFloatingPoint() { x87::SetControlWord(x87::kProgramControlWord); }

int LauncherShowCommand() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

std::unique_ptr<TApplication> StartShell() {
    // The floating-point unit, before anything else computes.
    x87::Reset();
    ResetFloatingPoint();
    // The launcher's show command.
    const int showCommand = LauncherShowCommand();
    // The regional number settings, before any field can be converted.
    LoadNumberSettings();
    // The common controls' edit and static classes, those the manifest
    // names, ahead of the first window. The result is not looked at: the
    // making of each window is checked, so a class missing there still
    // fails the start, naming the call.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The application object: it makes its window and asks for the number
    // of the task bar's creation message.
    auto application = std::make_unique<TApplication>(showCommand, kMainIconResource, ResetFloatingPoint);
    // Either broadcast may bring new separators.
    application->OnSettingChange = RefreshNumberSettings;
    application->OnTaskbarCreated = RefreshNumberSettings;
    return application;
}

int RunProgram(void (*createForms)(TApplication& application)) {
    std::unique_ptr<TApplication> application;
    int exitCode = 0;
    try {
        // Held to the end of the run; a copy already running takes over.
        const TRunningCopy runningCopy;
        if (runningCopy.HandedOver()) return 0;
        application = StartShell();
        gRunning = application.get();
        TRunningCopy::AnswerSecondStarts(*application);
        createForms(*application);
        application->Run();
        application->Terminate();
    } catch (const std::exception& failure) {
        // Fatal: one during start-up, or the message loop's own call.
        gEnding = &failure;
        ShowFatalFailure(failure, application.get());
        gEnding = nullptr;
        exitCode = 1;
    }
    gRunning = nullptr;
    return exitCode;
}

// The forms of the program running go, their OnDestroy included, a box says
// so and the process ends with exit code 1, all without allocating.
// No handler runs while the box is up: one could need memory again. A
// failure raised while the forms are taken down needs memory too, and so
// comes back here: the end then goes on from where it was, once.
void EndOutOfMemory() noexcept {
    static int entries = 0;
    if (++entries <= 2) {
        EndRunForBox(gRunning);
        MessageBoxA(nullptr, gEnding ? gEnding->what() : "Out of memory.", kFatalFailureCaption,
                    kFatalFailureStyle);
    }
    ExitProcess(1);
}

// A class name as the compiler encodes it: "St9bad_alloc", or
// "N8quantilo9EOverflowE" for a nested one; the last part is the name.
std::string FailureKindName(const std::type_info& kind) {
    std::string_view encoded = kind.name();
    std::string_view name = encoded;
    std::size_t at = 0;
    while (at < encoded.size()) {
        if (!std::isdigit(static_cast<unsigned char>(encoded[at]))) {
            ++at;  // N, E or a St prefix
            continue;
        }
        std::size_t length = 0;
        while (at < encoded.size() && std::isdigit(static_cast<unsigned char>(encoded[at])))
            length = length * 10 + static_cast<std::size_t>(encoded[at++] - '0');
        name = encoded.substr(at, length);
        at += length;
    }
    return std::string(name);
}

std::string FatalFailureText(const std::exception& failure, const std::string& moduleName) {
    const std::string kind = FailureKindName(typeid(failure));
    const std::string message = failure.what();
    const char* stop = !message.empty() && message.back() == '.' ? "" : ".";
    const char* format = "Exception %s in module %s at %p.\r\n%s%s\r\n";
    const void* address = FailureAddress(failure);
    // The C runtime's own formatter: the one the compiler's library would
    // bring along costs the program a sixth of its size.
    const int length = _scprintf(format, kind.c_str(), moduleName.c_str(), address,
                                 message.c_str(), stop);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    if (_snprintf(text.data(), text.size(), format, kind.c_str(), moduleName.c_str(), address,
                  message.c_str(), stop) != length)
        return {};
    text.pop_back();  // the terminator's room
    return text;
}

}  // namespace quantilo
