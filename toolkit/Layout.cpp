// The layout rule: the design scaled by the text height, captions placed by
// their right edges, and the boxes widened to show their widest texts.
#include "toolkit/Layout.h"

#include <algorithm>
#include <cassert>

namespace quantilo::toolkit {

// Within the ranges stated, the product fits an int.
int TScale::operator()(int designPixels) const {
    assert(TextHeight >= 1 && TextHeight <= 1000 && DesignTextHeight >= 1 && DesignTextHeight <= 1000);
    assert(designPixels >= -1000000 && designPixels <= 1000000);
    const int product = designPixels * TextHeight;
    const int half = DesignTextHeight / 2;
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

TRectangle Place(const TLayoutItem& item, const TScale& scale, int widening, int boxesRight) {
    const TBounds& design = item.Design;
    TRectangle bounds{scale(design.Left), scale(design.Top), 0, 0};
    bounds.Right = bounds.Left + scale(design.Width);
    bounds.Bottom = bounds.Top + scale(design.Height);
    if (item.Placement == TPlacement::RightEdge) {
        bounds.Right = scale(design.Left + design.Width);
        bounds.Left = bounds.Right - item.TextWidth;
    }
    if (item.Placement == TPlacement::FitTexts) {
        bounds.Right += widening;
    } else if (design.Left >= boxesRight) {
        bounds.Left += widening;
        bounds.Right += widening;
    }
    return bounds;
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

TLayout ComputeLayout(const TLayoutFigures& figures, int widening) {
    const TScale scale = ScaleOf(figures);
    const int boxesRight = BoxesRight(figures);
    TLayout layout{scale(figures.ClientWidth) + widening, scale(figures.ClientHeight), {}};
    layout.Bounds.reserve(figures.Controls.size());
    for (const TLayoutItem& item : figures.Controls) layout.Bounds.push_back(Place(item, scale, widening, boxesRight));
    return layout;
}

}  // namespace quantilo::toolkit
