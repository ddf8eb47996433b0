// The check of the main window against its design (tests/MainWindowDesign.h)
// at a resolution: shared by the tests that read the window from another
// process and from its own.
#pragma once

#include <windows.h>

#include <array>

namespace layout {

// The twelve controls' windows in the order of the design: the four
// captions, the four boxes, the four marks.
using TControlWindows = std::array<HWND, 12>;

// The text height of the window's font at `dpi`.
int WindowFontTextHeight(int dpi);

// A control's rectangle in its form's client coordinates.
RECT BoundsIn(HWND form, HWND control);

// Expects the form's client area and every control's rectangle to be those
// of the design at `dpi`. Returns the boxes' widening as the window shows it.
int ExpectLayoutMatchesTheDesign(HWND form, const TControlWindows& controls, int dpi);

}  // namespace layout
