#pragma once

#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace ovra
{

/** Draws the magnitude response of a chain of biquads over a logarithmic 20 Hz to 20 kHz axis: one
    curve for the product of all enabled bands, optionally over a grid with dB labels. It filters
    nothing itself: the owner hands it each band's coefficients and sample rate, and the curve is
    evaluated for every pixel column at every paint (nothing is cached, so owners repaint only on
    change).

    Owned by its parent component: the equaliser's drag overlay, the "FilterDisplay" panel, or a
    node's coefficient display. Registered with a curve equaliser it follows that equaliser's
    bands on every change message. Message thread only. */
class FilterGraph : public juce::Component,
                    public juce::SettableTooltipClient,
                    public SafeChangeListener
{
public:
    /** The "FilterDisplay" floating-tile panel (ui/floating_tiles/panels/FilterPanels.h): the
        coefficients of a filter effect or the bands of a curve equaliser. */
    class Panel;

    /** The colours of the colour-id style. */
    enum ColourIds
    {
        bgColour = 1024,     ///< background, default 0xff333333
        lineColour = 1025,   ///< curve outline, default 0xffffffff
        fillColour = 1026    ///< curve fill, default 0x7fffffff
    };

    /** The response of one band: the normalised transfer function b0 + b1 z^-1 + b2 z^-2 over
        1 + a1 z^-1 + a2 z^-2 at a sample rate, times a gain. A plain value. */
    struct BandResponse
    {
        /** Takes the rate and juce's normalised coefficients (c0, c1, c2 the numerator, c3, c4 the
            denominator's a1, a2); gain 1. */
        void setCoefficients (double newSampleRate, const juce::IIRCoefficients& c);

        /** Silence: a numerator of zeros over 1, 0, 0. */
        void clear();

        /** Magnitude (times the gain) and phase at a frequency in Hz. */
        std::pair<double, double> getResponse (double frequency) const noexcept;

        double getMagnitude (double frequency) const noexcept { return getResponse (frequency).first; }

        double sampleRate = 44100.0;
        int numNumerators = 1, numDenominators = 1;
        std::vector<double> numerator { 0.0 };
        std::vector<double> denominator { 1.0 };
        double gain = 1.0;
        bool enabled = true;
    };

    static constexpr float gainRange = 18.0f;      ///< dB of the first grid line above and below 0 dB
    static constexpr int numGridLines = 3;
    static constexpr float lowFrequency = 20.0f;
    static constexpr float highFrequency = 20000.0f;

    /** A magnitude of 0 (or a value that is no number) is drawn and shown as this. */
    static constexpr double silentDecibels = -100.0;

    /** numBandsDeclared: the bands the owner will add; no band exists until it adds them. */
    explicit FilterGraph (int numBandsDeclared);
    ~FilterGraph() override;

    /** Appends a band shaped as a Butterworth at 100 Hz: type 0 low-pass, 1 high-pass (any other
        type leaves its numerator at zero). Provisional: owners follow with setCoefficients. */
    void addFilter (int type);

    /** Appends a band of juce's coefficients at 100 Hz, Q 1, gain factor 0: type 0 low shelf,
        1 high shelf, 2 peak (any other type stays silent). Provisional as addFilter. */
    void addEqBand (int type);

    /** Gives band index the rate and coefficients (gain 1) and repaints; an index outside the bands
        changes nothing. */
    void setCoefficients (int index, double sampleRate, const juce::IIRCoefficients& coefficients);

    /** Switches a band on or off (left out of the curve, kept in the tooltip) and repaints. */
    void setBandEnabled (int index, bool shouldBeEnabled);

    void clearBands();

    void setBypassed (bool shouldBeBypassed);
    bool isBypassed() const noexcept { return bypassed; }

    void setShowGrid (bool shouldShowGrid);
    void setUseColourIds (bool shouldUseColourIds);

    int getNumBands() const noexcept { return numBands; }
    const BandResponse* getBand (int index) const noexcept { return bands[index]; }

    /** The product of the bands' magnitudes at a frequency: of the enabled ones, or of all. */
    double getMagnitude (double frequency, bool enabledOnly) const noexcept;

    /** 20 log10 of a magnitude; silentDecibels for 0 or anything that is no positive number, and
        never beyond +-100 dB. */
    static double toDecibels (double magnitude) noexcept;

    // ---------------------------------------------------------------------------- coordinates

    /** x = log (f / low) / log (high / low) x (width - 5) + 2.5. */
    static float getXForFrequency (float frequency, float width) noexcept;

    /** low x (high / low) ^ ((x - 2.5) / (width - 5)); low for a graph 5 pixels wide or less. */
    static float getFrequencyForX (float x, float width) noexcept;

    /** height x clamp (0.5 - gain / (2 range), 0, 1). */
    static float getYForGain (float decibels, float range, float height) noexcept;

    /** range - 2 range x clamp (y / height, 0, 1); 0 for a height of 0. */
    static float getGainForY (float y, float range, float height) noexcept;

    float xForFrequency (float frequency) const noexcept { return getXForFrequency (frequency, (float) getWidth()); }
    float frequencyForX (float x) const noexcept { return getFrequencyForX (x, (float) getWidth()); }

    /** The y of grid line i (1 .. numGridLines) for a height. */
    static float getGridLineY (int line, float height) noexcept;

    /** The label texts ("18.0dB", "-18.0dB") and where they are drawn, for a height. */
    static juce::String getUpperLabel();
    static juce::String getLowerLabel();
    static juce::Rectangle<int> getUpperLabelArea (float height) noexcept;
    static juce::Rectangle<int> getLowerLabelArea (float height) noexcept;

    /** The vertical grid frequencies: 30, 40, ... 90, 100, 200, ... up to below the high end. */
    static juce::Array<float> getGridFrequencies();

    /** The curve as the last paint built it (open: from (-3, h/2) to (w + 3, h/2)). */
    const juce::Path& getResponsePath() const noexcept { return responsePath; }

    /** Rebuilds the curve for the current size (every paint runs it first). */
    void calculateResponsePath();

    // ---------------------------------------------------------------------------- component

    void changeListenerCallback (SafeChangeBroadcaster* b) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void paintGrid (juce::Graphics& g);

    int numBands;
    juce::OwnedArray<BandResponse> bands;
    juce::Path gridPath;
    juce::Path responsePath;
    bool bypassed = false;
    bool showGrid = true;
    bool useColourIds = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGraph)
};

} // namespace ovra
