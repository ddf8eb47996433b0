// The program's main block.
#include <windows.h>

#include <commctrl.h>

#include "../engine/NumberSettings.h"
#include "../engine/X87ControlWord.h"
#include "../toolkit/Application.h"
#include "../ui/MainFormUnit.h"

using namespace quantilo;

namespace {

// 64-bit significand, round to nearest. Overflow is detected from results,
// so every exception stays masked: C++ cannot recover from a trap.
constexpr std::uint16_t kProgramControlWord = 0x133F;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    x87::Reset();
    x87::SetControlWord(kProgramControlWord);
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    LoadNumberSettings();

    toolkit::Application.Initialize();
    toolkit::Application.CreateForm(MainForm);
    toolkit::Application.Run();
    toolkit::Application.Terminate();
    return 0;
}
