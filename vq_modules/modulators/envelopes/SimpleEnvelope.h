#pragma once

#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelopeRenderer.h"

#include <memory>

namespace ovra
{

/** The attack-release envelope modulator, and every sound generator's "DefaultEnvelope": its
    voices rise from 0 to 1, hold 1 while the note is held and fall to 0 after the note-off; the
    end of the release ends the voice. An internal chain of voice-start modulators ("Attack Time
    Modulation") scales each note's attack time. The curves are rendered by its
    SimpleEnvelopeRenderer.

    Threads: attributes and state on the message thread (plain stores); events, voices and blocks
    on the audio thread, allocation-free. */
class SimpleEnvelope : public EnvelopeModulator
{
public:
    using AttributeIndex = SimpleEnvelopeRenderer::AttributeIndex;

    /** The per-voice state the envelope base's list holds. */
    struct SimpleEnvelopeState : public ModulatorState,
                                 public SimpleEnvelopeRenderer::State
    {
    };

    SimpleEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~SimpleEnvelope() override;

    static juce::Identifier getClassType() { return "SimpleEnvelope"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Simple Envelope"; }
    juce::String getDescription() const override { return "The most simple envelope (only attack and release)."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (SimpleEnvelopeRenderer::attributes, index); }
    void applyInternalAttribute (int index, float newValue) override;

    /** The attack-time chain, for any index. */
    const Processor* getChildProcessor (int) const override { return attackChain.get(); }
    Processor* getChildProcessor (int) override { return attackChain.get(); }
    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 1; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    ModulatorState* createVoiceState (int voiceIndex) const override;

    void computeBlock (int startIndex, int numValues) override;
    bool getSteadyBlockValue (int voiceIndex, float& value) const noexcept override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    ModulatorChain& getAttackChain() noexcept { return *attackChain; }
    const SimpleEnvelopeRenderer& getRenderer() const noexcept { return renderer; }

private:
    EnvelopeVoiceContext getContext() const noexcept;

    SimpleEnvelopeRenderer renderer;
    std::unique_ptr<ModulatorChain> attackChain;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleEnvelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleEnvelope)
};

} // namespace ovra
