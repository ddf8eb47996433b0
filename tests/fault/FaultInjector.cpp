// The fault injector: a library the program's copy imports first, which
// points the program's import table at stubs that count each call per
// process, phase and function and fail the call the driver chose, the way
// the function's documentation says it fails. The stubs pass the call on
// untouched otherwise (a jump, so the callee sees its caller's frame).
#include <windows.h>

// The hooked functions' declarations, which give an i386 stub its
// function's calling convention.
#include <commctrl.h>
#include <io.h>
#include <process.h>
#include <sddl.h>
#include <shellapi.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "tests/ImportTable.h"
#include "tests/fault/FaultPlan.h"

using namespace fault;

namespace {

TShared* shared = nullptr;
LONG process = 0;
void* originals[kFunctionCount] = {};

bool Fails(int function) {
    const LONG phase = shared->CurrentPhase;
    if (phase < 0 || phase >= kPhaseCount) return false;
    const LONG call = InterlockedIncrement(&shared->Calls[process][phase][function]);
    if (shared->Mode == kModeNone || shared->Process != process || shared->Function != function) return false;
    const bool once = phase == shared->Phase && call == shared->Call;
    const bool from = phase > shared->Phase || (phase == shared->Phase && call >= shared->Call);
    if (!(shared->Mode == kModeOnce ? once : from)) return false;
    if (InterlockedIncrement(&shared->Fired) == 1) shared->FirstFiredPhase = phase;
    return true;
}

// Called by every stub with the function's index: nonzero to fail the call.
extern "C" std::uintptr_t FaultDecide(int function) {
    const DWORD error = GetLastError();
    if (!Fails(function)) {
        SetLastError(error);
        return 0;
    }
    const long code = kFunctions[function].LastError;
    if (code == kErrno)
        errno = ENOMEM;
    else if (code != 0)
        SetLastError(static_cast<DWORD>(code));
    else
        SetLastError(error);
    return 1;
}

// The icon's presence, followed for the driver: the notification area
// drops the icon of a window that has gone, so only the calls tell
// whether the program removed its own.
BOOL WINAPI NotifyIconStub(DWORD message, PNOTIFYICONDATAA data) {
    if (FaultDecide(fShell_NotifyIconA)) return FALSE;
    const auto original = reinterpret_cast<decltype(&Shell_NotifyIconA)>(originals[fShell_NotifyIconA]);
    const BOOL done = original(message, data);
    if (done && message == NIM_ADD) shared->IconAdded[process] = 1;
    if (done && message == NIM_DELETE) shared->IconAdded[process] = 0;
    return done;
}

// The message loop's wait, followed for the driver: a copy waiting there
// with no posted message queued has handled every message it was given (a
// queued one ends the wait at once, but the wait can take longer than the
// driver's glance at it, under emulation above all). Sent messages, the
// driver's own questions among them, are answered inside the wait; what
// else may be pending, such as the painting of a hidden window, is no
// message the driver gave.
BOOL WINAPI GetMessageStub(LPMSG message, HWND window, UINT first, UINT last) {
    if (FaultDecide(fGetMessageA)) return -1;
    const auto original = reinterpret_cast<decltype(&GetMessageA)>(originals[fGetMessageA]);
    shared->Waiting[process] = HIWORD(GetQueueStatus(QS_POSTMESSAGE)) == 0;
    const BOOL got = original(message, window, first, last);
    shared->Waiting[process] = 0;
    InterlockedIncrement(&shared->LoopReturns[process]);
    return got;
}

struct TStubWriter {
    unsigned char* At;
    void Bytes(std::initializer_list<unsigned char> bytes) {
        for (unsigned char b : bytes) *At++ = b;
    }
    void U16(std::uint16_t value) { std::memcpy(At, &value, 2), At += 2; }
    void U32(std::uint32_t value) { std::memcpy(At, &value, 4), At += 4; }
    void U64(std::uint64_t value) { std::memcpy(At, &value, 8), At += 8; }
};

constexpr std::size_t kStubSize = 160;

#if defined(__x86_64__)

// x86-64 code of one stub: keeps the four argument registers (integer and
// floating) across FaultDecide, then jumps to the original or returns the
// failure value.
void WriteStub(unsigned char* code, int function, void* original, std::uint64_t failValue) {
    TStubWriter w{code};
    w.Bytes({0x48, 0x83, 0xEC, 0x68});              // sub rsp, 0x68
    w.Bytes({0x48, 0x89, 0x4C, 0x24, 0x20});        // mov [rsp+0x20], rcx
    w.Bytes({0x48, 0x89, 0x54, 0x24, 0x28});        // mov [rsp+0x28], rdx
    w.Bytes({0x4C, 0x89, 0x44, 0x24, 0x30});        // mov [rsp+0x30], r8
    w.Bytes({0x4C, 0x89, 0x4C, 0x24, 0x38});        // mov [rsp+0x38], r9
    w.Bytes({0x66, 0x0F, 0xD6, 0x44, 0x24, 0x40});  // movq [rsp+0x40], xmm0
    w.Bytes({0x66, 0x0F, 0xD6, 0x4C, 0x24, 0x48});  // movq [rsp+0x48], xmm1
    w.Bytes({0x66, 0x0F, 0xD6, 0x54, 0x24, 0x50});  // movq [rsp+0x50], xmm2
    w.Bytes({0x66, 0x0F, 0xD6, 0x5C, 0x24, 0x58});  // movq [rsp+0x58], xmm3
    w.Bytes({0xB9}), w.U32(static_cast<std::uint32_t>(function));  // mov ecx, function
    w.Bytes({0x48, 0xB8}), w.U64(reinterpret_cast<std::uint64_t>(&FaultDecide));  // mov rax, FaultDecide
    w.Bytes({0xFF, 0xD0});                          // call rax
    w.Bytes({0x48, 0x8B, 0x4C, 0x24, 0x20});        // mov rcx, [rsp+0x20]
    w.Bytes({0x48, 0x8B, 0x54, 0x24, 0x28});        // mov rdx, [rsp+0x28]
    w.Bytes({0x4C, 0x8B, 0x44, 0x24, 0x30});        // mov r8, [rsp+0x30]
    w.Bytes({0x4C, 0x8B, 0x4C, 0x24, 0x38});        // mov r9, [rsp+0x38]
    w.Bytes({0xF3, 0x0F, 0x7E, 0x44, 0x24, 0x40});  // movq xmm0, [rsp+0x40]
    w.Bytes({0xF3, 0x0F, 0x7E, 0x4C, 0x24, 0x48});  // movq xmm1, [rsp+0x48]
    w.Bytes({0xF3, 0x0F, 0x7E, 0x54, 0x24, 0x50});  // movq xmm2, [rsp+0x50]
    w.Bytes({0xF3, 0x0F, 0x7E, 0x5C, 0x24, 0x58});  // movq xmm3, [rsp+0x58]
    w.Bytes({0x48, 0x83, 0xC4, 0x68});              // add rsp, 0x68
    w.Bytes({0x48, 0x85, 0xC0});                    // test rax, rax
    w.Bytes({0x75, 0x0C});                          // jnz fail
    w.Bytes({0x48, 0xB8}), w.U64(reinterpret_cast<std::uint64_t>(original));  // mov rax, original
    w.Bytes({0xFF, 0xE0});                          // jmp rax
    w.Bytes({0x48, 0xB8}), w.U64(failValue);        // fail: mov rax, value
    w.Bytes({0xC3});                                // ret
}

#elif defined(__i386__)

// The bytes of arguments a function takes off the stack as it returns: all
// of them for the system's convention (stdcall), each rounded up to 4
// bytes; none for the C runtime's (cdecl) and a variable argument list,
// whose caller removes them.
template <class TResult, class... TArguments>
constexpr std::uint16_t ArgumentBytes(TResult(__stdcall*)(TArguments...)) {
    return (0 + ... + static_cast<std::uint16_t>((sizeof(TArguments) + 3) / 4 * 4));
}
constexpr std::uint16_t ArgumentBytes(...) { return 0; }

// Each hooked function's, from its declaration.
constexpr std::uint16_t kArgumentBytes[] = {
#define FAULT_ARGUMENT_BYTES(dll, name, value, error) ArgumentBytes(&::name),
    FAULT_FUNCTIONS(FAULT_ARGUMENT_BYTES)
#undef FAULT_ARGUMENT_BYTES
};
static_assert(kArgumentBytes[fGetMessageA] == 16 && kArgumentBytes[fmalloc] == 0 && kArgumentBytes[fwsprintfA] == 0,
              "the calling conventions are told apart");

// i386 code of one stub: FaultDecide (cdecl, which keeps the stack's
// arguments and the registers a call keeps), then a jump to the original,
// or the failure value returned with the arguments a stdcall function
// removes.
void WriteStub(unsigned char* code, int function, void* original, std::uint64_t failValue) {
    TStubWriter w{code};
    w.Bytes({0x68}), w.U32(static_cast<std::uint32_t>(function));  // push function
    w.Bytes({0xB8}), w.U32(reinterpret_cast<std::uint32_t>(&FaultDecide));  // mov eax, FaultDecide
    w.Bytes({0xFF, 0xD0});                          // call eax
    w.Bytes({0x83, 0xC4, 0x04});                    // add esp, 4
    w.Bytes({0x85, 0xC0});                          // test eax, eax
    w.Bytes({0x75, 0x07});                          // jnz fail
    w.Bytes({0xB8}), w.U32(reinterpret_cast<std::uint32_t>(original));  // mov eax, original
    w.Bytes({0xFF, 0xE0});                          // jmp eax
    w.Bytes({0xB8}), w.U32(static_cast<std::uint32_t>(failValue));  // fail: mov eax, value
    if (const std::uint16_t bytes = kArgumentBytes[function])
        w.Bytes({0xC2}), w.U16(bytes);              // ret bytes
    else
        w.Bytes({0xC3});                            // ret
}

#else
#error "the fault injector writes x86-64 and i386 stubs only"
#endif

int FunctionIndex(const char* name) {
    for (int i = 0; i < kFunctionCount; ++i)
        if (std::strcmp(kFunctions[i].Name, name) == 0) return i;
    return -1;
}

// Points each import of a hooked function at its stub.
LONG PatchImports(unsigned char* stubs) {
    LONG patched = 0;
    quantilo::tests::ForEachImport([&](const char*, const char* name, ULONG_PTR* entry) {
        const int function = FunctionIndex(name);
        if (function < 0 || originals[function]) return false;
        void* original = reinterpret_cast<void*>(*entry);
        void* stub = stubs + function * kStubSize;
        if (function == fShell_NotifyIconA)
            stub = reinterpret_cast<void*>(&NotifyIconStub);
        else if (function == fGetMessageA)
            stub = reinterpret_cast<void*>(&GetMessageStub);
        else
            WriteStub(static_cast<unsigned char*>(stub), function, original, kFunctions[function].FailValue);
        if (!quantilo::tests::WriteImport(entry, reinterpret_cast<ULONG_PTR>(stub))) return false;
        originals[function] = original;
        ++patched;
        return false;
    });
    return patched;
}

void Attach() {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kSharedName);
    if (!mapping) return;
    shared = static_cast<TShared*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TShared)));
    if (!shared) return;
    process = InterlockedIncrement(&shared->Processes) - 1;
    if (process >= kProcessCount) process = kProcessCount - 1;
    auto* stubs = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, kStubSize * kFunctionCount, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (!stubs) return;
    shared->Patched[process] = PatchImports(stubs);
    DWORD old = 0;
    VirtualProtect(stubs, kStubSize * kFunctionCount, PAGE_EXECUTE_READ, &old);
}

}  // namespace

// What the program's copy imports, so that the loader loads this library
// before the program's own code runs.
extern "C" __declspec(dllexport) int FaultInjectorPresent() { return 1; }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Attach();
    // Only an orderly end (ExitProcess) detaches the libraries: a process
    // the system ends, as after a stack overflow, does not.
    if (reason == DLL_PROCESS_DETACH && shared) shared->Detached[process] = 1;
    return TRUE;
}
