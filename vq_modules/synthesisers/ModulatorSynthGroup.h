#pragma once

#include "vq_core/chains/Chain.h"
#include "vq_core/processor/ProcessorDocumentation.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

class FactoryType;
class ModulatorSynthGroupVoice;

/** The group's only sound: every note, channel and velocity, so each note-on starts one group
    voice. */
class ModulatorSynthGroupSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A sound generator that owns child sound generators and plays them as one voice per note
    ("SynthGroup"). On top of mixing them it offers frequency modulation (one child, the
    modulator, bends the pitch of another, the carrier, sample by sample), unison (detuned and
    panned copies of every child voice, modulated by the "Detune Mod" and "Spread Mod" chains) and
    a mono fold. The children keep their own modulators; their MIDI processor chains and effect
    chains are disabled.

    Children are added, removed and cleared through the handler on the message or a loading
    thread, under the iterator and audio locks while the group is on air. The FM state is worked
    out by a task on the sample-loading thread after every change of the FM attributes or the
    child list; voices read it at note start. The render runs on the audio thread and never
    allocates. */
class ModulatorSynthGroup : public ModulatorSynth,
                            public Chain
{
public:
    enum SpecialParameters
    {
        EnableFM = ModulatorSynth::numModulatorSynthParameters,
        CarrierIndex,
        ModulatorIndex,
        UnisonoVoiceAmount,
        UnisonoDetune,
        UnisonoSpread,
        ForceMono,
        KillSecondVoices,
        numSynthGroupParameters
    };

    enum InternalChains
    {
        DetuneModulation = ModulatorSynth::numInternalChains,
        SpreadModulation,
        numSynthGroupChains
    };

    class ModulatorSynthGroupHandler;
    class Documentation;

    /** The most (child, number of sounds) pairs one note-on records. */
    static constexpr int maxChildrenPerNote = 255;

    ModulatorSynthGroup (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSynthGroup() override;

    static juce::Identifier getClassType() { return "SynthGroup"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Syntesizer Group"; }
    juce::String getDescription() const override
    {
        return "A container for other Sound generators that allows FM and other additional synthesis types.";
    }

    // Processor
    ProcessorDocumentation* createDocumentation() const override;
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;
    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numSynthGroupChains + synths.size(); }
    int getNumInternalChains() const override { return numSynthGroupChains; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // ModulatorSynth
    int getNumActiveVoices() const override;
    void prepareSegment (int startSample, int numSamples) override;
    void preEventCallback (const OvraEvent& e) override;
    void resetAllVoices() noexcept override;
    void killAllVoices() noexcept override;
    int collectSoundsToBeStarted (const OvraEvent& e) override;
    void clearInternalBuffer() override;
    void handleRetriggeredNote (ModulatorSynthVoice* voice) override;
    bool killVoicesForNewNotes (int numNeeded) override;

    // Chain
    const Processor* getOwnerProcessor() const override { return nullptr; }
    Processor* getOwnerProcessor() override { return nullptr; }
    const Chain::Handler* getHandler() const override;
    Chain::Handler* getHandler() override;
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override { return factoryType.get(); }

    // ---------------------------------------------------------------------------------- children

    int getNumChildSynths() const noexcept { return synths.size(); }
    ModulatorSynth* getChildSynth (int index) const noexcept { return synths[index]; }

    /** The child "CarrierIndex" names (1-based), or null. */
    ModulatorSynth* getCarrierSynth() const noexcept;

    /** The child "ModulatorIndex" names while the FM state is true, else null. */
    ModulatorSynth* getModulatorSynth() const noexcept;

    /** True while FM is enabled and carrier and modulator name two different children. */
    bool getFmState() const noexcept { return fmState.load(); }

    /** How often the FM state was scheduled for a new computation. */
    int getNumFmStateUpdates() const noexcept { return fmStateUpdates.load(); }

    /** Schedules the FM state's computation on the sample-loading thread (at once when audio is
        not running) and an asynchronous change message. */
    void updateFmState();

    int getUnisonAmount() const noexcept { return unisonAmount.load(); }
    double getUnisonDetune() const noexcept { return unisonDetune.load(); }
    float getUnisonSpread() const noexcept { return unisonSpread.load(); }
    bool isForceMono() const noexcept { return forceMono.load(); }

    ModulatorChain::BufferedChain& getDetuneChain() noexcept { return modChains[2]; }
    ModulatorChain::BufferedChain& getSpreadChain() noexcept { return modChains[3]; }

    ModulatorSynthGroupVoice* getGroupVoice (int index) const noexcept;

private:
    friend class ModulatorSynthGroupHandler;

    struct ChildSounds
    {
        ModulatorSynth* synth = nullptr;
        int numSounds = 0;
    };

    /** Asks an OK/Cancel question, or answers OK without a window while a state is restored. */
    bool confirm (const juce::String& title, const juce::String& text) const;

    std::atomic<bool> enableFm { false };
    std::atomic<bool> fmState { false };
    std::atomic<int> carrierIndex { -1 };
    std::atomic<int> modulatorIndex { -1 };
    std::atomic<int> unisonAmount { 1 };
    std::atomic<double> unisonDetune { 0.0 };
    std::atomic<float> unisonSpread { 1.0f };
    std::atomic<bool> forceMono { false };
    std::atomic<bool> killSecondVoices { true };
    std::atomic<bool> carrierHandlesRetriggers { false }; // worked out when the carrier index changes
    std::atomic<int> fmStateUpdates { 0 };
    bool restoringState = false;
    bool destroying = false;

    std::array<ChildSounds, maxChildrenPerNote> childSoundsOfNote {};
    int numChildSoundsOfNote = 0;

    juce::OwnedArray<ModulatorSynth> synths;
    std::unique_ptr<ModulatorSynthGroupHandler> handler;
    std::unique_ptr<FactoryType> factoryType;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSynthGroup)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthGroup)
};

/** Adds, removes and lists the group's children. add appends (the sibling is ignored) and asks
    before it strips a new child's effects. */
class ModulatorSynthGroup::ModulatorSynthGroupHandler : public Chain::Handler
{
public:
    explicit ModulatorSynthGroupHandler (ModulatorSynthGroup& owner) : group (owner) {}

    void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
    void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
    const Processor* getProcessor (int processorIndex) const override;
    Processor* getProcessor (int processorIndex) override;
    void moveProcessor (Processor*, int) override {}
    int getNumProcessors() const override { return group.synths.size(); }
    void clear() override;

private:
    ModulatorSynthGroup& group;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthGroupHandler)
};

/** The sound generator's entries, then the group's eight attributes and two chains. */
class ModulatorSynthGroup::Documentation : public ProcessorDocumentation
{
public:
    explicit Documentation (const ProcessorDocumentation* base);
};

} // namespace ovra
