#include "toolkit/TextMeasure.h"

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

namespace {

void ReleaseScreenDC(HDC dc) { ReleaseDC(nullptr, dc); }
using TScreenDC = THandleOwner<HDC, ReleaseScreenDC>;

TScreenDC GetScreenDC() { return TScreenDC(Win32Check(GetDC(nullptr), "GetDC")); }

// The screen's device context with a font selected, put back at the end.
class TFontOnScreen {
public:
    explicit TFontOnScreen(HFONT font)
        : FDC(GetScreenDC()), FOld(Win32Check(SelectObject(FDC.Get(), font), "SelectObject")) {}
    ~TFontOnScreen() { SelectObject(FDC.Get(), FOld); }
    TFontOnScreen(const TFontOnScreen&) = delete;
    TFontOnScreen& operator=(const TFontOnScreen&) = delete;

    HDC DC() const { return FDC.Get(); }

private:
    TScreenDC FDC;
    HGDIOBJ FOld;
};

}  // namespace

int ScreenDpi() {
    const TScreenDC screen = GetScreenDC();
    return Win32Check(GetDeviceCaps(screen.Get(), LOGPIXELSY), "GetDeviceCaps");
}

TFontHandle CreateScaledFont(const TFontDesign& font, int dpi) {
    return TFontHandle(Win32Check(
        CreateFontA(-MulDiv(font.Height, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, font.Name),
        "CreateFontA"));
}

int TextHeight(HFONT font) {
    const TFontOnScreen screen(font);
    TEXTMETRICA metrics{};
    Win32Check(GetTextMetricsA(screen.DC(), &metrics), "GetTextMetricsA");
    return metrics.tmHeight;
}

int TextWidth(HFONT font, std::string_view text) {
    const TFontOnScreen screen(font);
    SIZE size{};
    Win32Check(GetTextExtentPoint32A(screen.DC(), text.data(), static_cast<int>(text.size()), &size),
               "GetTextExtentPoint32A");
    return size.cx;
}

}  // namespace quantilo::toolkit
