// Fonts at the screen's resolution and the sizes of text in them: what the
// layout of a form is computed from. Each call is checked, since a failure
// would give a window of no size.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/HandleOwners.h"

namespace quantilo::toolkit {

struct TFontDesign {
    const char* Name;
    int Height;  // character height in pixels at 96 dots per inch
};

// A font of the design, at `dpi`.
TFontHandle CreateScaledFont(const TFontDesign& font, int dpi);

// The screen's device context, taken once for all that a window's making
// measures, and given back at the end.
class TTextMeasure {
public:
    TTextMeasure();
    ~TTextMeasure();
    TTextMeasure(const TTextMeasure&) = delete;
    TTextMeasure& operator=(const TTextMeasure&) = delete;

    // Dots per inch of the screen, vertically.
    int Dpi() const;
    // The text height of a font (its ascent and descent).
    int TextHeight(HFONT font);
    // The width of a text in a font.
    int TextWidth(HFONT font, std::string_view text);
    int TextWidth(HFONT font, std::wstring_view text);
    // The width of the widest of `texts` in a font, each digit in them
    // counted as the font's widest digit, so that every number of their
    // shape fits.
    int WidestNumberWidth(HFONT font, const std::vector<std::string>& texts);

private:
    void Select(HFONT font);

    HDC FDC;
    HGDIOBJ FOriginalFont = nullptr;  // put back before the context is
    HFONT FSelected = nullptr;
};

}  // namespace quantilo::toolkit
