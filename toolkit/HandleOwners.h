// Owners of the handles the window layer makes: each frees its handle once,
// in its destructor, so that members go in the reverse order of their making.
#pragma once

#include <windows.h>

#include <utility>

// The start of the program's own image, set by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace quantilo::toolkit {

// The program's module, whose resources and window classes these are: known
// from the link, where a lookup by GetModuleHandleA could fail.
inline HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

template <class THandle, void (*Free)(THandle)>
class THandleOwner {
public:
    THandleOwner() = default;
    explicit THandleOwner(THandle handle) noexcept : FHandle(handle) {}
    THandleOwner(THandleOwner&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
    // The handle held before is freed here and now, once the new one is
    // held, as unique_ptr frees its object.
    THandleOwner& operator=(THandleOwner&& other) noexcept {
        const THandle before = std::exchange(FHandle, std::exchange(other.FHandle, nullptr));
        if (before) Free(before);
        return *this;
    }
    ~THandleOwner() {
        if (FHandle) Free(FHandle);
    }

    THandle Get() const noexcept { return FHandle; }

private:
    THandle FHandle = nullptr;
};

inline void FreeFont(HFONT font) { DeleteObject(font); }
inline void FreeIcon(HICON icon) { DestroyIcon(icon); }
inline void UnregisterWindowClass(const char* name) { UnregisterClassA(name, ProgramInstance()); }

using TFontHandle = THandleOwner<HFONT, FreeFont>;
using TIconHandle = THandleOwner<HICON, FreeIcon>;
// A window class of the program's, by its name; its windows must go first.
using TWindowClass = THandleOwner<const char*, UnregisterWindowClass>;

}  // namespace quantilo::toolkit
