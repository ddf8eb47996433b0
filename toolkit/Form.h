// A top-level window made from a designed layout, holding child controls.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Edit.h"
#include "toolkit/Window.h"

namespace quantilo::toolkit {

// Where a form appears: poDefaultPosOnly lets the window system choose the
// position, as for any new overlapped window; the designed size is kept.
enum TPosition { poDefaultPosOnly };

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

struct TFormDesign {
    const char* ClassName;
    const char* Caption;
    int ClientWidth;
    int ClientHeight;
    TFontDesign Font;
    int DesignTextHeight;  // the font's text height the layout was made for
    TPosition Position;
    const char* IconResource;
};

class TForm : public TWindow {
public:
    explicit TForm(const TFormDesign& design);
    ~TForm() override;

    std::function<void(TForm& sender)> OnCreate;
    std::function<void(TForm& sender)> OnDestroy;
    // Reached only while no control has the focus.
    TKeyEvent OnKeyDown;

    // Follows the user's maximising and restoring, so that showing again
    // brings the form back as it was.
    TWindowState WindowState = wsNormal;

    // Creates the window, hidden and owned by the application window, if it
    // does not exist yet.
    void HandleNeeded();
    // Shown or hidden as the program last made it, whatever the window
    // system did to it on the way (an owner minimised takes it off screen).
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    HFONT Font() const { return FFont; }
    // Pixels of the current screen for a length in design pixels.
    int Scale(int designPixels) const { return MulDiv(designPixels, FScaleNumerator, FScaleDenominator); }
    // The picture of the title bar, sized for it.
    HICON SmallIcon() const { return FSmallIcon; }

    // Puts the focus back into the box that last had it, selecting nothing.
    void FocusActiveControl();
    // Takes the focus from the form's controls, which remembers the box for
    // FocusActiveControl: a form off screen takes no typing.
    void ReleaseFocus();
    // The active form without a focused control gets it back where it was:
    // a form that stays active gets no activation to refocus by.
    void TakeFocusBack();

    // Tab and Shift+Tab move the focus among the tab stops; true when taken.
    bool PreprocessMessage(const MSG& message);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The controls in the order their windows are created (and read by
    // screen readers), and the edit boxes in tab order.
    void SetControls(std::initializer_list<TControl*> creationOrder);
    void SetTabOrder(std::initializer_list<TEdit*> tabOrder);

private:
    friend class TApplication;
    friend class TEdit;
    // Runs OnCreate, reporting its failure, and makes sure the window exists.
    void RunCreate();
    // Runs OnDestroy while the window still exists, then destroys it.
    void DestroyHandle();
    void ReleaseResources() noexcept;

    void ComputeScale();
    void CreateControls();
    void FitBoxesToTheirTexts();
    void LoadIcons();
    void VisibilityChanged(bool visible);
    void FocusControl(TEdit& edit, bool selectAll);
    void SelectNext(bool forward);
    void ControlFocused(TEdit& edit) { FActiveControl = &edit; }

    LRESULT HandleCommand(WPARAM wParam, LPARAM lParam);
    LRESULT HandleControlColor(HDC dc);
    LRESULT HandleDrawItem(const DRAWITEMSTRUCT& item);
    LRESULT HandleActivate(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT HandleGetMinMaxInfo(MINMAXINFO& info);
    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);
    LRESULT HandleClose();

    const TFormDesign FDesign;
    HFONT FFont = nullptr;
    HICON FBigIcon = nullptr;
    HICON FSmallIcon = nullptr;
    int FDpi = 96;
    int FScaleNumerator = 1;
    int FScaleDenominator = 1;
    bool FVisible = false;
    std::vector<TControl*> FControls;
    std::vector<TEdit*> FTabOrder;
    TEdit* FActiveControl = nullptr;
};

}  // namespace quantilo::toolkit
