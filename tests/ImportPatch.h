// For tests only: this program's own calls of one imported function sent to
// a stand-in, through the function's entry in the program's import table,
// for as long as the patch lives. The code linked into the test calls
// every system and C runtime function through that table, so a stand-in
// that fails makes the real code see the call fail.
#pragma once

#include <windows.h>

#include <cstring>

namespace quantilo::tests {

class TImportPatch {
public:
    TImportPatch(const char* dll, const char* function, const void* standIn) {
        auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             library->Name != 0; ++library) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), dll) != 0) continue;
            const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
            auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
            for (; name->u1.AddressOfData != 0; ++name, ++address) {
                if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
                FEntry = reinterpret_cast<ULONG_PTR*>(&address->u1.Function);
                FOriginal = *FEntry;
                Write(reinterpret_cast<ULONG_PTR>(standIn));
                return;
            }
        }
    }
    ~TImportPatch() {
        if (FEntry) Write(FOriginal);
    }
    TImportPatch(const TImportPatch&) = delete;
    TImportPatch& operator=(const TImportPatch&) = delete;

    // False when the program imports no such function.
    bool Applied() const { return FEntry != nullptr; }
    // The function itself, for a stand-in that passes some calls on.
    template <class TFunction>
    TFunction* Original() const {
        return reinterpret_cast<TFunction*>(FOriginal);
    }

private:
    void Write(ULONG_PTR value) {
        DWORD protection = 0;
        VirtualProtect(FEntry, sizeof *FEntry, PAGE_READWRITE, &protection);
        *FEntry = value;
        VirtualProtect(FEntry, sizeof *FEntry, protection, &protection);
    }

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
