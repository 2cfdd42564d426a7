#pragma once

#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "vq_core/modulation/ModulationPlotter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace ovra
{

/** Plots the recent output of one modulator as a filled curve scrolling from right to left (the
    newest value at the right edge), with labels for the top and the bottom of the range, a
    readout of the value under the mouse (a left click locks it in place, the next releases it)
    and a context menu to freeze the picture or show 1, 2 or 4 seconds.

    The modulation pushes its control values (one per 8 samples) into a lock-free single-producer
    queue of 8,192 floats; a 30 ms timer drains it into the history and rebuilds the curve. While
    frozen the queue fills up to 8,191 values and drops the rest.

    Threads: pushValues on the modulation's audio thread (no allocation, no lock, no wait);
    everything else on the message thread. */
class Plotter : public juce::Component,
                public juce::SettableTooltipClient,
                public juce::Timer,
                public ModulationPlotter
{
public:
    enum ColourIds
    {
        backgroundColourId = 256,
        pathColourId = 1,
        pathColour2Id = 2,
        textColourId = 3
    };

    enum MenuIds
    {
        oneSecondId = 1,
        twoSecondsId = 2,
        fourSecondsId = 4,
        freezeId = 1024
    };

    static constexpr int queueSize = 8192;

    /** History values per second of display: one second of control values at 44.1 kHz. */
    static constexpr int valuesPerSecond = 5512;

    static constexpr int timerInterval = 30;

    Plotter();
    ~Plotter() override;

    // ModulationPlotter
    void pushValues (const float* values, int startIndex, int count) noexcept override;
    void setMode (int modulationMode) override { mode = modulationMode; }
    void setValueTextFunction (std::function<juce::String (float)> valueToText) override;

    int getMode() const noexcept { return mode; }

    /** The font of the labels and the readout. */
    void setFont (const juce::Font& f);
    const juce::Font& getFont() const noexcept { return font; }
    juce::String getValueText (float value) const;

    /** Drains the queue into the history and rebuilds the curve (see the class comment). */
    void rebuildPath();

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The context menu as it stands: "Freeze" (ticked while frozen) and the three durations
        (the one the history holds ticked). */
    juce::PopupMenu createMenu();

    /** What choosing a menu item does: toggles the freeze, or makes a cleared history of that
        many seconds. Other ids do nothing. */
    void menuItemChosen (int itemId);

    bool isRunning() const noexcept { return running; }
    int getHistorySize() const noexcept { return history.getNumSamples(); }
    int getHistoryWriteIndex() const noexcept { return historyWriteIndex; }
    float getHistoryValue (int index) const { return history.getSample (0, index); }
    const juce::Path& getPath() const noexcept { return path; }
    juce::Point<int> getHoverPosition() const noexcept { return hoverPosition; }
    bool isHoverLocked() const noexcept { return hoverLocked; }

    /** Values waiting in the queue. */
    int getNumQueuedValues() const noexcept;

private:
    void setHistorySize (int numValues);

    juce::Font font { 14.0f };
    juce::Path path;
    juce::Point<int> hoverPosition;
    bool hoverLocked = false;
    std::function<juce::String (float)> valueText;
    int mode = 0;

    // The queue: the audio thread writes behind writePosition, the timer reads from readPosition;
    // each side publishes only its own position, after copying.
    std::array<float, queueSize> queue {};
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };

    bool running = true;
    juce::AudioBuffer<float> history;
    int historyWriteIndex = 0;
    std::array<float, queueSize> drained {};

    PopupLookAndFeel menuLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plotter)
};

} // namespace ovra
