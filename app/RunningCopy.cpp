// The one running copy: the named object that marks it, and the message by
// which a second start asks it to show its window.
#include "app/RunningCopy.h"

#include <sddl.h>

#include <vector>

#include "toolkit/Win32Error.h"

namespace quantilo {

namespace {

// Fixed for this program whatever its file is called, so that a renamed
// copy is the same program.
constexpr const char* kObjectName = "Local\\Quantilo.RunningCopy.8E3A5C21-6F0D-4B7E-9A12-3D54C7F0B691.";
constexpr const char* kShowMessageName = "Quantilo.ShowRunningCopy.8E3A5C21-6F0D-4B7E-9A12-3D54C7F0B691";
// What only the running copy answers; every other window's default is 0.
constexpr LRESULT kShownAnswer = 0x51A7;
// A copy still starting gets this long to make its window; a hung one is
// given up on after it.
constexpr ULONGLONG kHandOverWaitMs = 3000;
constexpr DWORD kRetryIntervalMs = 100;
constexpr UINT kAnswerTimeoutMs = 500;

std::string UserSid() {
    HANDLE token = nullptr;
    toolkit::Win32Check(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token), "OpenProcessToken");
    const TKernelHandle tokenOwner(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    toolkit::Win32Check(GetTokenInformation(token, TokenUser, user.data(), size, &size), "GetTokenInformation");
    char* text = nullptr;
    toolkit::Win32Check(ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text),
                        "ConvertSidToStringSidA");
    std::string sid = text;
    LocalFree(text);
    return sid;
}

UINT ShowMessage() {
    return toolkit::Win32Check(RegisterWindowMessageA(kShowMessageName), "RegisterWindowMessageA");
}

struct TSearch {
    UINT Message;
    bool Shown;
};

// Asks every application window of this desktop; only the running copy's
// gives the answer. A hung one is not waited for long.
BOOL CALLBACK AskToShow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<TSearch*>(context);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, toolkit::TApplication::kClassName) != 0) return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId()) return TRUE;
    // The user started this copy: the running one may take the foreground.
    AllowSetForegroundWindow(processId);
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(window, search.Message, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer) &&
        static_cast<LRESULT>(answer) == kShownAnswer) {
        search.Shown = true;
        return FALSE;
    }
    return TRUE;
}

bool HandOverToRunningCopy() {
    TSearch search{ShowMessage(), false};
    const ULONGLONG end = GetTickCount64() + kHandOverWaitMs;
    for (;;) {
        EnumWindows(AskToShow, reinterpret_cast<LPARAM>(&search));
        if (search.Shown || GetTickCount64() >= end) return search.Shown;
        Sleep(kRetryIntervalMs);
    }
}

}  // namespace

std::string RunningCopyObjectName() { return kObjectName + UserSid(); }

TRunningCopy::TRunningCopy() {
    // Made with the user's default security: another user's program can
    // neither open nor hold ours, and one holding the name first is refused
    // to us (access denied), so this copy starts on its own.
    const HANDLE object = CreateMutexA(nullptr, FALSE, RunningCopyObjectName().c_str());
    const bool heldBefore = object != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    FObject = TKernelHandle(object);
    if (heldBefore) FHandedOver = HandOverToRunningCopy();
}

void TRunningCopy::AnswerSecondStarts(toolkit::TApplication& application) {
    const UINT message = ShowMessage();
    application.OnMessage = [&application, message](UINT received, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (received != message) return std::nullopt;
        application.BringMainFormToFront();
        return kShownAnswer;
    };
}

}  // namespace quantilo
