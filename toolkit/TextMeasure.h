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

// Dots per inch of the screen, vertically.
int ScreenDpi();
// A font of the design, at `dpi`.
TFontHandle CreateScaledFont(const TFontDesign& font, int dpi);
// The text height of a font (its ascent and descent).
int TextHeight(HFONT font);
// The width of a text in a font.
int TextWidth(HFONT font, std::string_view text);
// The width of the widest of `texts` in a font, each digit in them counted
// as the font's widest digit, so that every number of their shape fits.
int WidestNumberWidth(HFONT font, const std::vector<std::string>& texts);

}  // namespace quantilo::toolkit
