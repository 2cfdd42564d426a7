#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tumo
{
namespace jit
{

/** Where the playground window puts its parts: a top bar of panel toggles, a bottom bar with the
    result line and the Compile, Resume and Stop buttons, and between them the editor with a column of
    the visible panels on the right, each under a title strip. Kept apart from the window so the
    arithmetic can be checked on its own. */
struct PlaygroundLayout
{
    /** The side panels in the column's order, top to bottom. */
    enum Panel
    {
        Info = 0,
        Table,
        Parameters,
        TestSignal,
        Assembly,
        Console,
        numPanels
    };

    /** The toggle buttons left to right. */
    static constexpr Panel buttonOrder[numPanels] = { Info, Parameters, Console, Assembly, Table, TestSignal };

    static constexpr int topBarHeight = 28;
    static constexpr int bottomBarHeight = 24;
    static constexpr int buttonWidth = 128;
    static constexpr int toggleAreaWidth = 500;
    static constexpr int columnWidth = 480;
    static constexpr int stripHeight = 20;
    static constexpr int maxGraphHeight = 160;

    /** Lays out a window of w × h. ownHeights holds the heights the Info, Table and Parameters
        panels ask for (the other entries are not read). */
    static PlaygroundLayout compute (int w, int h, const std::array<bool, numPanels>& visible,
                                     const std::array<int, numPanels>& ownHeights);

    juce::Rectangle<int> editor, resultLabel, compileButton, resumeButton, stopButton;
    std::array<juce::Rectangle<int>, numPanels> toggleButtons; // by Panel, not by button order
    std::array<juce::Rectangle<int>, numPanels> strips, panels; // empty for hidden panels
};

} // namespace jit
} // namespace tumo
