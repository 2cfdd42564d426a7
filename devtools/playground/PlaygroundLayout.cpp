/*
 * Computes every rectangle by cutting slices off one shrinking area: bars first, then the panel
 * column, with the editor taking the rest. The order of the cuts decides who gets space when the
 * window is small.
 */
#include "devtools/playground/PlaygroundLayout.h"

namespace tumo
{
namespace jit
{

PlaygroundLayout PlaygroundLayout::compute (int w, int h, const std::array<bool, numPanels>& visible,
                                            const std::array<int, numPanels>& ownHeights)
{
    PlaygroundLayout l;
    juce::Rectangle<int> area (0, 0, juce::jmax (0, w), juce::jmax (0, h));
    w = area.getWidth();

    auto top = area.removeFromTop (juce::jmin (area.getHeight(), topBarHeight));
    auto bottom = area.removeFromBottom (juce::jmin (area.getHeight(), bottomBarHeight));

    // Cut from the right, so Compile is outermost: at width 1000 the buttons start at 872, 744 and
    // 616, and the label gets 606.
    l.compileButton = bottom.removeFromRight (buttonWidth);
    l.resumeButton = bottom.removeFromRight (buttonWidth);
    l.stopButton = bottom.removeFromRight (buttonWidth);
    l.resultLabel = bottom.withTrimmedRight (10);

    auto toggles = top.removeFromRight (juce::jmin (w, toggleAreaWidth));

    for (int i = 0; i < numPanels; ++i)
    {
        // Multiplying before dividing spreads the rounding so neighbours share an edge: 500 pixels
        // split at 0, 83, 166, 250 and so on up to 500.
        auto x0 = toggles.getX() + toggles.getWidth() * i / numPanels;
        auto x1 = toggles.getX() + toggles.getWidth() * (i + 1) / numPanels;
        l.toggleButtons[buttonOrder[i]] = juce::Rectangle<int> (x0 + 4, 4, juce::jmax (0, x1 - x0 - 8),
                                                                juce::jmax (0, top.getHeight() - 8));
    }

    bool anyVisible = false;
    for (auto v : visible)
        anyVisible = anyVisible || v;

    // With no panel visible the column is not cut and the editor keeps the full width.
    if (anyVisible)
    {
        auto column = area.removeFromRight (juce::jmin (w, columnWidth));

        for (int p = 0; p < numPanels; ++p)
        {
            if (! visible[(size_t) p])
                continue;

            l.strips[(size_t) p] = column.removeFromTop (stripHeight);
            int height = 0;

            switch (p)
            {
                case Info:
                case Table:
                case Parameters: height = juce::jmax (0, ownHeights[(size_t) p]); break;
                case TestSignal: height = maxGraphHeight; break;
                // with the console below, both share what is left under their two strips
                case Assembly:
                    // The strip reserved here is the console's: 420 left gives 200 to each panel
                    // and 20 to that strip.
                    height = visible[Console] ? (column.getHeight() - stripHeight) / 2 : column.getHeight();
                    break;
                default: height = column.getHeight(); break;
            }

            // removeFromTop never hands out more than is left
            l.panels[(size_t) p] = column.removeFromTop (height);
        }
    }

    l.editor = area;
    return l;
}

} // namespace jit
} // namespace tumo
