// The runtime's default answer to a failure nothing catches prints the
// failure's type by name, and its name decoder is as large as the rest of
// the program. Every failure is caught by the shell, so that answer is never
// needed: a plain abort replaces it.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
