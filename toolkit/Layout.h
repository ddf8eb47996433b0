// A form's layout at one resolution, as a function of its figures: the
// design (the client area, each control's bounds and how it is placed) and
// what was measured there (the text height of the form's font, the widths of
// the texts the places depend on). It gives every control's rectangle and
// the client area, and knows no window, so that the rule can be checked
// anywhere.
#pragma once

#include <cstddef>
#include <span>

namespace quantilo::toolkit {

// Left, top, width and height at 96 dots per inch and the design's text height.
struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

// Design pixels at a form's scale: the design's text height to the font's.
// Rounded to the nearest pixel, a half away from zero, as Windows' MulDiv
// rounds (the design's pixels were scaled so before), for text heights of
// 1 to 1,000 pixels and design pixels of at most 1,000,000 either way.
struct TScale {
    int TextHeight;
    int DesignTextHeight;
    int operator()(int designPixels) const;
};

enum class TPlacement {
    // Position and size each scaled on their own, not the two edges, so that
    // controls of equal size stay equal.
    Scaled,
    // As wide as its text, ending at the design's right edge scaled as one
    // position: captions that end at the same x whatever the font's widths.
    RightEdge,
    // An edit box that shows its widest texts whole: all such boxes widen by
    // the widest one's shortfall, and what lies right of them moves out.
    FitTexts,
};

// What the layout takes of one control.
struct TLayoutItem {
    TBounds Design;
    TPlacement Placement;
    // RightEdge: the width of its text. FitTexts: the text area its widest
    // texts need.
    int TextWidth;
};

// What a layout is computed from: the design and the figures measured at
// the resolution it is for.
struct TLayoutFigures {
    int ClientWidth;  // of the design
    int ClientHeight;
    int DesignTextHeight;
    int TextHeight;  // of the form's font, measured
    std::span<const TLayoutItem> Controls;
};

// A rectangle in client pixels, right and bottom just outside it.
struct TRectangle {
    int Left;
    int Top;
    int Right;
    int Bottom;
    bool operator==(const TRectangle&) const = default;
};

struct TSize {
    int Width;
    int Height;
    bool operator==(const TSize&) const = default;
};

// How far the boxes that fit their texts widen: the largest shortfall of
// their text areas, each the scaled box less `boxMargins` (what a box of
// their font and style takes around its text area); never negative.
int BoxesWidening(const TLayoutFigures& figures, int boxMargins);

// The rectangle of the figures' control `index`, and the client area, with
// the boxes that fit their texts widened by `widening`.
TRectangle ControlBounds(const TLayoutFigures& figures, std::size_t index, int widening);
TSize ClientArea(const TLayoutFigures& figures, int widening);

}  // namespace quantilo::toolkit
