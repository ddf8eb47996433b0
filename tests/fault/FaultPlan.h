// What the fault injector and the driver that runs the session share: the
// functions the injector can fail, how each fails, and the named memory
// through which the driver picks the call to fail, announces the session's
// phase and reads back the calls counted.
#pragma once

#include <windows.h>

#include <cstdint>

namespace fault {

// How a function reports failure: the value it returns and, where its
// documentation says to call GetLastError, the code it sets (0: none; GDI
// and the shell set none). kErrno: the C runtime's errno instead.
constexpr long kErrno = -1;
constexpr std::uint64_t kMinusOne = ~std::uint64_t{0};
constexpr std::uint64_t kDword = 0xFFFFFFFFu;

// FAULT(DLL, function, value returned on failure, last error)
#define FAULT_FUNCTIONS(FAULT)                                         \
    FAULT(ADVAPI32, ConvertSidToStringSidA, 0, ERROR_NOT_ENOUGH_MEMORY) \
    FAULT(ADVAPI32, GetTokenInformation, 0, ERROR_ACCESS_DENIED)        \
    FAULT(ADVAPI32, OpenProcessToken, 0, ERROR_ACCESS_DENIED)           \
    FAULT(COMCTL32, InitCommonControlsEx, 0, 0)                         \
    FAULT(GDI32, CreateFontA, 0, 0)                                     \
    FAULT(GDI32, DeleteObject, 0, 0)                                    \
    FAULT(GDI32, GetCharWidth32A, 0, 0)                                 \
    FAULT(GDI32, GetDeviceCaps, 0, 0)                                   \
    FAULT(GDI32, GetTextExtentPoint32A, 0, 0)                           \
    FAULT(GDI32, GetTextExtentPoint32W, 0, 0)                           \
    FAULT(GDI32, GetTextMetricsA, 0, 0)                                 \
    FAULT(GDI32, SelectObject, 0, 0)                                    \
    FAULT(GDI32, SetBkColor, kDword, 0)                                 \
    FAULT(GDI32, SetTextColor, kDword, 0)                               \
    FAULT(KERNEL32, AddVectoredExceptionHandler, 0, 0)                  \
    FAULT(KERNEL32, CloseHandle, 0, ERROR_INVALID_HANDLE)               \
    FAULT(KERNEL32, CreateEventA, 0, ERROR_NOT_ENOUGH_MEMORY)           \
    FAULT(KERNEL32, CreateMutexA, 0, ERROR_NOT_ENOUGH_MEMORY)           \
    FAULT(KERNEL32, CreateSemaphoreA, 0, ERROR_NOT_ENOUGH_MEMORY)       \
    FAULT(KERNEL32, CreateSemaphoreW, 0, ERROR_NOT_ENOUGH_MEMORY)       \
    FAULT(KERNEL32, DuplicateHandle, 0, ERROR_INVALID_HANDLE)           \
    FAULT(KERNEL32, FreeLibrary, 0, ERROR_INVALID_HANDLE)               \
    FAULT(KERNEL32, GetHandleInformation, 0, ERROR_INVALID_HANDLE)      \
    FAULT(KERNEL32, GetConsoleMode, 0, ERROR_INVALID_HANDLE)            \
    FAULT(KERNEL32, GetFileType, 0, ERROR_INVALID_HANDLE)               \
    FAULT(KERNEL32, GetLocaleInfoW, 0, ERROR_INVALID_PARAMETER)         \
    FAULT(KERNEL32, GetModuleFileNameA, 0, ERROR_NOT_ENOUGH_MEMORY)     \
    FAULT(KERNEL32, GetModuleHandleA, 0, ERROR_MOD_NOT_FOUND)           \
    FAULT(KERNEL32, GetModuleHandleW, 0, ERROR_MOD_NOT_FOUND)           \
    FAULT(KERNEL32, GetProcAddress, 0, ERROR_PROC_NOT_FOUND)            \
    FAULT(KERNEL32, GetProcessAffinityMask, 0, ERROR_INVALID_HANDLE)    \
    FAULT(KERNEL32, GetThreadContext, 0, ERROR_INVALID_HANDLE)          \
    FAULT(KERNEL32, GetThreadPriority, 0x7FFFFFFF, ERROR_INVALID_HANDLE) \
    FAULT(KERNEL32, GetStdHandle, kMinusOne, ERROR_INVALID_HANDLE)      \
    FAULT(KERNEL32, MulDiv, kDword, 0)                                  \
    FAULT(KERNEL32, MultiByteToWideChar, 0, ERROR_INVALID_PARAMETER)     \
    FAULT(KERNEL32, OpenProcess, 0, ERROR_ACCESS_DENIED)                \
    FAULT(KERNEL32, PeekNamedPipe, 0, ERROR_BROKEN_PIPE)                \
    FAULT(KERNEL32, ReleaseSemaphore, 0, ERROR_TOO_MANY_POSTS)          \
    FAULT(KERNEL32, RemoveVectoredExceptionHandler, 0, 0)               \
    FAULT(KERNEL32, ResetEvent, 0, ERROR_INVALID_HANDLE)                \
    FAULT(KERNEL32, ResumeThread, kDword, ERROR_INVALID_HANDLE)         \
    FAULT(KERNEL32, SetEvent, 0, ERROR_INVALID_HANDLE)                  \
    FAULT(KERNEL32, SetProcessAffinityMask, 0, ERROR_INVALID_PARAMETER) \
    FAULT(KERNEL32, SetThreadContext, 0, ERROR_INVALID_HANDLE)          \
    FAULT(KERNEL32, SetThreadLocale, 0, ERROR_INVALID_PARAMETER)        \
    FAULT(KERNEL32, SetThreadPriority, 0, ERROR_INVALID_HANDLE)         \
    FAULT(KERNEL32, SuspendThread, kDword, ERROR_INVALID_HANDLE)        \
    FAULT(KERNEL32, TlsAlloc, kDword, ERROR_NOT_ENOUGH_MEMORY)          \
    FAULT(KERNEL32, TlsGetValue, 0, ERROR_INVALID_PARAMETER)            \
    FAULT(KERNEL32, TlsSetValue, 0, ERROR_INVALID_PARAMETER)            \
    FAULT(KERNEL32, VirtualProtect, 0, ERROR_INVALID_ADDRESS)           \
    FAULT(KERNEL32, VirtualQuery, 0, ERROR_INVALID_PARAMETER)           \
    FAULT(KERNEL32, WaitForMultipleObjects, kDword, ERROR_INVALID_HANDLE) \
    FAULT(KERNEL32, WaitForSingleObject, kDword, ERROR_INVALID_HANDLE)  \
    FAULT(KERNEL32, WideCharToMultiByte, 0, ERROR_INSUFFICIENT_BUFFER)  \
    FAULT(KERNEL32, WriteConsoleW, 0, ERROR_NOT_ENOUGH_MEMORY)          \
    FAULT(KERNEL32, WriteFile, 0, ERROR_WRITE_FAULT)                    \
    FAULT(KERNEL32, lstrcpynA, 0, 0)                                    \
    FAULT(msvcrt, malloc, 0, kErrno)                                    \
    FAULT(msvcrt, calloc, 0, kErrno)                                    \
    FAULT(msvcrt, realloc, 0, kErrno)                                   \
    FAULT(msvcrt, _strdup, 0, kErrno)                                   \
    FAULT(msvcrt, _scprintf, kDword, kErrno)                            \
    FAULT(msvcrt, _snprintf, kDword, 0)                                 \
    FAULT(msvcrt, _vsnprintf, kDword, 0)                                \
    FAULT(msvcrt, _beginthreadex, 0, kErrno)                            \
    FAULT(msvcrt, _onexit, 0, 0)                                        \
    FAULT(msvcrt, signal, kMinusOne, kErrno)                            \
    FAULT(msvcrt, fprintf, kDword, kErrno)                              \
    FAULT(msvcrt, printf, kDword, kErrno)                               \
    FAULT(msvcrt, vfprintf, kDword, kErrno)                             \
    FAULT(msvcrt, fwrite, 0, kErrno)                                    \
    FAULT(msvcrt, fputs, kDword, kErrno)                                \
    FAULT(msvcrt, fputc, kDword, kErrno)                                \
    FAULT(msvcrt, fflush, kDword, kErrno)                               \
    FAULT(msvcrt, _read, kDword, kErrno)                                \
    FAULT(msvcrt, _setmode, kDword, kErrno)                             \
    FAULT(msvcrt, _get_osfhandle, kMinusOne, kErrno)                    \
    FAULT(SHELL32, Shell_NotifyIconA, 0, 0)                             \
    FAULT(USER32, AdjustWindowRectEx, 0, ERROR_INVALID_PARAMETER)       \
    FAULT(USER32, AllowSetForegroundWindow, 0, ERROR_ACCESS_DENIED)     \
    FAULT(USER32, CreateWindowExA, 0, ERROR_NOT_ENOUGH_MEMORY)          \
    FAULT(USER32, DestroyIcon, 0, ERROR_INVALID_ICON_HANDLE)            \
    FAULT(USER32, DestroyWindow, 0, ERROR_INVALID_WINDOW_HANDLE)        \
    FAULT(USER32, DrawIconEx, 0, ERROR_INVALID_ICON_HANDLE)             \
    FAULT(USER32, EnumWindows, 0, ERROR_NOT_ENOUGH_MEMORY)              \
    FAULT(USER32, FillRect, 0, 0)                                       \
    FAULT(USER32, GetClassNameA, 0, ERROR_INVALID_WINDOW_HANDLE)        \
    FAULT(USER32, GetClientRect, 0, ERROR_INVALID_WINDOW_HANDLE)        \
    FAULT(USER32, GetDC, 0, 0)                                          \
    FAULT(USER32, GetMessageA, kDword, ERROR_INVALID_WINDOW_HANDLE)     \
    FAULT(USER32, GetSysColorBrush, 0, 0)                               \
    FAULT(USER32, GetSystemMetrics, 0, 0)                               \
    FAULT(USER32, GetWindowRect, 0, ERROR_INVALID_WINDOW_HANDLE)        \
    FAULT(USER32, GetWindowTextLengthW, 0, ERROR_INVALID_WINDOW_HANDLE) \
    FAULT(USER32, GetWindowTextW, 0, ERROR_INVALID_WINDOW_HANDLE)       \
    FAULT(USER32, GetWindowThreadProcessId, 0, ERROR_INVALID_WINDOW_HANDLE) \
    FAULT(USER32, LoadCursorA, 0, ERROR_RESOURCE_NAME_NOT_FOUND)        \
    FAULT(USER32, LoadImageA, 0, ERROR_RESOURCE_NAME_NOT_FOUND)         \
    FAULT(USER32, MapWindowPoints, 0, ERROR_INVALID_WINDOW_HANDLE)      \
    FAULT(USER32, MessageBoxA, 0, ERROR_NOT_ENOUGH_MEMORY)              \
    FAULT(USER32, OffsetRect, 0, 0)                                     \
    FAULT(USER32, RegisterClassExA, 0, ERROR_NOT_ENOUGH_MEMORY)         \
    FAULT(USER32, RegisterWindowMessageA, 0, ERROR_NOT_ENOUGH_MEMORY)   \
    FAULT(USER32, ReleaseDC, 0, 0)                                      \
    FAULT(USER32, SendMessageA, 0, ERROR_INVALID_WINDOW_HANDLE)         \
    FAULT(USER32, SendMessageTimeoutA, 0, ERROR_TIMEOUT)                \
    FAULT(USER32, SetFocus, 0, ERROR_INVALID_WINDOW_HANDLE)             \
    FAULT(USER32, SetForegroundWindow, 0, 0)                            \
    FAULT(USER32, SetWindowPos, 0, ERROR_INVALID_WINDOW_HANDLE)         \
    FAULT(USER32, SetWindowTextA, 0, ERROR_NOT_ENOUGH_MEMORY)           \
    FAULT(USER32, SystemParametersInfoA, 0, ERROR_INVALID_PARAMETER)    \
    FAULT(USER32, UnregisterClassA, 0, ERROR_CLASS_DOES_NOT_EXIST)      \
    FAULT(USER32, wsprintfA, 0, 0)

enum TFunction : int {
#define FAULT_ENUM(dll, name, value, error) f##name,
    FAULT_FUNCTIONS(FAULT_ENUM)
#undef FAULT_ENUM
    kFunctionCount
};

struct TFunctionInfo {
    const char* Dll;
    const char* Name;
    std::uint64_t FailValue;
    long LastError;
};

inline constexpr TFunctionInfo kFunctions[] = {
#define FAULT_INFO(dll, name, value, error) {#dll, #name, value, error},
    FAULT_FUNCTIONS(FAULT_INFO)
#undef FAULT_INFO
};

// The session's phases, in the order the driver runs them; a session ends
// either by its close or by the end of the Windows session. Calls are
// counted per process (the first copy, the second start), phase and
// function; call N is the Nth call of a function in a phase.
#define FAULT_PHASES(PHASE) \
    PHASE(start)            \
    PHASE(bytes)            \
    PHASE(invalid)          \
    PHASE(click1)           \
    PHASE(click2)           \
    PHASE(esc)              \
    PHASE(second)           \
    PHASE(broadcast)        \
    PHASE(kib)              \
    PHASE(taskbar)          \
    PHASE(close)            \
    PHASE(endsession)

enum TPhase : int {
#define FAULT_PHASE_ENUM(name) p_##name,
    FAULT_PHASES(FAULT_PHASE_ENUM)
#undef FAULT_PHASE_ENUM
    kPhaseCount
};

inline constexpr const char* kPhaseNames[] = {
#define FAULT_PHASE_NAME(name) #name,
    FAULT_PHASES(FAULT_PHASE_NAME)
#undef FAULT_PHASE_NAME
};

constexpr int kProcessCount = 2;  // the first copy, the second start
enum TMode : int { kModeNone = 0, kModeOnce = 1, kModeFrom = 2 };

// The named memory, made by the driver before the program starts; a
// program started without it runs untouched.
constexpr const char* kSharedName = "Local\\QuantiloFaultPlan";

struct TShared {
    // Chosen by the driver: in process Process, fail call Call (from 1) of
    // Function in Phase; in kModeFrom every later call of it too.
    LONG Mode;
    LONG Process;
    LONG Function;
    LONG Phase;
    LONG Call;
    // Written by the driver as the session goes on.
    volatile LONG CurrentPhase;
    // Written by the injector.
    volatile LONG Processes;       // injectors attached so far
    volatile LONG Patched[kProcessCount];  // functions found in the import table
    volatile LONG Fired;           // calls failed
    volatile LONG FirstFiredPhase;
    volatile LONG IconAdded[kProcessCount];  // by a successful NIM_ADD, until a NIM_DELETE
    volatile LONG Waiting[kProcessCount];    // inside the message loop's GetMessageA, nothing queued
    volatile LONG LoopReturns[kProcessCount];  // times it returned
    volatile LONG Detached[kProcessCount];   // the process ended by ExitProcess, not killed
    volatile LONG Calls[kProcessCount][kPhaseCount][kFunctionCount];
};

}  // namespace fault
