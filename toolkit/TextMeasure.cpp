// Fonts scaled to a resolution, and the widths and heights of text in them.
#include "toolkit/TextMeasure.h"

#include <algorithm>

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

// The GDI's calls, and GetDC, set no error code: their failures name none.

// MulDiv's one failure is -1, which no font's height at a resolution is: a
// font made from it would be a pixel high, and kept for that resolution.
TFontHandle CreateScaledFont(const TFontDesign& font, int dpi) {
    const int height = MulDiv(font.Height, dpi, 96);
    if (height == -1) RaiseFailedCall("MulDiv");
    return TFontHandle(CallCheck(
        CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, font.Name),
        "CreateFontA"));
}

TTextMeasure::TTextMeasure() : FDC(CallCheck(GetDC(nullptr), "GetDC")) {}

TTextMeasure::~TTextMeasure() {
    if (FOriginalFont) SelectObject(FDC, FOriginalFont);
    ReleaseDC(nullptr, FDC);
}

int TTextMeasure::Dpi() const { return CallCheck(GetDeviceCaps(FDC, LOGPIXELSY), "GetDeviceCaps"); }

void TTextMeasure::Select(HFONT font) {
    if (font == FSelected) return;
    const HGDIOBJ previous = CallCheck(SelectObject(FDC, font), "SelectObject");
    if (FOriginalFont == nullptr) FOriginalFont = previous;
    FSelected = font;
}

int TTextMeasure::TextHeight(HFONT font) {
    Select(font);
    TEXTMETRICA metrics{};
    CallCheck(GetTextMetricsA(FDC, &metrics), "GetTextMetricsA");
    return metrics.tmHeight;
}

int TTextMeasure::TextWidth(HFONT font, std::string_view text) {
    Select(font);
    SIZE size{};
    CallCheck(GetTextExtentPoint32A(FDC, text.data(), static_cast<int>(text.size()), &size),
               "GetTextExtentPoint32A");
    return size.cx;
}

int TTextMeasure::TextWidth(HFONT font, std::wstring_view text) {
    Select(font);
    SIZE size{};
    CallCheck(GetTextExtentPoint32W(FDC, text.data(), static_cast<int>(text.size()), &size),
               "GetTextExtentPoint32W");
    return size.cx;
}

int TTextMeasure::WidestNumberWidth(HFONT font, const std::vector<std::string>& texts) {
    Select(font);
    INT digitWidths[10];
    CallCheck(GetCharWidth32A(FDC, '0', '9', digitWidths), "GetCharWidth32A");
    const char widestDigit = static_cast<char>('0' + (std::max_element(digitWidths, digitWidths + 10) - digitWidths));
    int widest = 0;
    for (std::string text : texts) {
        std::replace_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }, widestDigit);
        widest = std::max(widest, TextWidth(font, text));
    }
    return widest;
}

}  // namespace quantilo::toolkit
