// The program shell: start-up in its fixed order, the message loop, the end
// of the process, and the box a fatal failure ends it with.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "toolkit/Application.h"

namespace quantilo {

// Puts the program's floating-point settings back (x87::kProgramControlWord).
void ResetFloatingPoint();

// The show command the launcher asked for, or SW_SHOWDEFAULT.
int LauncherShowCommand();

// Start-up up to the application object: the floating-point unit, the
// launcher's show command, the regional settings, the application window.
std::unique_ptr<toolkit::TApplication> StartShell();

// Runs the program with the forms `createForms` makes; the exit code.
int RunProgram(void (*createForms)(toolkit::TApplication& application));

// The name of a failure's class, without its namespaces.
std::string FailureKindName(const std::type_info& kind);

// The text of the box that a fatal failure (one during start-up, or the
// message loop's own) ends the program with; empty if the C runtime cannot
// format it.
std::string FatalFailureText(const std::exception& failure, const std::string& moduleName);

}  // namespace quantilo
