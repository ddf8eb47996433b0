#include "toolkit/Control.h"

#include "toolkit/Form.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

HFONT CreateScaledFont(const TFontDesign& font, int dpi) {
    return Win32Check(CreateFontA(-MulDiv(font.Height, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.Name),
                      "CreateFontA");
}

HICON LoadIconOfSize(const char* resource, int size) {
    return static_cast<HICON>(Win32Check(
        LoadImageA(GetModuleHandleA(nullptr), resource, IMAGE_ICON, size, size, LR_DEFAULTCOLOR),
        "LoadImageA"));
}

TControl::TControl(TForm& owner, int id, TBounds design, const TFontDesign* font)
    : FOwner(owner), FId(id), FDesign(design), FFontDesign(font) {}

TControl::~TControl() {
    if (FHandle) SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    if (FFont) DeleteObject(FFont);
}

TControl* TControl::FromHandle(HWND window) {
    return reinterpret_cast<TControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// A write that would change nothing costs no window traffic.
void TControl::SetVisible(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    if (FHandle) ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::CreateHandle(HWND parent, RECT bounds, HFONT formFont, int dpi) {
    if (FFontDesign) FFont = CreateScaledFont(*FFontDesign, dpi);
    FHandle = CreateWindowHandle(parent, bounds);
    SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont ? FFont : formFont), FALSE);
}

void TControl::ReleaseHandle() {
    FHandle = nullptr;
    if (FFont) DeleteObject(FFont);
    FFont = nullptr;
}

HWND TControl::CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                           DWORD style, DWORD exStyle) {
    style |= WS_CHILD | (FVisible ? WS_VISIBLE : 0);
    HWND window = Win32Check(
        CreateWindowExA(exStyle, className, text, style, bounds.left, bounds.top,
                        bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(FId)),
                        GetModuleHandleA(nullptr), nullptr),
        "CreateWindowExA");
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return window;
}

TLabel::TLabel(TForm& owner, int id, TBounds design, std::string caption)
    : TControl(owner, id, design), FCaption(std::move(caption)) {}

// A caption is as wide as its text and ends at its designed right edge,
// scaled as one position, so that the captions end at the same x whatever
// the font's widths.
HWND TLabel::CreateWindowHandle(HWND parent, RECT bounds) {
    bounds.right = FOwner.Scale(Design().Left + Design().Width);
    HDC dc = GetDC(parent);
    HGDIOBJ old = SelectObject(dc, FOwner.Font());
    SIZE text{};
    GetTextExtentPoint32A(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    bounds.left = bounds.right - text.cx;
    return CreateChild(parent, bounds, "STATIC", FCaption.c_str(), SS_RIGHT | SS_NOPREFIX, 0);
}

TImage::TImage(TForm& owner, int id, TBounds design, const char* iconResource, bool visible)
    : TControl(owner, id, design), FIconResource(iconResource), FIconSize(design.Width) {
    SetVisible(visible);
}

TImage::~TImage() {
    if (FIcon) DestroyIcon(FIcon);
}

HWND TImage::CreateWindowHandle(HWND parent, RECT bounds) {
    if (FIcon == nullptr) FIcon = LoadIconOfSize(FIconResource, FIconSize);
    return CreateChild(parent, bounds, "STATIC", "", SS_OWNERDRAW, 0);
}

void TImage::Draw(const DRAWITEMSTRUCT& item) const {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(item.hDC, 0, 0, FIcon, FIconSize, FIconSize, 0, nullptr, DI_NORMAL);
}

}  // namespace quantilo::toolkit
