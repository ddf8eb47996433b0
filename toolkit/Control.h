// The controls of a form: a child window each, laid out in design pixels.
#pragma once

#include <windows.h>

#include <string>

namespace quantilo::toolkit {

class TForm;

// Left, top, width and height at 96 dots per inch and a 13-pixel text height.
struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

struct TFontDesign {
    const char* Name;
    int Height;  // character height in pixels at 96 dots per inch
};

class TControl {
public:
    // Without a font of its own a control takes the form's.
    TControl(TForm& owner, int id, TBounds design, const TFontDesign* font = nullptr);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return FHandle; }
    const TBounds& Design() const { return FDesign; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    // The control a child window of a form belongs to, or null.
    static TControl* FromHandle(HWND window);

protected:
    // Makes the child window of `parent`, at `bounds` already scaled.
    virtual HWND CreateWindowHandle(HWND parent, RECT bounds) = 0;
    HWND CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                     DWORD style, DWORD exStyle);
    // A notification the control's window sent its form (WM_COMMAND).
    virtual void Notify(WORD) {}
    // The control's window asks to be drawn (WM_DRAWITEM).
    virtual void Draw(const DRAWITEMSTRUCT&) const {}
    // Input posted to the control's window, before it is dispatched; true
    // when the control took it.
    virtual bool PreprocessMessage(const MSG&) { return false; }

    TForm& FOwner;

private:
    friend class TForm;
    void CreateHandle(HWND parent, RECT bounds, HFONT formFont, int dpi);
    // After the form destroyed the window with its own.
    void ReleaseHandle();

    const int FId;
    const TBounds FDesign;
    const TFontDesign* const FFontDesign;
    HFONT FFont = nullptr;
    HWND FHandle = nullptr;
    bool FVisible = true;
};

class TLabel final : public TControl {
public:
    TLabel(TForm& owner, int id, TBounds design, std::string caption);

private:
    HWND CreateWindowHandle(HWND parent, RECT bounds) override;
    const std::string FCaption;
};

// A picture of an icon resource, drawn at its own size at the top left.
class TImage final : public TControl {
public:
    TImage(TForm& owner, int id, TBounds design, const char* iconResource, bool visible);
    ~TImage() override;

private:
    HWND CreateWindowHandle(HWND parent, RECT bounds) override;
    void Draw(const DRAWITEMSTRUCT& item) const override;

    const char* const FIconResource;
    const int FIconSize;
    HICON FIcon = nullptr;
};

// A font of the design, at the screen's resolution.
HFONT CreateScaledFont(const TFontDesign& font, int dpi);
// The picture of an icon resource drawn for `size` pixels, or the nearest.
HICON LoadIconOfSize(const char* resource, int size);

}  // namespace quantilo::toolkit
