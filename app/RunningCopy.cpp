// The one running copy: the named object that marks it, and the message by
// which a second start asks it to show its window.
#include "app/RunningCopy.h"

#include <sddl.h>

#include <vector>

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

// Empty if it cannot be read.
std::string UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const TKernelHandle tokenOwner(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    char* text = nullptr;
    if (!GetTokenInformation(token, TokenUser, user.data(), size, &size) ||
        !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text))
        return {};
    std::string sid = text;
    LocalFree(text);
    return sid;
}

// 0 if it cannot be registered: then no copy is asked, and none answers.
UINT ShowMessage() { return RegisterWindowMessageA(kShowMessageName); }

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

bool HandOverToRunningCopy(ULONGLONG waitMs) {
    TSearch search{ShowMessage(), false};
    if (search.Message == 0) return false;
    const ULONGLONG end = GetTickCount64() + waitMs;
    for (;;) {
        EnumWindows(AskToShow, reinterpret_cast<LPARAM>(&search));
        if (search.Shown || GetTickCount64() >= end) return search.Shown;
        Sleep(kRetryIntervalMs);
    }
}

}  // namespace

std::string RunningCopyObjectName() {
    const std::string sid = UserSid();
    return sid.empty() ? std::string() : kObjectName + sid;
}

// A copy that cannot tell whether another runs still starts: a second copy
// is less harm than none. Without the name it looks once for a running
// copy to hand over to; a copy that cannot ask starts on its own, as one
// given no answer does.
TRunningCopy::TRunningCopy() {
    // Made with the user's default security: another user's program can
    // neither open nor hold ours, and one holding the name first is refused
    // to us (access denied), so this copy starts on its own.
    const std::string name = RunningCopyObjectName();
    const HANDLE object = name.empty() ? nullptr : CreateMutexA(nullptr, FALSE, name.c_str());
    const bool heldBefore = object != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    FObject = TKernelHandle(object);
    if (object == nullptr) {
        // Whether another copy runs cannot be told: one is looked for once.
        FHandedOver = HandOverToRunningCopy(0);
    } else if (heldBefore) {
        // Another copy holds the name, and may still be starting.
        FHandedOver = HandOverToRunningCopy(kHandOverWaitMs);
    }
    // Otherwise this is the one running copy.
}

// Without the message no second start can ask; this copy runs all the same.
void TRunningCopy::AnswerSecondStarts(toolkit::TApplication& application) {
    const UINT message = ShowMessage();
    if (message == 0) return;
    application.OnMessage = [&application, message](UINT received, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (received != message) return std::nullopt;
        application.BringMainFormToFront();
        return kShownAnswer;
    };
}

}  // namespace quantilo
