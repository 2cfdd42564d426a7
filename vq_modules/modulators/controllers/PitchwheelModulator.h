#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <atomic>

namespace ovra
{

/** The pitch-wheel modulator: the 14-bit wheel position as a value from 0 to 1 (0.5 before the
    first bend), optionally reshaped by a 128-entry table and inverted, smoothed towards each new
    value. While MPE is on it takes only bends on MIDI channel 1.

    Threads: handleEvent and computeBlock on the audio thread, allocation-free; attributes, state
    and the MPE callback on the message or loading thread (the values both sides touch are
    atomics; the smoother has its own spin lock). */
class PitchwheelModulator : public TimeVariantModulator,
                            public LookupTableProcessor,
                            public MpeListener
{
public:
    enum AttributeIndex
    {
        Inverted = 0,
        UseTable,
        SmoothTime,
        numAttributes
    };


    PitchwheelModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~PitchwheelModulator() override;

    static juce::Identifier getClassType() { return "PitchWheel"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Pitch Wheel Modulator"; }
    juce::String getDescription() const override { return "Creates a monophonic modulation signal from the pitch-wheel"; }

    /** -1 outside 0-2. The defaults are the processor's (1.0 for every index). */
    float getAttribute (int index) const override;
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

    void mpeModeChanged (bool isEnabled) override { mpeEnabled.store (isEnabled); }
    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

    float getTargetValue() const noexcept { return targetValue.load(); }
    float getCurrentValue() const noexcept { return currentValue; }

private:
    MidiTable table;
    Smoother smoother;

    std::atomic<bool> mpeEnabled { false };
    std::atomic<bool> inverted { false };
    std::atomic<bool> useTable { false };
    std::atomic<float> smoothTime { 200.0f };

    std::atomic<float> inputValue { -1.0f };
    std::atomic<float> targetValue { 0.5f };
    float currentValue = 0.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchwheelModulator)
};

} // namespace ovra
