// The program's main block.
#include <windows.h>

#include "ui/MainFormUnit.h"
#include "app/ProgramShell.h"

using namespace quantilo;

// RunProgram calls this after StartShell and AnswerSecondStarts; its result is the process's exit
// code.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunProgram([](toolkit::TApplication& application) { application.CreateForm(MainForm); });
}
