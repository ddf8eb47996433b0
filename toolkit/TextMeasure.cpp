#include "toolkit/TextMeasure.h"

#include <algorithm>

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

namespace {

int TextWidthOn(HDC dc, std::string_view text) {
    SIZE size{};
    Win32Check(GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size),
               "GetTextExtentPoint32A");
    return size.cx;
}

}  // namespace

int TextWidth(HFONT font, std::string_view text) {
    const TFontOnScreen screen(font);
    return TextWidthOn(screen.DC(), text);
}

int WidestNumberWidth(HFONT font, const std::vector<std::string>& texts) {
    const TFontOnScreen screen(font);
    INT digitWidths[10];
    Win32Check(GetCharWidth32A(screen.DC(), '0', '9', digitWidths), "GetCharWidth32A");
    const char widestDigit = static_cast<char>('0' + (std::max_element(digitWidths, digitWidths + 10) - digitWidths));
    int widest = 0;
    for (std::string text : texts) {
        std::replace_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }, widestDigit);
        widest = std::max(widest, TextWidthOn(screen.DC(), text));
    }
    return widest;
}

}  // namespace quantilo::toolkit
