// Functions of system libraries looked up at run time, for what an older
// system lacks: the program still starts there, and does without them.
#pragma once

#include <windows.h>

namespace quantilo::toolkit {

// The function `name` of the loaded `library`, by the type of its
// declaration; null where the library, or the function in it, is missing.
template <class TFunction>
[[gnu::always_inline]] inline TFunction* LibraryFunction(HMODULE library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<TFunction*>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace quantilo::toolkit
