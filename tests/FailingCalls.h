// For tests only: every call of a set of imported functions counted, and
// one chosen call among them failed the way its function's documentation
// says it fails, through the import patch. Running a step once for each of
// its calls fails every call it makes in turn.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ImportPatch.h"

namespace quantilo::tests {

// The calls counted across the set, and the one to fail.
struct TCallCount {
    static inline int Counted = 0;
    static inline int ToFail = 0;  // 1 for the next call counted; 0 for none
    static inline std::string Failed;

    static void Start(int toFail) {
        Counted = 0;
        ToFail = toFail;
        Failed.clear();
    }
    // Whether this call of `function` is the one to fail.
    static bool FailsNow(const char* function) {
        if (++Counted != ToFail) return false;
        Failed = function;
        return true;
    }
};

// A stand-in for one function of type TFunction; `Tag` tells apart the
// functions of one type.
template <int Tag, class TFunction>
struct TFailable;
template <int Tag, class TResult, class... TArguments>
struct TFailable<Tag, TResult WINAPI(TArguments...)> {
    static inline TResult(WINAPI* Real)(TArguments...) = nullptr;
    static inline const char* Name = nullptr;
    static inline TResult Failure{};
    static inline DWORD Error = 0;  // 0: the function sets no last error

    static TResult WINAPI StandIn(TArguments... arguments) {
        if (!TCallCount::FailsNow(Name)) return Real(arguments...);
        if (Error != 0) SetLastError(Error);
        return Failure;
    }
};

// The patches of a set of functions, held for as long as the set lives.
class TFailableCalls {
public:
    // Counts, and fails when chosen, the program's calls of `function`; false
    // if the program does not import it.
    template <int Tag, class TFunction, class TResult>
    bool Add(const char* dll, const char* function, TResult failure, DWORD error) {
        using TStandIn = TFailable<Tag, TFunction>;
        auto patch = std::make_unique<TImportPatch>(dll, function, reinterpret_cast<const void*>(&TStandIn::StandIn));
        if (!patch->Applied()) return false;
        TStandIn::Real = patch->Original<TFunction>();
        TStandIn::Name = function;
        TStandIn::Failure = failure;
        TStandIn::Error = error;
        FPatches.push_back(std::move(patch));
        return true;
    }

private:
    std::vector<std::unique_ptr<TImportPatch>> FPatches;
};

}  // namespace quantilo::tests
