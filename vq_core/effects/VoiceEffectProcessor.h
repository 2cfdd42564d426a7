#pragma once

#include "vq_core/effects/EffectProcessor.h"

namespace ovra
{

/** A polyphonic effect: it processes each voice's signal before the voices are summed, with the
    modulation values of that voice. All rendering on the audio thread. */
class VoiceEffectProcessor : public EffectProcessor
{
public:
    VoiceEffectProcessor (MainController* mc, const juce::String& id, int numVoices);
    ~VoiceEffectProcessor() override;

    /** The voice-effect icon. */
    juce::Path getSymbol() const override;

    /** The monophonic values of every chain; with the container flag also the values of voice 0. */
    virtual void renderChainsForBlock (int startSample, int numSamples) noexcept;

    /** One voice's buffer, in place, with that voice's chain values. */
    virtual void applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

    /** The voice's chain values, then applyEffect in pieces of 64 samples. With a tail, returns
        whether the range is audible (and stores it as the tail flag). */
    virtual bool renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples);

    virtual void startVoice (int voiceIndex, const OvraEvent& e) { startChainsForVoice (voiceIndex); }
    virtual void stopVoice (int voiceIndex) { stopChainsForVoice (voiceIndex); }
    virtual void reset (int voiceIndex) { resetChainsForVoice (voiceIndex); }

    /** Copied from the effect chain when the effect is added. */
    void setMonophonicVoiceEffects (bool shouldBeMonophonic) noexcept { monophonicVoiceEffects = shouldBeMonophonic; }
    bool hasMonophonicVoiceEffects() const noexcept { return monophonicVoiceEffects; }

private:
    bool monophonicVoiceEffects = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEffectProcessor)
};

} // namespace ovra
