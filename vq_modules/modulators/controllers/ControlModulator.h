#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <atomic>

namespace ovra
{

/** The MIDI-controller modulator: one controller (0-127), the channel aftertouch (128) or the
    pitch wheel (129) as a value from 0 to 1, optionally reshaped by a table and inverted, smoothed
    towards each new value. While MPE is on it takes only events of MIDI channel 1.

    Threads: handleEvent and computeBlock on the audio thread, allocation-free; attributes, state
    and the MPE callback on the message or loading thread. Setting "DefaultValue" handles a
    controller event on the calling thread, so the input and target values are atomics. */
class ControlModulator : public TimeVariantModulator,
                         public LookupTableProcessor,
                         public MpeListener
{
public:
    enum AttributeIndex
    {
        Inverted = 0,
        UseTable,
        ControllerNumber,
        SmoothTime,
        DefaultValue,
        numAttributes
    };

    static constexpr int aftertouchNumber = 128;
    static constexpr int pitchWheelNumber = 129;

    ControlModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~ControlModulator() override;

    static juce::Identifier getClassType() { return "MidiController"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Midi Controller"; }
    juce::String getDescription() const override { return "Creates a modulation signal from MIDI-CC messages."; }

    /** -1 outside 0-4. The defaults are the processor's (1.0 for every index). */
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
    /** The last accepted raw value (0..1), or -1 before the first matching event. */
    float getInputValue() const noexcept { return inputValue.load(); }

private:
    SampleLookupTable table;
    Smoother smoother;

    std::atomic<bool> mpeEnabled { false };
    std::atomic<bool> inverted { false };
    std::atomic<bool> useTable { false };
    std::atomic<int> controllerNumber { 1 };
    std::atomic<float> smoothTime { 200.0f };
    std::atomic<float> defaultValue { 0.0f };

    std::atomic<float> inputValue { -1.0f };
    std::atomic<float> targetValue { 1.0f };
    float currentValue = 1.0f;
    float lastReportedPosition = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlModulator)
};

} // namespace ovra
