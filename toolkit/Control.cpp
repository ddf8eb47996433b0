#include "Control.h"

#include "Form.h"

namespace quantilo::toolkit {

TControl::TControl(TForm& owner, int id, TBounds design, const TFontDesign* font)
    : FOwner(owner), FId(id), FDesign(design), FFontDesign(font) {}

TControl::~TControl() {
    if (FFont) DeleteObject(FFont);
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    if (FHandle) ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::CreateHandle(HWND parent, RECT bounds) { FHandle = CreateWindowHandle(parent, bounds); }

HWND TControl::CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                           DWORD style, DWORD exStyle) {
    style |= WS_CHILD | (FVisible ? WS_VISIBLE : 0);
    return CreateWindowExA(exStyle, className, text, style, bounds.left, bounds.top,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(FId)),
                           GetModuleHandleA(nullptr), nullptr);
}

TLabel::TLabel(TForm& owner, int id, TBounds design, std::string caption)
    : TControl(owner, id, design), FCaption(std::move(caption)) {}

// A caption is as wide as its text and keeps its right edge, so that the
// captions end at the same x whatever the font's widths.
HWND TLabel::CreateWindowHandle(HWND parent, RECT bounds) {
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
    FIcon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), FIconResource, IMAGE_ICON,
                                          FIconSize, FIconSize, LR_DEFAULTCOLOR));
    return CreateChild(parent, bounds, "STATIC", "", SS_OWNERDRAW, 0);
}

void TImage::Draw(const DRAWITEMSTRUCT& item) const {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (FIcon) DrawIconEx(item.hDC, 0, 0, FIcon, FIconSize, FIconSize, 0, nullptr, DI_NORMAL);
}

}  // namespace quantilo::toolkit
