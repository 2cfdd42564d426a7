#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <atomic>

namespace ovra
{

/** The (deprecated, still creatable and restorable) controller ducker: each time a chosen MIDI
    controller arrives, a pass walks once through its 512-entry table over the ducking time; the
    output follows the table (through an optional smoother) and returns to 1.0 when the pass ends.
    It starts with one pass, which runs after the first preparation.

    Its step per control value and its smoother are computed with the audio sample rate although
    both advance once per control value (8 samples): a pass lasts eight times the ducking time,
    and the smoothing eight times the smoothing time. Stored sounds were voiced with that timing,
    so it is kept.

    Threads: handleEvent and computeBlock on the audio thread, allocation-free (the smoother takes
    its own spin lock per step); attributes and state on the message or loading thread. */
class CCDucker : public TimeVariantModulator,
                 public LookupTableProcessor
{
public:
    enum AttributeIndex
    {
        CCNumber = 0,
        DuckingTime,
        SmoothingTime,
        numAttributes
    };

    static constexpr float noPass = -1.0f;
    static constexpr float settledDistance = 0.001f;

    CCDucker (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~CCDucker() override;

    static juce::Identifier getClassType() { return "CCDucker"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "CC Ducker"; }
    juce::String getDescription() const override { return "deprecated"; }

    /** 0 outside 0-2; the defaults are 1, 100 and 0 (0 outside). */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;
    void computeBlock (int startIndex, int numValues) override;

    Table* getTable (int) override { return &table; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The pass position in table entries, or -1 while no pass runs. Audio thread. */
    float getPosition() const noexcept { return position; }
    float getStep() const noexcept { return step.load(); }
    float getLastOutput() const noexcept { return lastOutput; }

private:
    void updateStep() noexcept;

    SampleLookupTable table;
    Smoother smoother;

    std::atomic<int> ccNumber { 1 };
    std::atomic<float> duckingTime { 100.0f };
    std::atomic<float> smoothingTime { 0.0f };
    std::atomic<float> step { 0.0f };
    std::atomic<double> audioSampleRate { 0.0 };

    float lastOutput = 1.0f;
    float target = 0.0f;
    float position = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCDucker)
};

} // namespace ovra
