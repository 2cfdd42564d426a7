#pragma once

#include "scripting/components/controls/TooltipBar.h"
#include "ui/floating_tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** "TooltipPanel": a bar 30 pixels high (inside a horizontal tile) that shows the tooltip of the
    component under the mouse, in the panel's colours and font. Owned by its tile. Message thread
    only. */
class TooltipPanel : public FloatingTileContent,
                     public juce::Component
{
public:
    static constexpr int fixedHeight = 30;

    explicit TooltipPanel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "TooltipPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }
    int getFixedPanelHeight() const override { return fixedHeight; }

    /** The panel keys, then "bgColour", "textColour" and "itemColour1" and the font go to the bar. */
    void fromDynamicObject (const juce::var& object) override;

    void resized() override;

    TooltipBar& getBar() noexcept { return *bar; }

private:
    std::unique_ptr<TooltipBar> bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipPanel)
};

/** "PerformanceLabel": one line with the CPU load, the sample memory (the main sample pool and
    those of the loaded expansions) and the playing voices, five times a second. It takes no engine
    lock: each figure is read as one whole value while the audio and loading threads change it, so
    it may be one update old. Owned by its tile. Message thread only. */
class PerformanceLabelPanel : public juce::Component,
                              public juce::Timer,
                              public FloatingTileContent
{
public:
    static constexpr int intervalMs = 200;

    explicit PerformanceLabelPanel (FloatingTile* parent);
    ~PerformanceLabelPanel() override;

    static juce::Identifier getPanelId() { return "PerformanceLabel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }

    /** The panel keys, then "textColour" and the font go to the label. */
    void fromDynamicObject (const juce::var& object) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the figures and sets the label's text, without a change message. */
    void timerCallback() override;

    /** "CPU: 12%, RAM: 345.7MB , Voices: 8": the usage truncated toward zero, the bytes in
        megabytes with one decimal. */
    static juce::String createText (float cpuUsage, juce::uint64 sampleBytes, int numVoices);

    /** The bytes of the main controller's sample pool and those of each loaded expansion. */
    static juce::uint64 getSampleMemory (MainController& mc);

    juce::Label& getLabel() noexcept { return label; }

private:
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceLabelPanel)
};
} // namespace ovra
