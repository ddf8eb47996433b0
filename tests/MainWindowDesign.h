// The main window as designed: its client area and its twelve controls in
// pixels at 96 dots per inch for a 13-pixel text height, and where the
// design puts each of them at another text height. The one statement of the
// design the tests hold the program to: the window suite reads the window
// against it, the layout rule's tests the rule's result. Plain C++, with no
// window, so that both can.
#pragma once

#include <array>
#include <cstddef>

namespace design {

constexpr int kTextHeight = 13;
constexpr int kClientWidth = 233;
constexpr int kClientHeight = 119;

struct TBounds {
    int Left, Top, Width, Height;
};

// The four captions, the four boxes, the four marks, in rows 27 pixels apart.
constexpr std::array<TBounds, 12> kControls{{
    {8, 11, 27, 13},   {21, 38, 14, 13},  {19, 65, 16, 13},  {20, 92, 15, 13},
    {41, 8, 160, 21},  {41, 35, 160, 21}, {41, 62, 160, 21}, {41, 89, 160, 21},
    {207, 10, 16, 16}, {207, 37, 16, 16}, {207, 64, 16, 16}, {207, 91, 16, 16},
}};
constexpr std::size_t kFirstBox = 4;
constexpr std::size_t kFirstMark = 8;

// Design pixels at `textHeight`, to the nearest pixel (13 is odd: no halves).
constexpr int Scaled(int pixels, int textHeight) {
    return (2 * pixels * textHeight + kTextHeight) / (2 * kTextHeight);
}

struct TRectangle {
    int Left, Top, Right, Bottom;
};

// Where the design puts control `index` at `textHeight`: position and size
// each scaled on their own, so that equal controls stay equal. A caption,
// `captionWidth` wide, ends at its scaled right edge. The boxes widen alike
// by `widening` to show the program's longest texts, and the marks right
// of them move out as far.
constexpr TRectangle Expected(std::size_t index, int textHeight, int captionWidth, int widening) {
    const TBounds& design = kControls[index];
    const int top = Scaled(design.Top, textHeight);
    const int bottom = top + Scaled(design.Height, textHeight);
    if (index < kFirstBox) {
        const int right = Scaled(design.Left + design.Width, textHeight);
        return {right - captionWidth, top, right, bottom};
    }
    const int left = Scaled(design.Left, textHeight) + (index >= kFirstMark ? widening : 0);
    const int width = Scaled(design.Width, textHeight) + (index < kFirstMark ? widening : 0);
    return {left, top, left + width, bottom};
}

// The client area at `textHeight`, as much wider as the boxes.
constexpr int ExpectedClientWidth(int textHeight, int widening) { return Scaled(kClientWidth, textHeight) + widening; }
constexpr int ExpectedClientHeight(int textHeight) { return Scaled(kClientHeight, textHeight); }

}  // namespace design
