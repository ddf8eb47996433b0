// The layout rule with no window: the main window's design laid out from
// what its fonts measure at 96, 120 and 144 dots per inch and from figures
// that widen the boxes or not, held to the design's own reading of the rule
// (tests/MainWindowDesign.h), which the window suite holds the real window
// to; and the rounding of its scaling, which must be MulDiv's.
#include "toolkit/Layout.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <array>
#include <cstdio>
#include <vector>

#include "tests/MainWindowDesign.h"

namespace quantilo::toolkit {
namespace {

// What the fonts measure at a resolution, and the boxes' widening those
// figures must give, worked out by hand: the widest shortfall of a box's
// text area (its scaled width less its margins), never below 0.
struct TMeasured {
    const char* Name;
    int TextHeight;  // of the window's font
    std::array<int, 4> CaptionWidths;
    std::array<int, 4> TextAreas;  // what each box's widest texts need
    int BoxMargins;                // what a box takes around its text area
    int Widening;
};

// As Wine's fonts measure at these resolutions: Tahoma 11, 14 and 17 pixels
// high, its text 13, 17 and 21 pixels; a stand-in for Verdana in the boxes.
constexpr TMeasured kResolutions[] = {
    // 160 - 12 = 148 shown, 170 needed.
    {"96 dpi", 13, {28, 17, 19, 17}, {170, 170, 170, 170}, 12, 22},
    // 160 * 17 / 13 = 209.2: 209 - 14 = 195 shown, 217 needed.
    {"120 dpi", 17, {36, 19, 21, 21}, {217, 217, 217, 217}, 14, 22},
    // 160 * 21 / 13 = 258.46: 258 - 16 = 242 shown, 265 needed.
    {"144 dpi", 21, {44, 24, 27, 26}, {265, 265, 265, 265}, 16, 23},
};

// At 96, 152 shown with margins of 8: any box falling short widens all four
// by the widest shortfall; boxes wide enough keep the designed width, never
// narrower.
constexpr TMeasured kWidenings[] = {
    {"the last box widest", 13, {27, 14, 16, 15}, {150, 140, 140, 166}, 8, 14},
    {"a middle box widest", 13, {27, 14, 16, 15}, {153, 171, 140, 100}, 8, 19},
    {"exactly wide enough", 13, {27, 14, 16, 15}, {152, 152, 100, 152}, 8, 0},
    {"wide enough", 13, {27, 14, 16, 15}, {120, 140, 130, 100}, 8, 0},
};

TLayoutItem ItemOf(std::size_t index, const TMeasured& measured) {
    const auto& [left, top, width, height] = design::kControls[index];
    const TBounds bounds{left, top, width, height};
    if (index < design::kFirstBox) return {bounds, TPlacement::RightEdge, measured.CaptionWidths[index]};
    if (index < design::kFirstMark)
        return {bounds, TPlacement::FitTexts, measured.TextAreas[index - design::kFirstBox]};
    return {bounds, TPlacement::Scaled, 0};
}

// The main window's twelve controls, in `order` (indices into the design).
struct TMainWindowFigures {
    TMainWindowFigures(const TMeasured& measured, const std::array<std::size_t, 12>& order) {
        for (std::size_t index : order) Items.push_back(ItemOf(index, measured));
        Figures = {design::kClientWidth, design::kClientHeight, design::kTextHeight, measured.TextHeight, Items};
    }
    std::vector<TLayoutItem> Items;
    TLayoutFigures Figures;
};

constexpr std::array<std::size_t, 12> kDesignOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The order the main window makes its controls' windows in: each caption
// just before its box.
constexpr std::array<std::size_t, 12> kCreationOrder{0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11};

void ExpectTheDesignsLayout(const TMeasured& measured, const std::array<std::size_t, 12>& order) {
    const TMainWindowFigures main(measured, order);
    const int widening = BoxesWidening(main.Figures, measured.BoxMargins);
    EXPECT_EQ(widening, measured.Widening);
    EXPECT_EQ(ClientArea(main.Figures, widening),
              (TSize{design::ExpectedClientWidth(measured.TextHeight, measured.Widening),
                     design::ExpectedClientHeight(measured.TextHeight)}));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t index = order[i];
        const design::TRectangle expected =
            design::Expected(index, measured.TextHeight,
                             index < design::kFirstBox ? measured.CaptionWidths[index] : 0, measured.Widening);
        const TRectangle actual = ControlBounds(main.Figures, i, widening);
        EXPECT_EQ(actual, (TRectangle{expected.Left, expected.Top, expected.Right, expected.Bottom}))
            << "control " << index << ": " << actual.Left << "," << actual.Top << " to " << actual.Right << ","
            << actual.Bottom;
    }
}

TEST(Layout, TheMainWindowIsLaidOutAsDesignedAtEachResolution) {
    for (const TMeasured& measured : kResolutions) {
        SCOPED_TRACE(measured.Name);
        ExpectTheDesignsLayout(measured, kDesignOrder);
    }
}

TEST(Layout, TheBoxesWidenByTheirWidestShortfallAndNeverNarrow) {
    for (const TMeasured& measured : kWidenings) {
        SCOPED_TRACE(measured.Name);
        ExpectTheDesignsLayout(measured, kDesignOrder);
    }
}

// The form gives its controls in the order it makes their windows.
TEST(Layout, NoPlaceDependsOnTheOrderOfTheControls) {
    for (const TMeasured& measured : kResolutions) {
        SCOPED_TRACE(measured.Name);
        ExpectTheDesignsLayout(measured, kCreationOrder);
    }
}

// Before the boxes' margins are known, the layout is the design scaled.
TEST(Layout, WithoutAWideningEveryControlIsTheDesignScaled) {
    const TMainWindowFigures main(kResolutions[2], kDesignOrder);
    EXPECT_EQ(ClientArea(main.Figures, 0), (TSize{376, 192}));  // 233 x 119 * 21 / 13 = 376.4 x 192.2
    // 41, 8, 160 x 21: 66.2, 12.9, 258.46 x 33.9
    EXPECT_EQ(ControlBounds(main.Figures, design::kFirstBox, 0), (TRectangle{66, 13, 324, 47}));
    // 207, 10, 16 x 16: 334.4, 16.2, 25.8 x 25.8
    EXPECT_EQ(ControlBounds(main.Figures, design::kFirstMark, 0), (TRectangle{334, 16, 360, 42}));
    // "Bytes", 44 wide, ends at 35 * 21 / 13 = 56.5; 11, 13 high: 17.8, 21
    EXPECT_EQ(ControlBounds(main.Figures, 0, 0), (TRectangle{13, 18, 57, 39}));
}

// Halves round away from zero, as MulDiv's do; design text heights are
// odd in practice, so only an even one shows them.
TEST(Scale, RoundsToTheNearestPixelAsMulDiv) {
    struct TCase {
        int Pixels, TextHeight, DesignTextHeight, Scaled;
    };
    for (const TCase& c : {TCase{160, 17, 13, 209}, {160, 21, 13, 258}, {35, 21, 13, 57}, {0, 21, 13, 0},
                           {1, 1, 2, 1}, {3, 1, 2, 2}, {-1, 1, 2, -1}, {-3, 1, 2, -2}, {-160, 17, 13, -209},
                           {13, 13, 13, 13}, {1000000, 1000, 1000, 1000000}, {-1000000, 1, 1000, -1000}}) {
        EXPECT_EQ((TScale{c.TextHeight, c.DesignTextHeight}(c.Pixels)), c.Scaled)
            << c.Pixels << " * " << c.TextHeight << " / " << c.DesignTextHeight;
    }
}

#ifdef _WIN32
// The window layer scaled by MulDiv before: the same pixel everywhere in
// the range the scale states, halves of even design heights included.
TEST(Scale, AgreesWithMulDivOverItsRange) {
    int compared = 0;
    for (int designTextHeight = 1; designTextHeight <= 40; ++designTextHeight)
        for (int textHeight = 1; textHeight <= 60; ++textHeight)
            for (int pixels = -400; pixels <= 400; ++pixels, ++compared)
                ASSERT_EQ((TScale{textHeight, designTextHeight}(pixels)), MulDiv(pixels, textHeight, designTextHeight))
                    << pixels << " * " << textHeight << " / " << designTextHeight;
    for (int pixels : {-1000000, -999999, 999999, 1000000})
        for (int height : {1, 2, 999, 1000})
            ASSERT_EQ((TScale{height, 1000}(pixels)), MulDiv(pixels, height, 1000));
    std::printf("%d scalings compared with MulDiv\n", compared);
}
#endif

}  // namespace
}  // namespace quantilo::toolkit
