// The controls of a form: a child window each, of a class of the system's,
// laid out in design pixels. The form owns them; their windows go with its.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/FormResources.h"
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

// What a control's window is made with: its place, already scaled, its font,
// and the form's resources and the screen's measure, both for the making only.
struct TControlMaking {
    HWND Parent;
    RECT Bounds;
    HFONT Font;
    TFormResources& Resources;
    TTextMeasure& Measure;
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
    // Makes the control's child window.
    virtual HWND CreateWindowHandle(const TControlMaking& making) = 0;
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
    // Its own font, or else `formFont`.
    HFONT FontIn(TFormResources& resources, HFONT formFont) const;
    // In FontIn's font.
    void CreateHandle(HWND parent, RECT bounds, HFONT formFont, TFormResources& resources,
                      TTextMeasure& measure);

    const int FId;
    const TBounds FDesign;
    const TFontDesign* const FFontDesign;
    HWND FHandle = nullptr;  // the form's window owns it
    bool FVisible = true;
};

class TLabel final : public TControl {
public:
    TLabel(TForm& owner, int id, TBounds design, std::string caption);

private:
    HWND CreateWindowHandle(const TControlMaking& making) override;
    bool KeepsRightEdge() const override { return true; }
    const std::string FCaption;
};

// A picture of an icon resource, drawn at its own size at the top left.
class TImage final : public TControl {
public:
    TImage(TForm& owner, int id, TBounds design, const char* iconResource, bool visible);

private:
    HWND CreateWindowHandle(const TControlMaking& making) override;
    void Draw(const DRAWITEMSTRUCT& item) const override;

    const char* const FIconResource;
    const int FIconSize;
    HICON FIcon = nullptr;  // the form's, as long as the window
};

}  // namespace quantilo::toolkit
