// The window read against the design's figures (tests/MainWindowDesign.h)
// at a resolution.
#include "tests/window/DesignLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/MainWindowDesign.h"

namespace layout {

namespace {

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

// The boxes' widening is read from the first box; every control and the
// client area must then be where the design puts them.
int ExpectLayoutMatchesTheDesign(HWND form, const TControlWindows& controls, int dpi) {
    // The layout follows the scaled font's text height.
    const int height = WindowFontTextHeight(dpi);

    const RECT firstBox = BoundsIn(form, controls[design::kFirstBox]);
    const int widening =
        (firstBox.right - firstBox.left) - design::Scaled(design::kControls[design::kFirstBox].Width, height);
    EXPECT_GE(widening, 0);
    RECT client;
    GetClientRect(form, &client);
    std::printf("%d dpi, text height %d: boxes widened by %d, client area %ld x %ld\n", dpi, height,
                widening, client.right, client.bottom);
    EXPECT_EQ(client.right, design::ExpectedClientWidth(height, widening)) << dpi << " dpi";
    EXPECT_EQ(client.bottom, design::ExpectedClientHeight(height)) << dpi << " dpi";

    for (std::size_t i = 0; i < controls.size(); ++i) {
        // A caption is as wide as its text (the design's widths are those
        // of the real Tahoma).
        char caption[16] = "control";
        int captionWidth = 0;
        if (i < design::kFirstBox) {
            GetWindowTextA(controls[i], caption, sizeof caption);
            captionWidth = TextWidth(caption, dpi);
        }
        const design::TRectangle expected = design::Expected(i, height, captionWidth, widening);
        const RECT actual = BoundsIn(form, controls[i]);
        EXPECT_EQ(actual.left, expected.Left) << caption << " " << i;
        EXPECT_EQ(actual.top, expected.Top) << caption << " " << i;
        EXPECT_EQ(actual.right, expected.Right) << caption << " " << i;
        EXPECT_EQ(actual.bottom, expected.Bottom) << caption << " " << i;
    }
    return widening;
}

}  // namespace layout
