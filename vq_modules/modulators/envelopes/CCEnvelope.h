#pragma once

#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/envelopes/CCEnvelopeRenderer.h"

#include <array>
#include <memory>

namespace ovra
{

/** The (deprecated, still creatable and restorable) controller envelope modulator: per voice from a
    start level to an end level, then to the smoothed value of a MIDI controller, then following it
    until the note-off ends the voice. Four voice-start chains scale the start level, hold time,
    end level and decay time of each note. Its nine attributes replace the envelope base's two; it
    is always polyphonic. Rendered by its CCEnvelopeRenderer (which keeps the stored timing).

    Threads: attributes and state on the message thread; events, voices and blocks on the audio
    thread, allocation-free. */
class CCEnvelope : public EnvelopeModulator,
                   public LookupTableProcessor
{
public:
    enum InternalChains { StartLevelChain = 0, HoldTimeChain, EndLevelChain, DecayTimeChain, numInternalChains };

    struct ChainSpec { const char* id; const char* editorState; };
    static constexpr ChainSpec chainSpecs[numInternalChains] = {
        { "Start Level Modulation", "StartLevelChainShown" },
        { "Hold Time Modulation", "HoldChainShown" },
        { "End Level Modulation", "EndLevelChainShown" },
        { "Decay Time Modulation", "DecayChainShown" },
    };

    CCEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~CCEnvelope() override;

    static juce::Identifier getClassType() { return "CCEnvelope"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Midi CC Attack Envelope"; }
    juce::String getDescription() const override { return "deprecated"; }

    float getAttribute (int index) const override { return renderer.getAttribute (index); }
    float getDefaultValue (int index) const override { return CCEnvelopeRenderer::getAttributeDefault (index); }
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (CCEnvelopeRenderer::attributes, index); }
    void applyInternalAttribute (int index, float newValue) override { renderer.setAttribute (index, newValue); }

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The chains first (bypassed or not), then the controller value; no held-key bookkeeping. */
    void handleEvent (const OvraEvent& e) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override { return renderer.isPlaying (voiceIndex); }
    ModulatorState* createVoiceState (int voiceIndex) const override;

    void computeBlock (int startIndex, int numValues) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    Table* getTable (int) override { return &renderer.getTable(); }

    ModulatorChain& getInternalChain (int index) noexcept { return *chains[(size_t) index]; }
    const CCEnvelopeRenderer& getRenderer() const noexcept { return renderer; }

private:
    struct CCEnvelopeState : public ModulatorState,
                             public CCEnvelopeRenderer::State
    {
    };

    CCEnvelopeRenderer renderer;
    std::array<std::unique_ptr<ModulatorChain>, numInternalChains> chains;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CCEnvelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCEnvelope)
};

} // namespace ovra
