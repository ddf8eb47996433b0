// One running copy per user in a session: a second start hands over to the
// copy already running, which shows its window, and ends.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/Application.h"
#include "toolkit/HandleOwners.h"

namespace quantilo {

// A kernel object's handle, closed once.
inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }
using TKernelHandle = toolkit::THandleOwner<HANDLE, CloseKernelHandle>;

// The name of the object the running copy holds: in the session's own
// namespace, and carrying the user's security identifier, so that neither
// another session nor another user's program can take it before us. Empty
// when the identifier cannot be read.
std::string RunningCopyObjectName();

// Held for the life of the process. Whoever else holds the name (a copy
// still starting, a hung one, a program squatting on it) gets a short wait
// for an answer and then starts on its own.
class TRunningCopy {
public:
    TRunningCopy();

    // True when another copy holds the name and has shown its window: this
    // one ends with exit code 0 before making any window of its own.
    bool HandedOver() const { return FHandedOver; }

    // Lets the running copy answer a second start by bringing its main form
    // to the front.
    static void AnswerSecondStarts(toolkit::TApplication& application);

private:
    TKernelHandle FObject;
    bool FHandedOver = false;
};

}  // namespace quantilo
