// For tests only: this program's own calls of one imported function sent to
// a stand-in, through the function's entry in the program's import table,
// for as long as the patch lives. The code linked into the test calls
// every system and C runtime function through that table, so a stand-in
// that fails makes the real code see the call fail.
#pragma once

#include <windows.h>

#include <cstring>

#include "tests/ImportTable.h"

namespace quantilo::tests {

class TImportPatch {
public:
    TImportPatch(const char* dll, const char* function, const void* standIn) {
        ForEachImport([&](const char* library, const char* name, ULONG_PTR* entry) {
            if (lstrcmpiA(library, dll) != 0 || std::strcmp(name, function) != 0) return false;
            const ULONG_PTR original = *entry;
            if (WriteImport(entry, reinterpret_cast<ULONG_PTR>(standIn))) FEntry = entry, FOriginal = original;
            return true;
        });
    }
    ~TImportPatch() {
        if (FEntry) WriteImport(FEntry, FOriginal);
    }
    TImportPatch(const TImportPatch&) = delete;
    TImportPatch& operator=(const TImportPatch&) = delete;

    // False when the program imports no such function, or its entry cannot
    // be written.
    bool Applied() const { return FEntry != nullptr; }
    // The function itself, for a stand-in that passes some calls on.
    template <class TFunction>
    TFunction* Original() const {
        return reinterpret_cast<TFunction*>(FOriginal);
    }

private:
    ULONG_PTR* FEntry = nullptr;
    ULONG_PTR FOriginal = 0;
};

// A stand-in for WideCharToMultiByte that gives the length asked for and
// fails the conversion itself; the patch that installs it sets the real one.
inline decltype(&WideCharToMultiByte) gRealWideCharToMultiByte = nullptr;
inline int WINAPI FailingConversion(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR text,
                                    int size, LPCCH defaultChar, LPBOOL usedDefault) {
    if (text == nullptr)
        return gRealWideCharToMultiByte(codePage, flags, wide, wideLength, text, size, defaultChar, usedDefault);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
}

}  // namespace quantilo::tests
