// The program's import table, for tests only: each function it imports by
// name, with its library and the entry the loader wrote the function's
// address into, and the writing of such an entry. The test-only import
// patch and the fault injector both send calls elsewhere through it.
#pragma once

#include <windows.h>

namespace quantilo::tests {

// Calls visit(library, function, entry) for each function the process's
// program file imports by name (one imported by number only has no name),
// until visit returns true.
template <class TVisit>
void ForEachImport(TVisit&& visit) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        const auto* libraryName = reinterpret_cast<const char*>(base + library->Name);
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++address) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (visit(libraryName, reinterpret_cast<const char*>(byName->Name),
                      reinterpret_cast<ULONG_PTR*>(&address->u1.Function)))
                return;
        }
    }
}

// Writes an entry of the import table, which the loader may leave
// read-only; false, with nothing written, when it cannot be made writable.
// An entry left writable after the write does no harm.
inline bool WriteImport(ULONG_PTR* entry, ULONG_PTR value) {
    DWORD protection = 0;
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection)) return false;
    *entry = value;
    VirtualProtect(entry, sizeof *entry, protection, &protection);
    return true;
}

}  // namespace quantilo::tests
