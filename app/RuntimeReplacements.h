// What the program's stand-ins for parts of the C++ runtime
// (app/RuntimeReplacements.cpp) share with their tests.
#pragma once

#include <cstddef>

namespace quantilo {

// The runtime's record before each thrown object (libstdc++'s
// __cxa_refcounted_exception: a reference count, then the ABI's
// __cxa_exception, which ends with the unwinder's _Unwind_Exception).
inline constexpr std::size_t kThrownObjectHeaderSize = sizeof(void*) == 8 ? 160 : 96;

}  // namespace quantilo
