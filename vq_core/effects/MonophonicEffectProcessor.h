#pragma once

#include "vq_core/effects/EffectProcessor.h"

namespace ovra
{

/** An effect that processes the summed signal of its sound generator sub-block by sub-block, in
    pieces of at most 64 samples, with one set of modulation values. Audio thread. */
class MonophonicEffectProcessor : public EffectProcessor
{
public:
    MonophonicEffectProcessor (MainController* mc, const juce::String& id);
    ~MonophonicEffectProcessor() override;

    /** The monophonic-effect icon. */
    juce::Path getSymbol() const override;

    /** The chains for the range, then applyEffect per piece, then the output levels. */
    void renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    /** The same as renderSubBlock. */
    void renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) { renderSubBlock (buffer, startSample, numSamples); }

    /** A note started: every chain starts voice 0. Effects that follow the note override it (and
        call this base first). Audio thread. */
    virtual void startMonophonicVoice (const OvraEvent& e) noexcept { juce::ignoreUnused (e); startChainsForVoice (0); }
    void stopMonophonicVoice() noexcept { stopChainsForVoice (0); }
    void resetMonophonicVoice() noexcept { resetChainsForVoice (0); }

    virtual void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonophonicEffectProcessor)
};

} // namespace ovra
