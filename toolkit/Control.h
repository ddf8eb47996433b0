// The controls of a form: a child window each, of a class of the system's,
// laid out in design pixels. The form owns them; their windows go with its.
#pragma once

#include <windows.h>

#include "toolkit/FormResources.h"
#include "toolkit/Layout.h"
#include "toolkit/TextMeasure.h"
#include "toolkit/Window.h"

namespace quantilo::toolkit {

class TControl;

// What a control's window is made with: its place, its font, and the form's
// resources, for the making only.
struct TControlMaking {
    HWND Parent;
    RECT Bounds;
    HFONT Font;
    TFormResources& Resources;
};

// The window that holds controls, their windows its children, and what
// they tell it.
class TControlOwner : public TWindow {
public:
    // The control's window got the keyboard focus.
    virtual void ControlFocused(const TControl& control) = 0;

protected:
    using TWindow::TWindow;
};

class TControl {
public:
    // Without a font of its own a control takes the form's.
    TControl(TControlOwner& owner, int id, TBounds design, const TFontDesign* font = nullptr);
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Null until the form's window is created and again once it is destroyed.
    HWND Handle() const { return FHandle; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    // What the form that holds the control uses of it.
    const TBounds& Design() const { return FDesign; }
    // Its own font, or else `formFont`.
    HFONT FontIn(TFormResources& resources, HFONT formFont) const;
    // How the control is laid out, its text measured in `font` where its
    // place depends on it: by default scaled.
    virtual TLayoutItem LayoutItem(TTextMeasure&, HFONT) const { return {FDesign, TPlacement::Scaled, 0}; }
    // Makes the control's window at `bounds` in FontIn's font or, once it
    // is made, puts it there in that font.
    void PlaceWindow(HWND parent, const TRectangle& bounds, HFONT formFont, TFormResources& resources);
    // Puts the made window at `bounds`.
    void MoveWindowTo(const TRectangle& bounds);
    // The form's window has gone, and the control's with it, a live region
    // or not.
    void HandleDestroyed() {
        FHandle = nullptr;
        FLiveRegion = false;
    }
    // Tells screen readers that the control has changed, to be announced
    // away from the focus: its window is a polite live region from the first
    // announcement on, for as long as it lives, so that a start never pays
    // for one.
    void AnnounceLiveRegionChange();
    // A notification the control's window sent its form (WM_COMMAND).
    virtual void Notify(WORD) {}
    // The control's window asks to be drawn (WM_DRAWITEM).
    virtual void Draw(const DRAWITEMSTRUCT&) const {}
    // Input posted to the control's window, before it is dispatched; true
    // when the control took it.
    virtual bool PreprocessMessage(const MSG&) { return false; }
    // The same input once the control's window has handled it.
    virtual void MessageHandled(const MSG&) {}

protected:
    // Makes the control's child window.
    virtual HWND CreateWindowHandle(const TControlMaking& making) = 0;
    HWND CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                     DWORD style, DWORD exStyle);

    TControlOwner& FOwner;

private:
    const int FId;
    const TBounds FDesign;
    const TFontDesign* const FFontDesign;
    HWND FHandle = nullptr;  // the form's window owns it
    bool FVisible = true;
    bool FLiveRegion = false;
};

// A caption and an image show texts of the program's: each borrows its
// text, which must outlive it.
class TLabel final : public TControl {
public:
    TLabel(TControlOwner& owner, int id, TBounds design, const char* caption);

private:
    HWND CreateWindowHandle(const TControlMaking& making) override;
    TLayoutItem LayoutItem(TTextMeasure& measure, HFONT font) const override;
    const char* const FCaption;
};

// A picture of an icon resource, drawn at its own size at the top left: the
// same at every resolution. A screen reader reads it by `name`.
class TImage final : public TControl {
public:
    TImage(TControlOwner& owner, int id, TBounds design, const char* iconResource, bool visible,
           const char* name);

private:
    HWND CreateWindowHandle(const TControlMaking& making) override;
    void Draw(const DRAWITEMSTRUCT& item) const override;

    const char* const FIconResource;
    const int FIconSize;
    const char* const FName;
    HICON FIcon = nullptr;  // the form's, as long as the window
};

}  // namespace quantilo::toolkit
