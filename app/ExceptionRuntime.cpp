// The C++ runtime's exception record and thrown objects, replaced for the
// window program and the Windows console tool alike, through the linker's
// symbol wrapping (cmake/ExceptionRuntime.cmake lists the symbols).
//
// The runtime's first throw makes the thread's exception record in
// thread-local storage through the threads library, with allocations and
// system calls whose failure ends the process with no word (an abort or a
// crash). Its throw takes an emergency reserve under a lock that
// allocates, and a failure there throws again until the stack runs out. So
// the exception machinery gets its memory here and keeps one record for
// the one thread that throws.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "app/RuntimeReplacements.h"

namespace {

// What the runtime keeps of the exceptions in hand (__cxa_eh_globals): the
// ones caught and being handled, and the count of those not caught yet.
struct TExceptionsInHand {
    void* Caught;
    unsigned int Uncaught;
};
TExceptionsInHand gExceptionsInHand;
// The thread the record is for: the first that asks for it. No thread's
// identifier is 0.
std::atomic<DWORD> gRecordThread{0};

// A second thread that throws would share the first one's record, and
// each would catch, rethrow or finish the other's exceptions: that fault
// ends the program at once, as a failure nothing catches does.
void* ExceptionsInHand() noexcept {
    const DWORD thread = GetCurrentThreadId();
    DWORD owner = 0;
    if (!gRecordThread.compare_exchange_strong(owner, thread, std::memory_order_relaxed) && owner != thread)
        std::abort();
    return &gExceptionsInHand;
}

}  // namespace

extern "C" {

// __cxa_allocate_exception(size): the thrown object, after the runtime's
// header, aligned as malloc aligns. No memory for it: the program ends.
void* __wrap___cxa_allocate_exception(std::size_t size) noexcept {
    auto* const block = static_cast<char*>(std::malloc(quantilo::kThrownObjectHeaderSize + size));
    if (block == nullptr) quantilo::EndOutOfMemory();
    std::memset(block, 0, quantilo::kThrownObjectHeaderSize);
    return block + quantilo::kThrownObjectHeaderSize;
}
void __wrap___cxa_free_exception(void* object) noexcept {
    std::free(static_cast<char*>(object) - quantilo::kThrownObjectHeaderSize);
}

// __cxa_get_globals() and __cxa_get_globals_fast(): the programs throw on
// their one thread only.
void* __wrap___cxa_get_globals() noexcept { return ExceptionsInHand(); }
void* __wrap___cxa_get_globals_fast() noexcept { return ExceptionsInHand(); }

}  // extern "C"
