// A Win32 call whose failure the program cannot go on from.
#pragma once

#include <windows.h>

#include <exception>

namespace quantilo::toolkit {

class EWin32Error : public std::exception {
public:
    // A `code` of 0 is none: the call sets no error code.
    EWin32Error(const char* call, DWORD code, const void* address);
    const char* what() const noexcept override { return FMessage; }
    // Where the failed call was made.
    const void* Address() const { return FAddress; }

private:
    char FMessage[96];  // "CALL failed with error CODE", or "CALL failed"
    const void* FAddress;
};

// Raises EWin32Error for `call` with the thread's last error code.
[[noreturn]] void RaiseLastWin32Error(const char* call);

// Raises EWin32Error for `call`, one that sets no error code (the GDI's
// calls): whatever code the thread holds is an older failure's.
[[noreturn]] void RaiseFailedCall(const char* call);

// `result`, unless it is zero or null, which means `call` failed.
template <class T>
T Win32Check(T result, const char* call) {
    if (!result) RaiseLastWin32Error(call);
    return result;
}

// The same for a call that sets no error code.
template <class T>
T CallCheck(T result, const char* call) {
    if (!result) RaiseFailedCall(call);
    return result;
}

}  // namespace quantilo::toolkit
