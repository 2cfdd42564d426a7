#pragma once

#include "vq_core/chains/Chain.h"
#include "vq_core/processor/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace ovra
{

class EffectProcessor;
class MasterEffectProcessor;
class MonophonicEffectProcessor;
class OvraEventBuffer;
class VoiceEffectProcessor;

/** The effect chain of a sound generator ("FX Chain"). Its handler files every effect by kind:
    voice effects (rendered inside each voice), monophonic effects (the summed signal, in small
    pieces) and master effects (rendered in place on the generator's output by this chain). It
    owns the two-channel work buffer lent to the master effects and fades the master effects out
    when the generator is soft-bypassed, clearing their tails once the fade is over.

    Threads: add, remove and moveProcessor on the message or a loading thread (lists change under
    the iterator and audio locks); renderMasterEffects, renderVoice, resetMasterEffects and
    killMasterEffects on the audio thread (or with the audio lock held), lock-free. */
class EffectProcessorChain : public Processor,
                             public Chain
{
public:
    class EffectChainHandler;

    static constexpr juce::uint32 effectColour = 0xff3a6666;

    /** The owner synth's event buffer, for the master effects that read the generator's events. */
    EffectProcessorChain (Processor* parent, const juce::String& id, int numVoices, const OvraEventBuffer* parentEvents = nullptr);
    ~EffectProcessorChain() override;

    // Processor
    static juce::Identifier getClassType() { return "EffectChain"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "FX Chain"; }
    juce::String getDescription() const override { return "chain"; }
    float getAttribute (int) const override { return 1.0f; }
    float getDefaultValue (int) const override { return 1.0f; }
    void applyInternalAttribute (int, float) override {}
    juce::Colour getColour() const override;
    juce::Path getSymbol() const override;
    const Processor* getChildProcessor (int i) const override;
    Processor* getChildProcessor (int i) override;
    int getNumChildProcessors() const override { return allEffects.size(); }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    // Chain
    const Processor* getOwnerProcessor() const override { return parentProcessor; }
    Processor* getOwnerProcessor() override { return parentProcessor; }
    const Chain::Handler* getHandler() const override;
    Chain::Handler* getHandler() override;
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override { return factoryType.get(); }

    /** The master effects in place, in list order, then the tail countdown and the output levels. */
    void renderMasterEffects (juce::AudioSampleBuffer& buffer) noexcept;

    /** Every voice effect that is not bypassed renders the voice's buffer over the range. */
    void renderVoice (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples) noexcept;

    /** Each master effect's soft bypass follows its own bypass flag again. */
    void resetMasterEffects() noexcept;

    /** resetMasterEffects, then the tails of the master effects that have one are cleared. */
    void killMasterEffects() noexcept;

    /** The generator is soft-bypassed: master effects with a tail fade out over tailLength. */
    void fadeOutMasterEffects();

    /** Set by a container synth for its own chain; copied into every voice effect added. */
    void setMonophonicVoiceEffects (bool shouldBeMonophonic) noexcept { monophonicVoiceEffects = shouldBeMonophonic; }

    juce::int64 getTailCountdown() const noexcept { return tailCountdown; }
    int getTailLength() const noexcept { return tailLength; }
    const juce::AudioSampleBuffer& getWorkBuffer() const noexcept { return workBuffer; }

    // Read by the owner's render.
    juce::OwnedArray<VoiceEffectProcessor> voiceEffects;
    juce::OwnedArray<MasterEffectProcessor> masterEffects;
    juce::OwnedArray<MonophonicEffectProcessor> monophonicEffects;

private:
    bool monophonicVoiceEffects = false;
    juce::int64 tailCountdown = -1;
    int tailLength = 22050;
    int reserved = 0;
    juce::AudioSampleBuffer workBuffer { 2, 0 };
    std::unique_ptr<EffectChainHandler> handler;
    juce::Array<EffectProcessor*> allEffects;
    Processor* parentProcessor;
    const OvraEventBuffer* parentEvents;
    std::unique_ptr<FactoryType> factoryType;

    friend class EffectChainHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectProcessorChain)
};

/** Adds, removes, moves and clears the effects of an effect chain. */
class EffectProcessorChain::EffectChainHandler : public Chain::Handler
{
public:
    explicit EffectChainHandler (EffectProcessorChain* owner) : chain (owner) {}

    void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
    void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
    const Processor* getProcessor (int processorIndex) const override { return chain->getChildProcessor (processorIndex); }
    Processor* getProcessor (int processorIndex) override { return chain->getChildProcessor (processorIndex); }

    /** Master effects only; under the audio lock. */
    void moveProcessor (Processor* processorInChain, int delta) override;

    int getNumProcessors() const override { return chain->allEffects.size(); }
    void clear() override;

private:
    EffectProcessorChain* chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectChainHandler)
};

} // namespace ovra
