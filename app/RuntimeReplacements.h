// What the stand-ins for parts of the C++ runtime (app/RuntimeReplacements.cpp,
// app/ExceptionRuntime.cpp) share with the programs linking them and their
// tests.
#pragma once

#include <cstddef>

namespace quantilo {

// The runtime's record before each thrown object (libstdc++'s
// __cxa_refcounted_exception: a reference count, then the ABI's
// __cxa_exception, which ends with the unwinder's _Unwind_Exception).
inline constexpr std::size_t kThrownObjectHeaderSize = sizeof(void*) == 8 ? 160 : 96;

// Memory ran out where nothing can report it as a failure: each program
// linking app/ExceptionRuntime.cpp ends itself here, without allocating,
// with exit code 1.
[[noreturn]] void EndOutOfMemory() noexcept;

}  // namespace quantilo
