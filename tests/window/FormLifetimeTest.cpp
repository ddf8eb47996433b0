// The order in which a form's parts go, seen from inside: the window and its
// controls' windows first, then the objects, with the fonts and icons freed
// once and the lookup emptied, whether or not the run was ended first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/ProgramNames.h"
#include "toolkit/Application.h"

namespace quantilo::toolkit {
namespace {

// What a control saw when it was destroyed.
struct TDestruction {
    // Whether the form's window, as recorded when this control was made, still existed as the
    // control's destructor ran; the test expects false for every control.
    bool FormWindowAlive;
    // Whether the control's own window still existed at that moment; the test expects false here
    // too.
    bool OwnWindowAlive;
};

// Keeps the parent window, its own window and the font it was made with, because after Terminate
// its Handle() is expected to be null already; its destructor appends both windows' states to the
// shared log.
class TProbeControl final : public TControl {
public:
    TProbeControl(TForm& owner, int id, TBounds design, const TFontDesign* font,
                  std::vector<TDestruction>& log)
        : TControl(owner, id, design, font), FLog(log) {}
    ~TProbeControl() override {
        // IsWindow on the kept handles, not on Handle(), so the check still sees the real windows
        // after the control has let go of them.
        FLog.push_back({IsWindow(FFormWindow) != FALSE, IsWindow(FOwnWindow) != FALSE});
    }
    // The font the form handed over when it asked for this control's window, not what the window
    // reports.
    HFONT ShownFont() const { return FFont; }

private:
    // Called by the form when it makes the window: the parent and font come from the making
    // request, and the STATIC child returned becomes this control's window.
    HWND CreateWindowHandle(const TControlMaking& making) override {
        FFormWindow = making.Parent;
        FFont = making.Font;
        FOwnWindow = CreateChild(making.Parent, making.Bounds, "STATIC", "", 0, 0);
        return FOwnWindow;
    }

    // Refers to TProbeForm::Log, a static that outlives every form object, so entries written by
    // destructors can be read after the application is gone.
    std::vector<TDestruction>& FLog;
    HWND FFormWindow = nullptr;
    HWND FOwnWindow = nullptr;
    HFONT FFont = nullptr;
};

// A design unlike the form's Tahoma, shared by two controls: the test expects one HFONT for both
// and a different one from the form's.
constexpr TFontDesign kControlFont{"Verdana", 11};

class TProbeForm final : public TForm {
public:
    // Static so the records survive the form objects; each pass of the test clears them first.
    static inline std::vector<TDestruction> Log;
    static inline std::vector<bool> OnDestroyWindowAlive;

    explicit TProbeForm(TApplication& owner)
        : TForm(owner, {.ClassName = "TProbeForm", .Caption = "Probe", .ClientWidth = 100,
                        .ClientHeight = 50, .Font = {"Tahoma", 11}, .DesignTextHeight = 13}),
          WithFormFont(Add<TProbeControl>(1, TBounds{8, 8, 40, 13}, nullptr, Log)),
          WithOwnFont(Add<TProbeControl>(2, TBounds{8, 24, 40, 13}, &kControlFont, Log)),
          WithTheSameFont(Add<TProbeControl>(3, TBounds{8, 40, 40, 13}, &kControlFont, Log)) {
        // Records whether the form's window exists as OnDestroy runs; the test expects one true
        // entry after Terminate and none without it.
        OnDestroy = [](TForm& sender) { OnDestroyWindowAlive.push_back(IsWindow(sender.Handle()) != FALSE); };
    }

    // A null font design, so this control is made with the form's own font.
    TProbeControl& WithFormFont;
    TProbeControl& WithOwnFont;
    TProbeControl& WithTheSameFont;
};

void KeepControlWord() {}

TEST(FormLifetime, WindowsGoBeforeTheObjectsAndEverythingIsFreedOnce) {
    // Each check runs twice: once with Terminate ending the run before the application leaves
    // scope, once with the application's destruction alone taking everything down.
    for (bool terminated : {true, false}) {
        SCOPED_TRACE(terminated ? "after Terminate" : "without Terminate");
        TProbeForm::Log.clear();
        TProbeForm::OnDestroyWindowAlive.clear();
        // Kept outside the scope so the teardown checks below can use them once the application
        // and form objects are gone.
        HWND formWindow = nullptr, controlWindow = nullptr;
        HFONT formFont = nullptr, controlFont = nullptr;
        HICON smallIcon = nullptr;
        {
            TApplication application(SW_SHOWNORMAL, kMainIconResource, KeepControlWord);
            TProbeForm* form = nullptr;
            application.CreateForm(form);
            formWindow = form->Handle();
            controlWindow = form->WithOwnFont.Handle();
            formFont = form->WithFormFont.ShownFont();
            controlFont = form->WithOwnFont.ShownFont();
            smallIcon = form->SmallIcon();
            ASSERT_TRUE(IsWindow(formWindow) && IsWindow(controlWindow));
            ASSERT_EQ(formFont, form->Font());
            ASSERT_NE(controlFont, formFont);
            EXPECT_EQ(form->WithTheSameFont.ShownFont(), controlFont) << "one font a design";
            EXPECT_EQ(form->ControlOf(controlWindow), &form->WithOwnFont);
            // After Terminate the windows are gone but the form objects must still exist, so no
            // control destructor has written to the log.
            if (terminated) {
                application.Terminate();
                EXPECT_FALSE(IsWindow(formWindow));
                EXPECT_EQ(form->WithOwnFont.Handle(), nullptr) << "a control kept a destroyed window";
                EXPECT_TRUE(TProbeForm::Log.empty()) << "Terminate destroyed a form object";
            }
        }
        // OnDestroy runs at Terminate only, while the window exists.
        EXPECT_EQ(TProbeForm::OnDestroyWindowAlive, std::vector<bool>(terminated ? 1 : 0, true));
        // One entry for each of the three probe controls, and every entry must show both windows
        // already destroyed.
        ASSERT_EQ(TProbeForm::Log.size(), 3u);
        for (const TDestruction& destruction : TProbeForm::Log) {
            EXPECT_FALSE(destruction.FormWindowAlive) << "a control went before the form's window";
            EXPECT_FALSE(destruction.OwnWindowAlive);
        }
        // GetObjectType gives 0 for a handle that no longer names a GDI object, so 0 shows the
        // font was freed.
        EXPECT_EQ(GetObjectType(formFont), 0u) << "the form's font was not freed";
        EXPECT_EQ(GetObjectType(controlFont), 0u) << "a control's font was not freed";
        // DestroyIcon fails on an icon that is already destroyed, so false shows the form freed
        // it.
        EXPECT_FALSE(DestroyIcon(smallIcon)) << "the form's icon was not freed";
        EXPECT_EQ(TWindow::Find(formWindow), nullptr);
        EXPECT_EQ(TWindow::Find(controlWindow), nullptr);
    }
}

// Asks the control's window itself through WM_GETFONT, unlike the probe's member, which returns
// the font given at creation.
HFONT ShownFont(HWND control) { return reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)); }

// Moved to a screen of another resolution, the form shows fonts made for it;
// those of the old resolution are freed once no control shows them, and the
// new ones with the form.
TEST(FormLifetime, FontsOfAnOldResolutionGoOnceNoControlShowsThem) {
    // Declared outside the scope so the new fonts can be checked after the form is destroyed.
    HFONT oldFormFont = nullptr, oldControlFont = nullptr, newFormFont = nullptr, newControlFont = nullptr;
    {
        TApplication application(SW_SHOWNORMAL, kMainIconResource, KeepControlWord);
        TProbeForm* form = nullptr;
        application.CreateForm(form);
        oldFormFont = form->Font();
        oldControlFont = ShownFont(form->WithOwnFont.Handle());
        RECT frame;
        GetWindowRect(form->Handle(), &frame);
        // 144 DPI in both halves of wParam, which is 1.5 times the standard 96, with the current
        // frame as the suggested rectangle, so that only the resolution changes.
        SendMessageA(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&frame));
        newFormFont = ShownFont(form->WithFormFont.Handle());
        newControlFont = ShownFont(form->WithOwnFont.Handle());
        EXPECT_EQ(newFormFont, form->Font());
        EXPECT_EQ(ShownFont(form->WithTheSameFont.Handle()), newControlFont) << "one font a design";
        EXPECT_NE(newFormFont, oldFormFont);
        EXPECT_NE(newControlFont, oldControlFont);
        // Zero immediately after the change: the old fonts are freed at once because no control
        // shows them any more.
        EXPECT_EQ(GetObjectType(oldFormFont), 0u) << "the old form font was kept";
        EXPECT_EQ(GetObjectType(oldControlFont), 0u) << "the old control font was kept";
        EXPECT_EQ(GetObjectType(newFormFont), static_cast<DWORD>(OBJ_FONT));
        EXPECT_EQ(GetObjectType(newControlFont), static_cast<DWORD>(OBJ_FONT));
        application.Terminate();
    }
    // The fonts made for the new resolution must go with the form, after Terminate and the
    // application's destruction.
    EXPECT_EQ(GetObjectType(newFormFont), 0u) << "the form's font was not freed";
    EXPECT_EQ(GetObjectType(newControlFont), 0u) << "a control's font was not freed";
}

}  // namespace
}  // namespace quantilo::toolkit
