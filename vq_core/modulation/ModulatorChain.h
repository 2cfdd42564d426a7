#pragma once

#include "vq_core/chains/Chain.h"
#include "vq_core/data/FixedUnorderedList.h"
#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/modulation/ModulatorValueConverters.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/modulation/VoiceStartModulator.h"

#include <memory>

namespace ovra
{

class FactoryType;

/** The container an owner fills with modulators of the three kinds and asks for one combined
    modulation signal (a sound generator's gain or pitch chain, an effect's parameter chain). It
    is itself an envelope modulator, so it can sit wherever a modulator can.

    Besides the chain order it keeps fixed lists of the active (not bypassed) modulators of each
    kind; per-voice work walks only those. At most 15 active modulators of a kind (47 in all) take
    part: a further one is stored but not evaluated.

    Threads: add, remove and clear run on the message or a loading thread and change the lists
    under the iterator and audio locks; bypass changes edit the active lists under the audio lock.
    startVoice, stopVoice, reset, isPlaying and handleEvent run on the audio thread. */
class ModulatorChain : public Chain,
                       public EnvelopeModulator
{
public:
    class ModulatorChainHandler;
    class BufferedChain;
    class BufferedChainList;

    static constexpr int maxVoices = 256;

    ModulatorChain (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m, Processor* parent);
    ~ModulatorChain() override;

    // Chain
    const Processor* getOwnerProcessor() const override { return parentProcessor; }
    Processor* getOwnerProcessor() override { return parentProcessor; }
    const Chain::Handler* getHandler() const override;
    Chain::Handler* getHandler() override;
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override { return factoryType.get(); }

    // Processor
    static juce::Identifier getClassType() { return "ModulatorChain"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Modulator Chain"; }
    juce::String getDescription() const override { return "chain"; }
    float getAttribute (int) const override { return -1.0f; }
    void applyInternalAttribute (int, float) override {}
    juce::Colour getColour() const override;
    const Processor* getChildProcessor (int i) const override;
    Processor* getChildProcessor (int i) override;
    int getNumChildProcessors() const override { return allModulators.size(); }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // Modulator / envelope
    void handleEvent (const OvraEvent& e) override;
    bool isPlaying (int voiceIndex) const override;
    void reset (int voiceIndex) override;
    ModulatorState* createVoiceState (int) const override { return nullptr; }
    void computeBlock (int, int) override {}

    // Voices
    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void allNotesOff() override;

    /** Only voice-start modulators may be added from now on. */
    void setVoiceStartOnly();
    bool isVoiceStartOnly() const noexcept { return voiceStartOnly; }

    /** The combined voice-start value, computed afresh (neutral when bypassed or empty). */
    float getVoiceStartValue (int voiceIndex) const;

    /** The combined start value of the monophonic envelopes at the latest voice start. */
    float getMonoEnvelopeStartValue() const noexcept { return monoEnvelopeStartValue; }

    int getBlockSize() const noexcept { return blockSize; }

    ModulatorChainHandler& getModulatorHandler() noexcept;
    const ModulatorChainHandler& getModulatorHandler() const noexcept;

    // Queries that let owners skip work; each is false when the chain is bypassed.
    bool hasActiveVoiceStartMods() const noexcept;
    bool hasActiveTimeVariantMods() const noexcept;
    bool hasActivePolyEnvelopes() const noexcept;
    bool hasActiveMonoEnvelopes() const noexcept;
    bool hasActiveEnvelopes() const noexcept { return hasActivePolyEnvelopes() || hasActiveMonoEnvelopes(); }
    bool hasActiveMods() const noexcept;
    bool hasVoiceModulation() const noexcept { return hasActiveVoiceStartMods() || hasActiveEnvelopes(); }
    bool hasMonophonicModulation() const noexcept { return hasActiveTimeVariantMods() || hasActiveMonoEnvelopes(); }
    bool hasPolyphonicVoiceModulation() const noexcept { return hasActiveVoiceStartMods() || hasActivePolyEnvelopes(); }

private:
    friend class ModulatorChainHandler;
    friend class BufferedChain;

    juce::BigInteger activeVoices;
    std::unique_ptr<FactoryType> factoryType;
    std::unique_ptr<ModulatorChainHandler> handler;

    juce::OwnedArray<VoiceStartModulator> voiceStartModulators;
    juce::OwnedArray<EnvelopeModulator> envelopeModulators;
    juce::OwnedArray<TimeVariantModulator> variantModulators;

    Processor* parentProcessor;
    juce::Array<Modulator*> allModulators;
    int blockSize = 0;
    juce::Identifier idAsIdentifier;

    float voiceStartValues[maxVoices];
    float monoEnvelopeStartValue = 1.0f;
    bool voiceStartOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorChain)
};

/** Adds, removes and files the modulators of a modulator chain, and keeps the active lists up to
    date when a modulator is bypassed or an envelope changes between polyphonic and monophonic. */
class ModulatorChain::ModulatorChainHandler : public Chain::Handler,
                                              public Processor::BypassListener
{
public:
    explicit ModulatorChainHandler (ModulatorChain* owner);
    ~ModulatorChainHandler() override;

    void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
    void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
    const Processor* getProcessor (int processorIndex) const override;
    Processor* getProcessor (int processorIndex) override;
    int getNumProcessors() const override { return chain->allModulators.size(); }
    void clear() override;

    void bypassStateChanged (Processor* p, bool isBypassed) override;

    /** The text shown for table values of modulators added later. Message thread. */
    ModulatorValueConverters::Function tableValueConverter = ModulatorValueConverters::percent;

    // Read by the audio thread; changed only under the audio lock.
    FixedUnorderedList<VoiceStartModulator*, 16> activeVoiceStart;
    FixedUnorderedList<TimeVariantModulator*, 16> activeTimeVariant;
    FixedUnorderedList<EnvelopeModulator*, 16> activePolyEnvelopes;
    FixedUnorderedList<Modulator*, 48> activeAll;
    FixedUnorderedList<EnvelopeModulator*, 16> activeMonoEnvelopes;

    bool hasVoiceStart = false;
    bool hasPolyEnvelopes = false;
    bool hasTimeVariant = false;
    bool hasMonoEnvelopes = false;
    bool hasAnyActive = false;

private:
    void updateFlags() noexcept;
    void fileAsActive (Modulator* m) noexcept;
    void removeFromActive (Modulator* m) noexcept;

    ModulatorChain* chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorChainHandler)
};

// Inline: the voices ask for it in every block.
inline ModulatorChain::ModulatorChainHandler& ModulatorChain::getModulatorHandler() noexcept { return *handler; }
inline const ModulatorChain::ModulatorChainHandler& ModulatorChain::getModulatorHandler() const noexcept { return *handler; }

} // namespace ovra
