// The window's arithmetic: bars, buttons, the panel column and what the editor keeps.

#include "devtools/playground/PlaygroundLayout.h"

#include <gtest/gtest.h>

namespace PlaygroundLayoutTest
{
using tumo::jit::PlaygroundLayout;
using R = juce::Rectangle<int>;
using P = PlaygroundLayout::Panel;

// Every panel stays hidden here, so the bars and buttons are checked alone and the editor keeps
// the full width.
TEST (PlaygroundLayout, BarsAndButtons)
{
    struct Case
    {
        // Of the toggles only the two end slots are checked: Info in the first, Test signal in the
        // last, although its panel comes fourth in the column.
        int w, h;
        R compile, resume, stop, label, info, testSignal, editor;
    };

    // At 1280 x 800 the toggles start at 780; the last slot starts at 780 + 5 * 500 / 6 = 1196 and
    // takes the rounding, so its button is 84 - 8 = 76 wide, the first one 83 - 8 = 75. The label
    // ends 10 px before Stop, 896 - 10 = 886. The editor lies between the bars: 776 - 28 = 748.
    const Case cases[] = {
        // the toggles share the right 500 px in sixths, each inset by 4
        { 1280, 800, { 1152, 776, 128, 24 }, { 1024, 776, 128, 24 }, { 896, 776, 128, 24 }, { 0, 776, 886, 24 },
          { 784, 4, 75, 20 }, { 1200, 4, 76, 20 }, { 0, 28, 1280, 748 } },
        // a window lower than both bars: the bottom bar gets what the top one leaves
        { 300, 30, { 172, 28, 128, 2 }, { 44, 28, 128, 2 }, { 0, 28, 44, 2 }, { 0, 28, 0, 2 },
          { 4, 4, 42, 20 }, { 254, 4, 42, 20 }, { 0, 28, 300, 0 } },
        // nothing left: no negative sizes anywhere
        { -5, -5, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 4, 4, 0, 0 }, { 4, 4, 0, 0 }, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        auto l = PlaygroundLayout::compute (c.w, c.h, {}, {});
        EXPECT_EQ (l.compileButton, c.compile);
        EXPECT_EQ (l.resumeButton, c.resume);
        EXPECT_EQ (l.stopButton, c.stop);
        EXPECT_EQ (l.resultLabel, c.label);
        EXPECT_EQ (l.toggleButtons[P::Info], c.info);
        EXPECT_EQ (l.toggleButtons[P::TestSignal], c.testSignal);
        EXPECT_EQ (l.editor, c.editor);

        for (auto& s : l.strips)
            EXPECT_TRUE (s.isEmpty());
    }
}

TEST (PlaygroundLayout, PanelColumn)
{
    struct Case
    {
        const char* name;
        std::array<bool, P::numPanels> visible;
        // Requested heights, in the same panel order as visible.
        std::array<int, P::numPanels> own;
        std::array<R, P::numPanels> panels; // Info, Table, Parameters, Test signal, Assembly, Console
    };

    // The column spans y 28 to 776, 748 px. Two strips leave 708, so Assembly and Console get 354
    // each. In the third case the panels above Console and the five strips take 490 + 100, which
    // leaves it 158. A negative request counts as 0.
    const int x = 800, cw = 480;
    const Case cases[] = {
        { "console and assembly share the height below their strips",
          { false, false, false, false, true, true }, {},
          { R(), R(), R(), R(), R (x, 48, cw, 354), R (x, 422, cw, 354) } },
        { "assembly alone takes it all", { false, false, false, false, true, false }, {},
          { R(), R(), R(), R(), R (x, 48, cw, 728), R() } },
        { "own heights, the graph at most 160, the console the rest",
          { true, true, true, true, false, true }, { 100, 150, 80, 0, 0, 0 },
          { R (x, 48, cw, 100), R (x, 168, cw, 150), R (x, 338, cw, 80), R (x, 438, cw, 160), R(), R (x, 618, cw, 158) } },
        { "a panel asking for more than there is gets what is left",
          { true, false, true, false, false, true }, { 5000, 0, -40, 0, 0, 0 },
          { R (x, 48, cw, 728), R(), R (x, 776, cw, 0), R(), R(), R (x, 776, cw, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto l = PlaygroundLayout::compute (1280, 800, c.visible, c.own);
        // Any visible panel costs the editor the column's 480 px, whatever the panels' heights.
        EXPECT_EQ (l.editor, R (0, 28, 800, 748));

        for (int p = 0; p < P::numPanels; ++p)
        {
            EXPECT_EQ (l.panels[(size_t) p], c.panels[(size_t) p]) << p;

            // each strip sits right above its panel, 20 px while there is room
            const auto& strip = l.strips[(size_t) p];
            // From y 776 on no room is left, so the strip's own height is used and only its
            // position and width are compared.
            if (c.visible[(size_t) p])
                EXPECT_EQ (strip, R (x, c.panels[(size_t) p].getY() - strip.getHeight(), cw,
                                     c.panels[(size_t) p].getY() < 776 ? 20 : strip.getHeight())) << p;
            else
                EXPECT_TRUE (l.strips[(size_t) p].isEmpty()) << p;
        }
    }
}

} // namespace PlaygroundLayoutTest
