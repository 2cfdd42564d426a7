#pragma once

#include "ui/widgets/OvraAudioThumbnail.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace ovra
{
/** The base of every waveform display: an OvraAudioThumbnail (the preview) over the whole area,
    with coloured sample areas laid over it, one per range the display edits. Each area has a left
    and a right edge the user drags; only the release writes the area's new sample range and tells
    the area listeners. Zoomed in to 10 pixels a sample or more, a faint line marks every sample;
    the playback position is drawn as an orange bar over the first area.

    Sample counts come from getSampleRate() times the preview's length in seconds. Message thread
    only. */
class AudioDisplayComponent : public juce::Component
{
public:
    class SampleArea;

    /** Told when the user has changed an area's range (on the edge's release). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rangeChanged (AudioDisplayComponent* display, int areaIndex) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    AudioDisplayComponent();
    ~AudioDisplayComponent() override;

    /** Recomputes the areas' sample ranges from the shown data; areaToSkip keeps its bounds. */
    virtual void updateRanges (SampleArea* areaToSkip) = 0;
    /** The sample rate of the shown data. */
    virtual double getSampleRate() const = 0;
    /** The gain the shown data is drawn with. */
    virtual float getDisplayGain() const { return 1.0f; }

    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    /** The sample grid and the playback bar. */
    void paint (juce::Graphics& g) override;
    void drawPlaybackBar (juce::Graphics& g);

    /** Positions every area but areaToSkip over its sample range, gives the edges their tooltips
        and the preview the first area's range as its displayed range. Nothing without samples. */
    void refreshSampleAreaBounds (SampleArea* areaToSkip = nullptr);

    /** The x of a sample (round (width x min (1, sample / (total - 1)))) in the coordinates of the
        area's parent; x 0 for every sample while the total is 1 or less. */
    int getSamplePositionX (const SampleArea* area, int sample) const;
    int getSamplePositionX (int sample) const { return getSamplePositionX (nullptr, sample); }

    /** int (sample rate x the preview's length in seconds). */
    int getTotalSamples() const;

    /** Tells the area listeners, the last registered first, which area the last press was on. */
    void sendAreaChangedMessage();
    /** Adds a listener once (null ignored); a listener that dies is dropped. */
    void addAreaListener (Listener* l);
    void removeAreaListener (Listener* l);

    /** 0 .. 1 of the first area's range; 0 draws no bar. */
    void setPlaybackPosition (double position);
    double getPlaybackPosition() const noexcept { return playbackPosition; }

    SampleArea* getSampleArea (int index) const noexcept { return areas[index]; }
    int getNumSampleAreas() const noexcept { return areas.size(); }
    SampleArea* getCurrentArea() const noexcept { return currentArea; }
    void setCurrentArea (SampleArea* a) noexcept { currentArea = a; }
    float getHoverSample() const noexcept { return hoverSample; }

    OvraAudioThumbnail& getThumbnail() noexcept { return preview; }
    const OvraAudioThumbnail& getThumbnail() const noexcept { return preview; }
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    /** Set by owners that show the display on the scripted interface. */
    bool onInterface = false;

    /** One draggable range over the display. Type 0 is the play area (white), 1 blue, 2 green,
        3 yellow (drawn as a triangle, a crossfade). */
    class SampleArea : public juce::Component
    {
    public:
        SampleArea (int areaType, AudioDisplayComponent& parentDisplay);
        ~SampleArea() override;

        class AreaEdge : public juce::ResizableEdgeComponent,
                         public juce::SettableTooltipClient
        {
        public:
            AreaEdge (juce::Component* area, Edge edge) : juce::ResizableEdgeComponent (area, nullptr, edge) {}
        };

        /** Draws the edges: white while dragged (a line at the pressed side), the area colour at 0.2
            while the mouse is over it. */
        class EdgeLookAndFeel : public juce::LookAndFeel_V3
        {
        public:
            explicit EdgeLookAndFeel (SampleArea& a) : area (a) {}
            void drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar, bool isMouseOver,
                                                  bool isMouseDragging) override;

        private:
            SampleArea& area;
        };

        static juce::Colour getAreaColour (int areaType) noexcept;

        /** Whether the edges take the mouse. */
        void setAreaEnabled (bool shouldBeEnabled);
        bool isAreaEnabled() const noexcept { return areaEnabled; }

        /** Limits the left edge to startRange and the right edge to endRange (samples, turned into
            pixels now); both empty lifts the limits. */
        void setAllowedPixelRanges (juce::Range<int> startRange, juce::Range<int> endRange);

        juce::Range<int> getSampleRange() const noexcept { return sampleRange; }
        void setSampleRange (juce::Range<int> r) noexcept { sampleRange = r; }
        int getAreaType() const noexcept { return areaType; }
        bool isLeftEdgeClicked() const noexcept { return leftEdgeClicked; }

        /** The sample under x (in this area's parent's coordinates). */
        int getSampleForX (int x) const;

        AreaEdge& getLeftEdge() noexcept { return *leftEdge; }
        AreaEdge& getRightEdge() noexcept { return *rightEdge; }

        void resized() override;
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        /** Keeps the dragged area at least 10 pixels wide, inside the display and inside the
            allowed pixel ranges. */
        void checkBounds();

        bool leftEdgeClicked = false;
        std::unique_ptr<AreaEdge> leftEdge, rightEdge;
        bool useConstraint = false;
        bool areaEnabled = false;
        int widthAtMouseDown = 0;
        std::unique_ptr<EdgeLookAndFeel> edgeLookAndFeel;
        AudioDisplayComponent& parentDisplay;
        int areaType;
        juce::Range<int> sampleRange;
        std::pair<int, int> allowedStart, allowedEnd; // pixels; not ranges, a limit may lie beyond the other

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleArea)
    };

protected:
    juce::OwnedArray<SampleArea> areas;
    juce::AudioFormatManager formatManager;
    OvraAudioThumbnail preview;
    float hoverSample = 0.0f;
    double playbackPosition = 0.0;
    SampleArea* currentArea = nullptr;
    juce::Array<juce::WeakReference<Listener>> areaListeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDisplayComponent)
};
} // namespace ovra
