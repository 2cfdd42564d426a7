#pragma once

#include "ui/widgets/EnvelopeDisplayState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ovra
{

class Processor;

/** The curve of an attack-hold-decay-sustain-release envelope, drawn from the envelope's current
    attributes 2 to 8 (attack, attack level, hold, decay, sustain, release in milliseconds and
    decibels, attack curve), and, while a voice plays, the segment the envelope is in, highlighted,
    with a ball travelling along it.

    Follows its processor (held by weak reference) with a 50 ms timer, which runs only when the
    processor is an envelope that publishes its display state (EnvelopeDisplayState); for any other
    processor the graph keeps its empty paths. Colour ids 0 background, 1 fill, 2 line and ball,
    3 outline (the flat design; the framework's look otherwise). Message thread only. */
class AhdsrGraph : public juce::Component,
                   public juce::Timer
{
public:
    /** The "AHDSRGraph" floating-tile panel (ui/floating_tiles/panels/DisplayPanels.h). */
    class Panel;

    enum ColourIds
    {
        bgColour = 0,
        fillColour = 1,
        lineColour = 2,
        outlineColour = 3
    };

    enum PathId
    {
        wholePath = 0,
        attackPath,
        holdPath,
        decayPath,
        releasePath,
        numPaths
    };

    /** The values the paths are built from, in the order of the processor's attributes 2 to 8. */
    enum Value
    {
        attackTime = 0,
        attackLevel,
        holdTime,
        decayTime,
        sustainLevel,
        releaseTime,
        attackCurve,
        numValues
    };

    static constexpr int timerInterval = 50;
    static constexpr int firstAttribute = 2;

    explicit AhdsrGraph (Processor* envelope);
    ~AhdsrGraph() override;

    /** Reads the attributes and the display state; rebuilds the paths when a value changed;
        repaints. */
    void timerCallback() override;

    void enableFlatDesign (bool shouldUseFlatDesign);
    bool usesFlatDesign() const noexcept { return useFlatDesign; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Rebuilds the paths from the cached values at the current size. */
    void rebuildPaths();

    const juce::Path& getPath (PathId which) const noexcept { return paths[(size_t) which]; }
    float getValue (Value which) const noexcept { return values[(size_t) which]; }
    int getLastState() const noexcept { return lastState; }
    double getLastStateTime() const noexcept { return lastStateTime; }

    /** The highlighted segment's path and how long the ball takes across it (ms) for a state;
        false for states that show none. */
    bool getSegmentForState (int state, PathId& segment, float& durationMs) const noexcept;

    /** Where the ball is drawn now: its centre, or false while there is none. */
    bool getBallPosition (juce::Point<float>& centre) const;

    /** The level position of a value in decibels: 0 at the top (0 dB), 1 at the bottom (-100 dB). */
    static float getLevelPosition (float decibels) noexcept;

    /** The time scaling of a value in milliseconds: (ms / 20000) ^ 0.2. */
    static float getTimePosition (float milliseconds) noexcept;

private:
    double getUptime() const;
    const EnvelopeDisplayState* getStateSource() const;

    juce::WeakReference<Processor> processor;

    int lastState = EnvelopeDisplayState::idle;
    double lastStateTime = 0.0;
    bool useFlatDesign = false;

    std::array<float, numValues> values {};
    std::array<juce::Path, numPaths> paths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AhdsrGraph)
};

} // namespace ovra
