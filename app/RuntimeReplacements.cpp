// Parts of the C++ runtime that the program replaces to stay small, through
// the linker's symbol wrapping: app/CMakeLists.txt links with
// -Wl,--wrap=SYMBOL for each, so that every reference to SYMBOL, the
// runtime's own included, goes to __wrap_SYMBOL below, and the runtime's
// definition is never linked. The names are the compiler's encodings of the
// functions named in the comments.
//
// The runtime's answer to a failure nothing catches prints the failure's
// type by name, and its name decoder is as large as the rest of the
// program. Only a fault reaches it: every window procedure catches any
// failure, and the shell every std::exception of the start-up and the
// message loop, the only kind the program and its runtime raise (the
// helpers below included). For a fault a plain abort will do.
//
// The standard library raises its own errors (a string too long, a bad
// index) through the helpers below; the runtime's versions build their
// messages with a second string implementation of 20 KB. These raise small
// failures instead, which the shell reports like any other.
//
// Memory that runs out ends the program at the allocation that failed
// (quantilo::EndOutOfMemory): the runtime's own ways of going on from there
// need memory themselves. The exception record and thrown objects, which
// the console tool replaces too, are in app/ExceptionRuntime.cpp.
#include <cstdlib>
#include <exception>
#include <new>

#include "app/RuntimeReplacements.h"

namespace {

class ERuntimeFailure final : public std::exception {
public:
    explicit ERuntimeFailure(const char* message) : FMessage(message) {}
    const char* what() const noexcept override { return FMessage; }

private:
    const char* FMessage;
};

}  // namespace

extern "C" {

void* __real_malloc(std::size_t size);

// malloc(size): never null. Every allocation of the program and its
// runtimes comes here, the C runtime's start included.
void* __wrap_malloc(std::size_t size) {
    void* const block = __real_malloc(size);
    if (block == nullptr) quantilo::EndOutOfMemory();
    return block;
}

// __gnu_cxx::__verbose_terminate_handler()
void __wrap__ZN9__gnu_cxx27__verbose_terminate_handlerEv() { std::abort(); }

// std::__throw_bad_alloc()
[[noreturn]] void __wrap__ZSt17__throw_bad_allocv() { throw std::bad_alloc(); }
// std::__throw_bad_array_new_length()
[[noreturn]] void __wrap__ZSt28__throw_bad_array_new_lengthv() { throw std::bad_alloc(); }
// std::__throw_length_error(const char*)
[[noreturn]] void __wrap__ZSt20__throw_length_errorPKc(const char* message) {
    throw ERuntimeFailure(message);
}
// std::__throw_logic_error(const char*)
[[noreturn]] void __wrap__ZSt19__throw_logic_errorPKc(const char* message) {
    throw ERuntimeFailure(message);
}
// std::__throw_out_of_range(const char*)
[[noreturn]] void __wrap__ZSt20__throw_out_of_rangePKc(const char* message) {
    throw ERuntimeFailure(message);
}
// std::__throw_out_of_range_fmt(const char* format, ...): the format holds
// printf-style fields the runtime would fill in; a fixed text says what
// went wrong without them.
[[noreturn]] void __wrap__ZSt24__throw_out_of_range_fmtPKcz(const char*, ...) {
    throw ERuntimeFailure("Index out of range");
}
// std::__throw_invalid_argument(const char*)
[[noreturn]] void __wrap__ZSt24__throw_invalid_argumentPKc(const char* message) {
    throw ERuntimeFailure(message);
}
// std::__throw_bad_function_call()
[[noreturn]] void __wrap__ZSt25__throw_bad_function_callv() { throw ERuntimeFailure("bad function call"); }

}  // extern "C"
