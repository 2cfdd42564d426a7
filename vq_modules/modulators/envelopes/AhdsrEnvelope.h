#pragma once

#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "ui/widgets/EnvelopeDisplayState.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelopeRenderer.h"

#include <array>
#include <memory>

namespace ovra
{

/** The five-stage envelope modulator: attack, hold, decay, sustain and release per voice, with
    curve shapes and five internal chains of voice-start modulators that scale each note's attack
    time, attack level, decay time, sustain level and release time. The curves are rendered by its
    AhdsrEnvelopeRenderer, which also keeps the record the envelope graph shows.

    Threads: attributes and state on the message thread (plain stores); events, voices and blocks
    on the audio thread, allocation-free. The display record is published as one unit (a sequence
    counter) and read by the interface's graph through EnvelopeDisplayState. */
class AhdsrEnvelope : public EnvelopeModulator,
                      public EnvelopeDisplayState
{
public:
    using AttributeIndex = AhdsrEnvelopeRenderer::AttributeIndex;

    enum InternalChains { AttackTimeChain = 0, AttackLevelChain, DecayTimeChain, SustainLevelChain, ReleaseTimeChain, numInternalChains };

    struct ChainSpec { const char* id; const char* editorState; };
    static constexpr ChainSpec chainSpecs[numInternalChains] = {
        { "Attack Time", "AttackTimeChainShown" },
        { "Attack Level", "AttackLevelChainShown" },
        { "Decay Time", "DecayTimeChainShown" },
        { "Sustain Level", "SustainLevelChainShown" },
        { "Release Time", "ReleaseTimeChainShown" },
    };

    struct AhdsrEnvelopeState : public ModulatorState,
                                public AhdsrEnvelopeRenderer::State
    {
    };

    AhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~AhdsrEnvelope() override;

    static juce::Identifier getClassType() { return "AHDSR"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "AHDSR Envelope"; }
    juce::String getDescription() const override { return "A envelope modulator with five states"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (AhdsrEnvelopeRenderer::attributes, index); }
    void applyInternalAttribute (int index, float newValue) override;

    /** Indices 0 to 4: the internal chains; null otherwise. */
    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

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

    ModulatorChain& getInternalChain (int index) noexcept { return *chains[(size_t) index]; }
    const AhdsrEnvelopeRenderer& getRenderer() const noexcept { return renderer; }

    /** The renderer's display record: the state of the most recently started voice and its start
        uptime, copied consistently. Any thread. */
    Value getEnvelopeDisplayState() const noexcept override;

private:
    EnvelopeVoiceContext getContext() const noexcept;

    AhdsrEnvelopeRenderer renderer;
    std::array<std::unique_ptr<ModulatorChain>, numInternalChains> chains;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AhdsrEnvelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AhdsrEnvelope)
};

} // namespace ovra
