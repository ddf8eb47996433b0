// Parts of the C++ runtime that the program replaces to stay small.
//
// The runtime's answer to a failure nothing catches prints the failure's
// type by name, and its name decoder is as large as the rest of the
// program. Every failure is caught by the shell, so a plain abort will do.
//
// The standard library raises its own errors (a string too long, a bad
// index) through the helpers below; the runtime's versions build their
// messages with a second string implementation of 20 KB. These raise small
// failures instead, which the shell reports like any other.
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>

namespace {

class ERuntimeFailure final : public std::exception {
public:
    explicit ERuntimeFailure(const char* message) : FMessage(message) {}
    const char* what() const noexcept override { return FMessage; }

private:
    const char* FMessage;
};

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_alloc(); }
void __throw_length_error(const char* message) { throw ERuntimeFailure(message); }
void __throw_logic_error(const char* message) { throw ERuntimeFailure(message); }
void __throw_out_of_range(const char* message) { throw ERuntimeFailure(message); }
void __throw_out_of_range_fmt(const char* format, ...) { throw ERuntimeFailure(format); }
void __throw_invalid_argument(const char* message) { throw ERuntimeFailure(message); }
void __throw_bad_function_call() { throw ERuntimeFailure("bad function call"); }

}  // namespace std
