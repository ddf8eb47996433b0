// What a screen reader finds in the main window, read inside its process
// (Wine offers the accessibility interfaces to no other): each control's
// name, role and state, and the event that announces an error mark as it
// appears, away from the focus.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramShell.h"
#include "engine/X87ControlWord.h"
#include "tests/window/Driver.h"
#include "ui/MainFormUnit.h"

namespace quantilo {
namespace {

using toolkit::TApplication;

// What MSAA tells of a control's own object.
struct TAccessible {
    std::string Name;
    LONG Role = 0;
    LONG State = 0;
};

std::string Narrow(BSTR text) {
    char narrow[256] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    return narrow;
}

TAccessible Read(HWND control) {
    IAccessible* object = nullptr;
    // By __uuidof: the import library's IID_IAccessible is the address of
    // a stub, not the interface's identifier.
    const HRESULT found = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&object));
    if (FAILED(found) || object == nullptr) {
        char failed[64];
        std::snprintf(failed, sizeof failed, "(no object: %08lx)", static_cast<unsigned long>(found));
        return {failed};
    }
    TAccessible read;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    read.Name = object->get_accName(self, &name) == S_OK && name ? Narrow(name) : "(no name)";
    SysFreeString(name);
    VARIANT value{};
    if (object->get_accRole(self, &value) == S_OK && value.vt == VT_I4) read.Role = value.lVal;
    VariantClear(&value);
    if (object->get_accState(self, &value) == S_OK && value.vt == VT_I4) read.State = value.lVal;
    VariantClear(&value);
    object->Release();
    return read;
}

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        FApplication = StartShell();
        FApplication->CreateForm(MainForm);
        MainForm->SetVisible(true);
    }
    void TearDown() override {
        FApplication->Terminate();
        FApplication.reset();
    }

    static HWND Control(int id) { return GetDlgItem(MainForm->Handle(), id); }

    // Keystrokes into a box, as the keyboard's characters reach it.
    static void Type(int box, const char* keys) {
        for (const char* key = keys; *key; ++key) SendMessageA(Control(box), WM_CHAR, static_cast<WPARAM>(*key), 1);
    }

    std::unique_ptr<TApplication> FApplication;
};

constexpr int kBoxes[] = {idBytesEdit, idKEdit, idMEdit, idGEdit};
constexpr int kMarks[] = {idErrorImage1, idErrorImage2, idErrorImage3, idErrorImage4};

// The boxes are named by their captions, the marks by what they mean for
// their box; a hidden mark is invisible to a screen reader, a shown one not.
TEST_F(Accessibility, EveryControlIsNamedAndAMarkIsSeenOnlyWhileShown) {
    const struct {
        int Id;
        const char* Name;
        LONG Role;
    } controls[] = {
        {idLabel1, "Bytes", ROLE_SYSTEM_STATICTEXT},
        {idLabel2, "KiB", ROLE_SYSTEM_STATICTEXT},
        {idLabel3, "MiB", ROLE_SYSTEM_STATICTEXT},
        {idLabel4, "GiB", ROLE_SYSTEM_STATICTEXT},
        {idBytesEdit, "Bytes", ROLE_SYSTEM_TEXT},
        {idKEdit, "KiB", ROLE_SYSTEM_TEXT},
        {idMEdit, "MiB", ROLE_SYSTEM_TEXT},
        {idGEdit, "GiB", ROLE_SYSTEM_TEXT},
        {idErrorImage1, "Bytes: not a valid number", ROLE_SYSTEM_STATICTEXT},
        {idErrorImage2, "KiB: not a valid number", ROLE_SYSTEM_STATICTEXT},
        {idErrorImage3, "MiB: not a valid number", ROLE_SYSTEM_STATICTEXT},
        {idErrorImage4, "GiB: not a valid number", ROLE_SYSTEM_STATICTEXT},
    };
    const auto expectAll = [&](bool marksShown) {
        for (const auto& control : controls) {
            const TAccessible read = Read(Control(control.Id));
            const bool mark = control.Id >= idErrorImage1;
            EXPECT_EQ(read.Name, control.Name) << "control " << control.Id;
            // Wine's oleacc gives a static control the role of a plain client.
            if (control.Role != ROLE_SYSTEM_STATICTEXT || read.Role != ROLE_SYSTEM_CLIENT) {
                EXPECT_EQ(read.Role, control.Role) << "control " << control.Id;
            }
            if (control.Role == ROLE_SYSTEM_TEXT) {
                EXPECT_NE(read.State & STATE_SYSTEM_FOCUSABLE, 0) << "control " << control.Id;
            }
            EXPECT_EQ((read.State & STATE_SYSTEM_INVISIBLE) != 0, mark && !marksShown)
                << "control " << control.Id << ", marks shown " << marksShown;
        }
    };
    expectAll(false);
    // A mark stays until the next valid entry: an invalid text in each box
    // shows all four.
    for (int box : kBoxes) Type(box, "x");
    for (int mark : kMarks) ASSERT_TRUE(IsWindowVisible(Control(mark))) << mark;
    expectAll(true);
    Type(idBytesEdit, "\b1");
    for (int mark : kMarks) ASSERT_FALSE(IsWindowVisible(Control(mark))) << mark;
    expectAll(false);
}

// The events a screen reader hears about live regions, from an
// out-of-context hook as a screen reader's: the window each was raised for.
std::vector<HWND> gLiveRegionChanges;

void CALLBACK RecordLiveRegionChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                                     DWORD) {
    if (event == EVENT_OBJECT_LIVEREGIONCHANGED && object == OBJID_CLIENT && child == CHILDID_SELF)
        gLiveRegionChanges.push_back(window);
}

// The controls whose live-region changes were raised since the last call.
// Events come in the order they are raised: one raised here for the form
// itself comes after every one the program raised before it.
std::vector<int> LiveRegionChanges() {
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, MainForm->Handle(), OBJID_CLIENT, CHILDID_SELF);
    EXPECT_TRUE(driver::PumpUntil([] {
        return !gLiveRegionChanges.empty() && gLiveRegionChanges.back() == MainForm->Handle();
    })) << "the hook heard nothing";
    std::vector<int> changes;
    for (HWND window : gLiveRegionChanges)
        if (window != MainForm->Handle()) changes.push_back(GetDlgCtrlID(window));
    gLiveRegionChanges.clear();
    return changes;
}

// A mark is announced each time it appears, and only then: not while it
// stays, not as it goes, never for a valid keystroke.
TEST_F(Accessibility, AMarkIsAnnouncedEachTimeItAppears) {
    gLiveRegionChanges.clear();
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                        RecordLiveRegionChange, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const struct {
        const char* Case;
        int Box;
        const char* Keys;
        std::vector<int> Announced;
    } steps[] = {
        {"valid keystrokes", idBytesEdit, "2048", {}},
        {"an invalid one", idBytesEdit, "x", {idErrorImage1}},
        {"another while the mark stays", idBytesEdit, "y", {}},
        {"valid again, the mark goes", idBytesEdit, "\b\b", {}},
        {"invalid again", idBytesEdit, "x", {idErrorImage1}},
        {"an invalid text in another box", idGEdit, "x", {idErrorImage4}},
        {"a valid entry clears both", idBytesEdit, "\b", {}},
        {"valid keystrokes after it", idBytesEdit, "512", {}},
    };
    for (const auto& step : steps) {
        Type(step.Box, step.Keys);
        EXPECT_EQ(LiveRegionChanges(), step.Announced) << step.Case << ": " << driver::WindowText(Control(step.Box));
        // What a mark loads to be a live region leaves the arithmetic's
        // settings as they were.
        EXPECT_TRUE(x87::SameSettings(x87::ControlWord(), x87::kProgramControlWord))
            << step.Case << ": control word " << std::hex << x87::ControlWord();
    }
    UnhookWinEvent(hook);
}

}  // namespace
}  // namespace quantilo
