#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tumo
{
namespace jit
{

/** The playground's test-signal panel: four selectors that choose what the next run feeds the
    program, and a zoomable waveform of the last run's buffer with each channel's range at the
    right edge. The graph never starts a run; its owner listens to the selectors. */
class Graph : public juce::Component
{
public:
    /** The waveform itself, as wide as the viewport times the zoom. */
    class InternalGraph : public juce::Component,
                          public juce::Timer
    {
    public:
        InternalGraph();

        /** Copies the buffer (unless it is the one already shown), rebuilds the outlines and the
            ranges at the current width and repaints. An empty buffer changes nothing. */
        void setBuffer (const juce::AudioBuffer<float>& b);

        /** The x of a sample on the scaled left outline; 0 with nothing shown. */
        int xForSample (int index) const;

        void paint (juce::Graphics& g) override;
        /** Keeps the outlines scaled to the current width. */
        void resized() override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void timerCallback() override;

        /** The hover line follows at once; the value label waits until the mouse has rested. */
        static constexpr int hoverDelayMs = 1200;

        int markerSample = 0;

        float getZoom() const noexcept { return zoom; }
        float getPixelsPerSample() const noexcept { return pixelsPerSample; }
        const juce::Path& getLeftPath() const noexcept { return leftPath; }
        const juce::Path& getRightPath() const noexcept { return rightPath; }
        juce::Range<float> getLeftRange() const noexcept { return leftRange; }
        juce::Range<float> getRightRange() const noexcept { return rightRange; }
        bool isStereo() const noexcept { return stereo; }
        const juce::AudioBuffer<float>& getDisplayBuffer() const noexcept { return displayBuffer; }

        /** The label's text for the current mouse position; empty when the mouse is away. */
        juce::String getHoverText() const;

    private:
        void buildChannelPath (juce::Path& p, const juce::AudioBuffer<float>& b, int channel);
        int sampleIndexUnderMouse() const;
        /** The first outline element at or right of the fraction of the width; 0 when none is. */
        int xAtOrRightOf (float targetX) const;

        juce::AudioBuffer<float> displayBuffer;
        float pixelsPerSample = 1.0f;
        int mouseX = 0, mouseY = 0;
        int numSamples = 0;
        juce::Path leftPath, rightPath;
        juce::Range<float> leftRange, rightRange;
        bool stereo = false;
        float zoom = 1.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalGraph)
    };

    Graph();
    ~Graph() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    InternalGraph& getInternalGraph() noexcept { return internalGraph; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    bool selectorsHidden = false;
    int selectorWidth = 128;
    InternalGraph internalGraph;
    juce::Viewport viewport;

public:
    // Item ids start at 1; nothing is selected until the user (or the owner) picks.
    juce::ComboBox testSignal, channelMode, bufferSize, processing;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};

} // namespace jit
} // namespace tumo
