// The controls of a form: a child window each, laid out in design pixels.
#pragma once

#include <windows.h>

#include <string>

#include "../engine/FieldConversion.h"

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
    int Id() const { return FId; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

protected:
    // Makes the child window of `parent`, at `bounds` already scaled.
    virtual HWND CreateWindowHandle(HWND parent, RECT bounds) = 0;
    HWND CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                     DWORD style, DWORD exStyle);

    TForm& FOwner;

private:
    friend class TForm;
    void CreateHandle(HWND parent, RECT bounds);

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
// It can serve as a field's error mark.
class TImage final : public TControl, public TErrorMark {
public:
    TImage(TForm& owner, int id, TBounds design, const char* iconResource, bool visible);
    ~TImage() override;
    void SetVisible(bool visible) override { TControl::SetVisible(visible); }
    void Draw(const DRAWITEMSTRUCT& item) const;

private:
    HWND CreateWindowHandle(HWND parent, RECT bounds) override;
    const char* const FIconResource;
    const int FIconSize;
    HICON FIcon = nullptr;
};

}  // namespace quantilo::toolkit
