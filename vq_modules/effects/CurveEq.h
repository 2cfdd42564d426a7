#pragma once

#include "dsp/filters/MultiChannelFilter.h"
#include "dsp/filters/StaticBiquadSubType.h"
#include "ui/analyser/AnalyserRingBuffer.h"
#include "vq_core/effects/MasterEffectProcessor.h"

#include <atomic>
#include <memory>

namespace ovra
{

/** A parametric equaliser: a variable number of biquad bands in series, each with its type,
    frequency, gain, Q and on/off state, all reached through one flat attribute index
    (band x 5 + parameter). Optionally its output feeds a ring buffer for a live spectrum.

    Threads: the band list changes (add, remove, restore; a user preset restores on the loading
    thread) and the preparation run under the main controller's audio lock, so a block never sees
    a half-changed list, and under the list's spin lock, which readers on other threads take to
    copy a band's reference. The bands are reference-counted: a display that holds one keeps it
    alive while a restore replaces the list, and the last holder deletes it. Attribute setters
    change a band's targets under the effect's spin lock, which the audio thread holds while it
    renders the bands; the filters ramp to the new targets. */
class CurveEq : public MasterEffectProcessor
{
public:
    /** The parameter of a band; also the constants scripts build an index with. */
    enum BandParameter
    {
        Gain = 0,
        Freq,
        Q,
        Enabled,
        Type,
        BandOffset
    };

    /** One equaliser band: the biquad filter with an on/off state. */
    class Band : public MultiChannelFilter<StaticBiquadSubType>,
                 public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Band>;

        explicit Band (double sampleRate);

        std::atomic<bool> enabled { true };
    };

    static constexpr double bandSmoothingSeconds = 0.015;
    static constexpr int maxBands = 256;        ///< the most a restore creates
    static constexpr int analyserSize = 16384;  ///< the spectrum ring's length when on

    CurveEq (MainController* mc, const juce::String& id);
    ~CurveEq() override;

    static juce::Identifier getClassType() { return "CurveEq"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Parametriq EQ"; }
    juce::String getDescription() const override { return "A parametric EQ with a variable amount of filter bands."; }

    static juce::String getParameterDescription (int parameter);

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    bool hasTail() const override { return false; }
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** A new band as every band starts: two channels, enabled, ramps of 0.015 s, its state
        cleared, at the effect's rate. Not yet in the list. Message thread. */
    std::unique_ptr<Band> createBand() const;

    /** Message thread: appends a peak band (createBand) at the frequency and gain in dB (the band
        limits both; -100 dB or less is a gain factor of 0), then sends the change message. */
    void addFilterBand (double frequency, double gainDecibels);

    /** Message thread: takes the band at the index out of the list under the audio lock (the later
        bands move up), deletes it once it has left the list and sends the change message; an
        index outside the list only sends the change message. */
    void removeFilterBand (int index);

    int getNumFilterBands() const noexcept;

    /** The band at the index, or null; any thread but the audio thread (the last holder of a band
        a restore replaced deletes it). */
    Band::Ptr getFilterBand (int index) const noexcept;

    /** The ring the spectrum display reads; its requested size is 0 while the analyser is off. */
    AnalyserRingBuffer& getAnalyserBuffer() noexcept { return analyserBuffer; }

    /** The rate the bands run at (44100 before the first preparation). */
    double getBandSampleRate() const noexcept;

private:
    AnalyserRingBuffer analyserBuffer;
    /** Changes (under the audio lock and listLock) and the audio thread's walk (under the audio
        lock) need no lock of their own; other readers take listLock. */
    juce::ReferenceCountedArray<Band> bands;
    double preparedSampleRate = 0.0;
    juce::SpinLock bandLock;
    mutable juce::SpinLock listLock; ///< taken before bandLock where both are taken

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEq)
};

} // namespace ovra
