// The controls of a form: a child window each, of a class of the system's,
// laid out in design pixels. The form owns them; their windows go with its.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/HandleOwners.h"
#include "toolkit/TextMeasure.h"

namespace quantilo::toolkit {

class TForm;

// Left, top, width and height at 96 dots per inch and a 13-pixel text height.
struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

class TControl {
public:
    // Without a font of its own a control takes the form's.
    TControl(TForm& owner, int id, TBounds design, const TFontDesign* font = nullptr);
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Null until the form's window is created and again once it is destroyed.
    HWND Handle() const { return FHandle; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

protected:
    // Makes the child window of `parent` at `bounds`, already scaled, for
    // text in `font`.
    virtual HWND CreateWindowHandle(HWND parent, RECT bounds, HFONT font) = 0;
    HWND CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                     DWORD style, DWORD exStyle);
    // A notification the control's window sent its form (WM_COMMAND).
    virtual void Notify(WORD) {}
    // The control's window asks to be drawn (WM_DRAWITEM).
    virtual void Draw(const DRAWITEMSTRUCT&) const {}
    // Whether the control is placed by its right edge, which is then scaled
    // as one position, not as the sum of its left edge and width.
    virtual bool KeepsRightEdge() const { return false; }
    // Input posted to the control's window, before it is dispatched; true
    // when the control took it.
    virtual bool PreprocessMessage(const MSG&) { return false; }
    // The same input once the control's window has handled it.
    virtual void MessageHandled(const MSG&) {}

    TForm& FOwner;

private:
    friend class TForm;
    friend class TWindow;  // which forgets the window once it is destroyed
    void CreateHandle(HWND parent, RECT bounds, HFONT formFont, int dpi);

    const int FId;
    const TBounds FDesign;
    const TFontDesign* const FFontDesign;
    TFontHandle FFont;
    HWND FHandle = nullptr;  // the form's window owns it
    bool FVisible = true;
};

class TLabel final : public TControl {
public:
    TLabel(TForm& owner, int id, TBounds design, std::string caption);

private:
    HWND CreateWindowHandle(HWND parent, RECT bounds, HFONT font) override;
    bool KeepsRightEdge() const override { return true; }
    const std::string FCaption;
};

// A picture of an icon resource, drawn at its own size at the top left.
class TImage final : public TControl {
public:
    TImage(TForm& owner, int id, TBounds design, const char* iconResource, bool visible);

private:
    HWND CreateWindowHandle(HWND parent, RECT bounds, HFONT font) override;
    void Draw(const DRAWITEMSTRUCT& item) const override;

    const char* const FIconResource;
    const int FIconSize;
    TIconHandle FIcon;
};

}  // namespace quantilo::toolkit
