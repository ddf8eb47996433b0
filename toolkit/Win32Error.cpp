#include "Win32Error.h"

#include <string>

namespace quantilo::toolkit {

EWin32Error::EWin32Error(const char* call, DWORD code, const void* address)
    : std::runtime_error(std::string(call) + " failed with error " + std::to_string(code)),
      FCode(code),
      FAddress(address) {}

// Not inlined, so that the return address is in the code that made the call.
[[gnu::noinline]] void RaiseLastWin32Error(const char* call) {
    throw EWin32Error(call, GetLastError(), __builtin_return_address(0));
}

}  // namespace quantilo::toolkit
