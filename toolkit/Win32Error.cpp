// The failure a failed Win32 call raises, with the call's name and address.
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

EWin32Error::EWin32Error(const char* call, DWORD code, const void* address)
    : FAddress(address) {
    wsprintfA(FMessage, code ? "%.60s failed with error %lu" : "%.60s failed", call, code);
}

// Not inlined, so that the return address is in the code that made the call.
[[gnu::noinline]] void RaiseLastWin32Error(const char* call) {
    throw EWin32Error(call, GetLastError(), __builtin_return_address(0));
}

[[gnu::noinline]] void RaiseFailedCall(const char* call) {
    throw EWin32Error(call, 0, __builtin_return_address(0));
}

}  // namespace quantilo::toolkit
