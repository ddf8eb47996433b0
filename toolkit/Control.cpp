// The control base, and the captions and pictures of a form.
#include "toolkit/Control.h"

#include "toolkit/LiveRegion.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

TControl::TControl(TControlOwner& owner, int id, TBounds design, const TFontDesign* font)
    : FOwner(owner), FId(id), FDesign(design), FFontDesign(font) {}

// A write that would change nothing costs no window traffic.
void TControl::SetVisible(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    if (FHandle) ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
}

HFONT TControl::FontIn(TFormResources& resources, HFONT formFont) const {
    return FFontDesign ? resources.Font(*FFontDesign) : formFont;
}

void TControl::PlaceWindow(HWND parent, const TRectangle& bounds, HFONT formFont, TFormResources& resources) {
    const TControlMaking making{parent, {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom},
                                FontIn(resources, formFont), resources};
    const WPARAM font = reinterpret_cast<WPARAM>(making.Font);
    if (FHandle == nullptr) {
        SendMessageA(CreateWindowHandle(making), WM_SETFONT, font, FALSE);
        return;
    }
    SendMessageA(FHandle, WM_SETFONT, font, TRUE);
    MoveWindowTo(bounds);
}

void TControl::MoveWindowTo(const TRectangle& bounds) {
    Win32Check(SetWindowPos(FHandle, nullptr, bounds.Left, bounds.Top, bounds.Right - bounds.Left,
                            bounds.Bottom - bounds.Top, SWP_NOZORDER | SWP_NOACTIVATE),
               "SetWindowPos");
}

void TControl::AnnounceLiveRegionChange() {
    if (FHandle == nullptr) return;
    if (!FLiveRegion) MakePoliteLiveRegion(FHandle);
    FLiveRegion = true;
    RaiseLiveRegionChanged(FHandle);
}

// Handle() is set as soon as the window exists, so that the form, which
// finds its controls by their windows, knows every window it holds.
HWND TControl::CreateChild(HWND parent, RECT bounds, const char* className, const char* text,
                           DWORD style, DWORD exStyle) {
    style |= WS_CHILD | (FVisible ? WS_VISIBLE : 0);
    FHandle = Win32Check(
        CreateWindowExA(exStyle, className, text, style, bounds.left, bounds.top,
                        bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(FId)),
                        ProgramInstance(), nullptr),
        "CreateWindowExA");
    return FHandle;
}

TLabel::TLabel(TControlOwner& owner, int id, TBounds design, const char* caption)
    : TControl(owner, id, design), FCaption(caption) {}

// A caption is as wide as its text and keeps its right edge, so that the
// captions end at the same x whatever the font's widths.
TLayoutItem TLabel::LayoutItem(TTextMeasure& measure, HFONT font) const {
    return {Design(), TPlacement::RightEdge, measure.TextWidth(font, FCaption)};
}

HWND TLabel::CreateWindowHandle(const TControlMaking& making) {
    return CreateChild(making.Parent, making.Bounds, "STATIC", FCaption, SS_RIGHT | SS_NOPREFIX, 0);
}

TImage::TImage(TControlOwner& owner, int id, TBounds design, const char* iconResource, bool visible,
               const char* name)
    : TControl(owner, id, design), FIconResource(iconResource), FIconSize(design.Width), FName(name) {
    SetVisible(visible);
}

// Every image of the same picture shows one loaded copy. The window's text,
// never drawn, is the name a screen reader reads; a hidden window it skips.
HWND TImage::CreateWindowHandle(const TControlMaking& making) {
    FIcon = making.Resources.Picture(FIconResource, FIconSize);
    return CreateChild(making.Parent, making.Bounds, "STATIC", FName, SS_OWNERDRAW, 0);
}

void TImage::Draw(const DRAWITEMSTRUCT& item) const {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(item.hDC, 0, 0, FIcon, FIconSize, FIconSize, 0, nullptr, DI_NORMAL);
}

}  // namespace quantilo::toolkit
