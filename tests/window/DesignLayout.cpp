// The design's figures: the client area and the controls in pixels at 96
// dots per inch for a 13-pixel text height, and how they scale.
#include "tests/window/DesignLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace layout {

namespace {

constexpr int kDesignTextHeight = 13;
constexpr SIZE kDesignClient{233, 119};

struct TDesignBounds {
    int Left, Top, Width, Height;
};

// In the order of TControlWindows.
constexpr TDesignBounds kDesign[] = {
    {8, 11, 27, 13},   {21, 38, 14, 13},  {19, 65, 16, 13},  {20, 92, 15, 13},
    {41, 8, 160, 21},  {41, 35, 160, 21}, {41, 62, 160, 21}, {41, 89, 160, 21},
    {207, 10, 16, 16}, {207, 37, 16, 16}, {207, 64, 16, 16}, {207, 91, 16, 16},
};
constexpr std::size_t kFirstBox = 4;
constexpr std::size_t kFirstMark = 8;

HFONT WindowFont(int dpi) {
    return CreateFontA(-MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       "Tahoma");
}

// The width of a caption in the window's font.
int TextWidth(const char* text, int dpi) {
    HDC screen = GetDC(nullptr);
    HFONT font = WindowFont(dpi);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

}  // namespace

int WindowFontTextHeight(int dpi) {
    HDC screen = GetDC(nullptr);
    HFONT font = WindowFont(dpi);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

RECT BoundsIn(HWND form, HWND control) {
    RECT bounds;
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// Position and size are each scaled on their own, so that equal controls
// stay equal. The boxes widen alike to show the program's longest texts,
// never narrower than designed, and what lies right of them moves out as far.
int ExpectLayoutMatchesTheDesign(HWND form, const TControlWindows& controls, int dpi) {
    // The layout follows the scaled font's text height.
    const int height = WindowFontTextHeight(dpi);
    const auto scale = [&](int v) { return height == kDesignTextHeight ? v : MulDiv(v, height, kDesignTextHeight); };

    const RECT firstBox = BoundsIn(form, controls[kFirstBox]);
    const int widening = (firstBox.right - firstBox.left) - scale(kDesign[kFirstBox].Width);
    EXPECT_GE(widening, 0);
    RECT client;
    GetClientRect(form, &client);
    std::printf("%d dpi, text height %d: boxes widened by %d, client area %ld x %ld\n", dpi, height,
                widening, client.right, client.bottom);
    EXPECT_EQ(client.right, scale(kDesignClient.cx) + widening) << dpi << " dpi";
    EXPECT_EQ(client.bottom, scale(kDesignClient.cy)) << dpi << " dpi";

    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& [left, top, width, controlHeight] = kDesign[i];
        const RECT actual = BoundsIn(form, controls[i]);
        EXPECT_EQ(actual.top, scale(top)) << "control " << i;
        EXPECT_EQ(actual.bottom - actual.top, scale(controlHeight)) << "control " << i;
        if (i < kFirstBox) {
            // A caption is as wide as its text (the design's widths are those
            // of the real Tahoma) and ends at the design's right edge.
            char caption[16] = {};
            GetWindowTextA(controls[i], caption, sizeof caption);
            EXPECT_EQ(actual.right - actual.left, TextWidth(caption, dpi)) << caption;
            EXPECT_EQ(actual.right, scale(left + width)) << caption;
        } else if (i < kFirstMark) {
            EXPECT_EQ(actual.left, scale(left)) << "control " << i;
            EXPECT_EQ(actual.right - actual.left, scale(width) + widening) << "control " << i;
        } else {
            EXPECT_EQ(actual.left, scale(left) + widening) << "control " << i;
            EXPECT_EQ(actual.right - actual.left, scale(width)) << "control " << i;
        }
    }
    return widening;
}

}  // namespace layout
