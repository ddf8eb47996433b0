// Fonts at the screen's resolution and the sizes of text in them: what the
// layout of a form is computed from. Each call is checked, since a failure
// would give a window of no size.
#pragma once

#include <windows.h>

#include <string_view>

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

}  // namespace quantilo::toolkit
