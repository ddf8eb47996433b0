// A top-level window made from a designed layout, owning its controls.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Edit.h"
#include "toolkit/FormResources.h"
#include "toolkit/HandleOwners.h"
#include "toolkit/Icons.h"
#include "toolkit/Layout.h"
#include "toolkit/TextMeasure.h"
#include "toolkit/Window.h"

namespace quantilo::toolkit {

class TForm;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The window system places a form as any new overlapped window; the
// designed size is kept. A form shows the program's icon.
struct TFormDesign {
    const char* ClassName;
    const char* Caption;
    int ClientWidth;
    int ClientHeight;
    TFontDesign Font;
    int DesignTextHeight;  // the font's text height the layout was made for
};

// The window that owns the forms' windows: what it gives them, and what they
// tell it.
class TFormOwner : public TWindow {
public:
    // The failure reporting and floating-point reset the forms' windows run
    // with too.
    using TWindow::Callbacks;
    // The program's icon, which every form shows.
    virtual const TWindowIcons& Icons() const = 0;
    // The form was shown or hidden.
    virtual void FormVisibilityChanged(const TForm& form, bool visible) = 0;
    // The user closed the form.
    virtual void FormClosed(const TForm& form) = 0;

protected:
    using TWindow::TWindow;
};

// The form owns its controls from its construction to its destruction. Its
// window, made whole or not at all, is owned by its last member, so that the
// window and the controls' windows go first, before the fonts and icons they
// show and before the controls they report to.
class TForm : public TControlOwner {
public:
    TForm(TFormOwner& owner, const TFormDesign& design);
    ~TForm() override;

    std::function<void(TForm& sender)> OnCreate;
    std::function<void(TForm& sender)> OnDestroy;
    // Reached only while no control has the focus.
    TKeyEvent OnKeyDown;

    // Follows the user's maximising and restoring, so that showing again
    // brings the form back as it was.
    TWindowState WindowState = wsNormal;

    // Creates the window, hidden and owned by the owner's window, with its
    // controls' windows, if it does not exist yet. A failure on the way
    // leaves no window.
    void HandleNeeded();
    // Shown or hidden as the program last made it, whatever the window
    // system did to it on the way (an owner minimised takes it off screen).
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    HFONT Font() const { return FFont; }
    // The picture of the title bar, sized for it.
    HICON SmallIcon() const;

    // Puts the focus back into the box that last had it, selecting nothing.
    void FocusActiveControl();
    // Takes the focus from the form's controls; the form remembers the box
    // for FocusActiveControl. A form off screen takes no typing.
    void ReleaseFocus();
    // The active form without a focused control gets it back where it was:
    // a form that stays active gets no activation to refocus by.
    void TakeFocusBack();

    // What the application that owns the form calls.
    // Runs OnCreate and makes sure the window exists.
    void RunCreate();
    // Hides the form, runs OnDestroy while the window still exists, then
    // destroys the window with its controls' windows.
    void DestroyHandle();
    // The control whose window this is, if it is one of this form's.
    TControl* ControlOf(HWND window) const;
    // Input posted to the form's window or a control's: Tab and Shift+Tab
    // move the focus among the tab stops; the rest goes to the control the
    // input is for. True when taken.
    bool PreprocessMessage(const MSG& message);
    void MessageHandled(const MSG& message);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Creates the window laid out for `dpi`, the one way HandleNeeded makes
    // it, measuring with `measure`.
    void CreateHandleAt(int dpi, TTextMeasure& measure);

    // Makes a control owned by the form; its window is made with the form's,
    // after those of the controls made before it, and screen readers read
    // the controls in that order.
    template <class TControlClass, class... TArgs>
    TControlClass& Add(TArgs&&... args) {
        auto control = std::make_unique<TControlClass>(*this, std::forward<TArgs>(args)...);
        TControlClass& added = *control;
        FControls.push_back(std::move(control));
        return added;
    }
    // The edit boxes in tab order.
    void SetTabOrder(std::span<TEdit* const> tabOrder);

private:
    void ControlFocused(const TControl& control) override;
    void HandleDestroyed() noexcept override;
    void VisibilityChanged(bool visible);

    // The steps of CreateHandleAt.
    void RegisterClassOnce();
    TWindowHandle CreateFrame(SIZE client, int dpi);
    // The made window laid out afresh at `dpi`, as CreateHandleAt would have
    // made it there; its client area.
    SIZE LayOut(int dpi);
    // The form's fonts made for `dpi`, and the figures of the form itself
    // measured in them, its controls' not yet.
    TLayoutFigures FiguresAt(int dpi, TTextMeasure& measure);
    // The controls measured and placed, their windows made or given their
    // fonts, where the layout of the form's figures and theirs puts them;
    // its client area.
    SIZE PlaceControls(int dpi, const TLayoutFigures& form, TTextMeasure& measure);
    // The steps of PlaceControls.
    std::vector<TLayoutItem> MeasureControls(TTextMeasure& measure);
    struct TMarginProbe {
        std::size_t Placed;  // the controls placed as designed
        int BoxMargins;  // around the text area of the boxes that fit their texts
    };
    TMarginProbe ProbeBoxMargins(const TLayoutFigures& figures);
    void PlaceWidened(const TLayoutFigures& figures, std::size_t placed, int widening);
    // Sizes the window's frame for a client area of `client`.
    static void FitFrame(HWND window, SIZE client);

    void FocusControl(TEdit& edit, bool selectAll);
    void SelectNext(bool forward);

    LRESULT HandleCommand(WPARAM wParam, LPARAM lParam);
    LRESULT HandleControlColor(HDC dc);
    LRESULT HandleDrawItem(LPARAM lParam);
    LRESULT HandleActivate(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT HandleClose();
    LRESULT HandleGetMinMaxInfo(MINMAXINFO& info);
    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);
    LRESULT HandleGetDpiScaledSize(int dpi, SIZE& size);
    LRESULT HandleDpiChanged(int dpi, const RECT& suggested);

    TFormOwner& FOwner;
    const TFormDesign FDesign;
    std::vector<std::unique_ptr<TControl>> FControls;
    std::vector<TEdit*> FTabOrder;
    TEdit* FActiveControl = nullptr;
    bool FVisible = false;
    TWindowClass FClass;
    TFormResources FResources;
    HFONT FFont = nullptr;  // one of FResources
    int FDpi = 0;  // the resolution the window is laid out for
    SIZE FClient{};  // the client area of that layout
    TWindowHandle FWindow;
};

}  // namespace quantilo::toolkit
