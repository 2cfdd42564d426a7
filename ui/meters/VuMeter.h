#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

/** A small level meter its owner embeds and feeds from a timer: one bar (horizontal, or vertical
    with a glow) for a linear value 0..1, or two lanes of LED lines for a stereo level in decibels.
    It has no colour ids: the owner writes the colours, the type and the flag directly.

    Threads: message thread only. Owners call setPeak from their own timers with levels the audio
    side published. */
class VuMeter : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    enum Type
    {
        MonoHorizontal = 0,
        MonoVertical,
        StereoHorizontal,
        StereoVertical
    };

    static constexpr float minimumDecibels = -100.0f;

    /** Fall of a stereo level per setPeak call, in decibels. */
    static constexpr float decibelFallPerCall = 3.0f;

    VuMeter (float leftValue, float rightValue);
    ~VuMeter() override;

    /** Types 2 and 3: each value becomes 20 log10 (v), at least -100 (-100 for 0 or less), and the
        stored level the larger of that and the stored level minus 3; repaints. Other types: the
        left value, raised to 0 when negative, when it differs from the stored one; repaints then.
        The right value counts only for the stereo types. */
    void setPeak (float left, float right);

    void paint (juce::Graphics& g) override;

    /** A type 0 bar grows from the right edge. */
    bool rightToLeft = false;

    /** The width of the last type 0 bar drawn. */
    float lastBarWidth = 0.0f;

    juce::Colour outlineColour { 0x00000000 };

    /** Alpha 0 until the owner sets a colour: the bar stays invisible. */
    juce::Colour ledColour { 0x0090bbb8 };

    juce::Colour backgroundColour { 0xff000000 };

    /** The mono level (types 0, 1) or the left level in decibels (types 2, 3). */
    float leftValue;

    /** The right level in decibels (types 2, 3). */
    float rightValue;

    int type = MonoHorizontal;

private:
    void paintMono (juce::Graphics& g, float w, float h);
    void paintStereo (juce::Graphics& g, float w, float h);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};

} // namespace ovra
