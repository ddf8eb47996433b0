// The layout rule: the design scaled by the text height, captions placed by
// their right edges, and the boxes widened to show their widest texts.
#include "toolkit/Layout.h"

#include <algorithm>
#include <cassert>

namespace quantilo::toolkit {

// MulDiv adds half the divisor before it divides, away from zero. Within
// the ranges stated the product fits an int.
int TScale::operator()(int designPixels) const {
    assert(TextHeight >= 1 && TextHeight <= 1000 && DesignTextHeight >= 1 && DesignTextHeight <= 1000);
    assert(designPixels >= -1000000 && designPixels <= 1000000);
    const int product = designPixels * TextHeight;
    const int half = DesignTextHeight >> 1;
    return (product >= 0 ? product + half : product - half) / DesignTextHeight;
}

namespace {

TScale ScaleOf(const TLayoutFigures& figures) { return {figures.TextHeight, figures.DesignTextHeight}; }

// Where the boxes that fit their texts end first, in design pixels: what
// lies right of that moves out as they widen.
int BoxesRight(const TLayoutFigures& figures) {
    int right = figures.ClientWidth;
    for (const TLayoutItem& item : figures.Controls)
        if (item.Placement == TPlacement::FitTexts) right = std::min(right, item.Design.Left + item.Design.Width);
    return right;
}

}  // namespace

// Boxes of one font and style keep the same margins, whatever their width.
int BoxesWidening(const TLayoutFigures& figures, int boxMargins) {
    const TScale scale = ScaleOf(figures);
    int widening = 0;
    for (const TLayoutItem& item : figures.Controls)
        if (item.Placement == TPlacement::FitTexts)
            widening = std::max(widening, item.TextWidth - (scale(item.Design.Width) - boxMargins));
    return widening;
}

TRectangle ControlBounds(const TLayoutFigures& figures, std::size_t index, int widening) {
    const TScale scale = ScaleOf(figures);
    const TLayoutItem& item = figures.Controls[index];
    const TBounds& design = item.Design;
    int left = scale(design.Left);
    int right = left + scale(design.Width);
    if (item.Placement == TPlacement::RightEdge) {
        right = scale(design.Left + design.Width);
        left = right - item.TextWidth;
    }
    if (item.Placement == TPlacement::FitTexts) {
        right += widening;
    } else if (design.Left >= BoxesRight(figures)) {
        left += widening;
        right += widening;
    }
    const int top = scale(design.Top);
    return {left, top, right, top + scale(design.Height)};
}

TSize ClientArea(const TLayoutFigures& figures, int widening) {
    const TScale scale = ScaleOf(figures);
    return {scale(figures.ClientWidth) + widening, scale(figures.ClientHeight)};
}

}  // namespace quantilo::toolkit
