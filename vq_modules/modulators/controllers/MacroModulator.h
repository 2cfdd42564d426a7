#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <atomic>

namespace ovra
{

/** The macro modulator: follows one of the eight macro controls of the root container. Its own
    attribute "MacroValue" is connected to the chosen macro, so the macro system sets it (0..1);
    the value, optionally reshaped by a 128-entry table, becomes a target the output glides to.

    Threads: MacroValue is set from the thread that moves the macro (the audio thread included),
    so the values it sets are atomics; computeBlock on the audio thread; connecting on the message
    or loading thread. It hears of connections as a macro-connection listener and only records
    the slot it was connected to: a report never starts a connection of its own. */
class MacroModulator : public TimeVariantModulator,
                       public LookupTableProcessor,
                       public MacroControlBroadcaster::MacroConnectionListener
{
public:
    enum AttributeIndex
    {
        MacroIndex = 0,
        SmoothTime,
        UseTable,
        MacroValue,
        numAttributes
    };

    MacroModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~MacroModulator() override;

    static juce::Identifier getClassType() { return "MacroModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Macro Control Modulator"; }
    juce::String getDescription() const override { return "A Modulator that enhances the macro control system."; }

    /** MacroValue reads 1.0 (it is an input only); -1 outside 0-3. */
    float getAttribute (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent&) override {}
    void computeBlock (int startIndex, int numValues) override;

    Table* getTable (int) override { return &table; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

    float getTargetValue() const noexcept { return targetValue.load(); }
    /** The last value written (audio thread). */
    float getCurrentValue() const noexcept { return currentValue; }
    /** The last MacroValue clamped to 0..1, or -1 before the first. */
    float getMacroValue() const noexcept { return macroValue.load(); }

private:
    MacroControlBroadcaster* findBroadcaster();
    void connectToMacro (int index);

    MidiTable table;
    Smoother smoother;
    juce::WeakReference<MacroControlBroadcaster> broadcaster;

    std::atomic<int> macroIndex { -1 };
    std::atomic<float> smoothTime { 200.0f };
    std::atomic<bool> useTable { false };
    std::atomic<float> macroValue { -1.0f };
    std::atomic<float> targetValue { 1.0f };
    float currentValue = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroModulator)
};

} // namespace ovra
