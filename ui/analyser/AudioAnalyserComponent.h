#pragma once

#include "ui/analyser/AnalyserRingBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

class AnalyserEffect;
class Processor;

/** The base of the analyser displays (goniometer, oscilloscope, spectrum): it holds the connected
    processor, answers the colours the displays paint with and repaints them every 30 ms. Colour 12
    starts transparent. Message thread only. */
class AudioAnalyserComponent : public juce::Component,
                               public juce::Timer
{
public:
    /** The colour ids the displays ask for. */
    enum ColourIds
    {
        bgColour = 12,
        fillColour = 13,
        lineColour = 14
    };

    /** The "AudioAnalyser" floating-tile panel (ui/floating_tiles/panels/DisplayPanels.h):
        it shows a goniometer, an oscilloscope or a spectrum of its connected analyser effect. */
    class Panel;

    /** What the "AudioAnalyser" panel offers its displays: its style colours, in the order every
        panel holds them. The panel derives from this (besides its component base), so a display
        finds it among its parents. */
    class StyleSource
    {
    public:
        enum StyleColour
        {
            bgColourId = 0,
            textColourId,
            itemColour1Id,
            itemColour2Id,
            itemColour3Id
        };

        virtual ~StyleSource() = default;
        virtual juce::Colour getStyleColour (int styleColour) const = 0;
    };

    /** The test of whether a processor is an analyser effect. The effect types install it when
        they register, because this folder sits below them. */
    using AnalyserCast = AnalyserEffect* (*) (Processor*);
    static void setAnalyserCast (AnalyserCast cast) noexcept;

    /** The analysis ring of an analyser effect, installed with the cast for the same reason. */
    using RingAccess = AnalyserRingBuffer* (*) (AnalyserEffect*);
    static void setRingAccess (RingAccess access) noexcept;

    static constexpr int repaintInterval = 30;

    explicit AudioAnalyserComponent (Processor* connectedProcessor = nullptr);
    ~AudioAnalyserComponent() override;

    /** Repaints the whole display. */
    void timerCallback() override;

    void setConnectedProcessor (Processor* p);

    /** The connected processor as an analyser effect; nullptr when nothing is connected, the
        processor is gone or it is of another type. */
    AnalyserEffect* getAnalyser() const;

    /** The analysis ring of the connected analyser effect; nullptr as getAnalyser. */
    AnalyserRingBuffer* getAnalyserRing() const;

    /** 12, 13, 14: inside an "AudioAnalyser" panel (a StyleSource) its "bgColour", "itemColour1" and
        "itemColour2"; outside one this component's own colour 12 (not inherited) and 0xff555555
        for 13 and 14. Any other id: transparent black. */
    juce::Colour getDisplayColour (int colourId) const;

    /** The goniometer's 128 points over a square area (left, top, size), read while counted in as
        a reader: point k from ring position k x (length / 128). Each point becomes a rectangle
        0.3 wide and 50 high at its position. False (and nothing added) when the frame must be
        skipped or the ring is empty. */
    static bool createGoniometerPoints (const AnalyserRingBuffer& ring, juce::Rectangle<float> area,
                                        juce::RectangleList<float>& points);

    /** The same points from a reader the caller already holds. */
    static bool createGoniometerPoints (const AnalyserRingBuffer::ScopedReader& reader, juce::Rectangle<float> area,
                                        juce::RectangleList<float>& points);

    /** The goniometer position of one sample pair in the square area. */
    static juce::Point<float> getGoniometerPosition (float left, float right, juce::Rectangle<float> area) noexcept;

    static constexpr int numGoniometerPoints = 128;

private:
    juce::WeakReference<Processor> connected;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioAnalyserComponent)
};

} // namespace ovra
