#include "vq_core/effects/VoiceEffectProcessor.h"

#include "vq_core/effects/EffectIcons.h"

namespace ovra
{

VoiceEffectProcessor::VoiceEffectProcessor (MainController* mc, const juce::String& id, int numVoices)
    : EffectProcessor (mc, id, numVoices)
{
}

VoiceEffectProcessor::~VoiceEffectProcessor() = default;

juce::Path VoiceEffectProcessor::getSymbol() const { return EffectIcons::createVoiceEffectIcon(); }

void VoiceEffectProcessor::renderChainsForBlock (int startSample, int numSamples) noexcept
{
    for (auto* c : modChains)
        c->calculateMonophonicValues (startSample, numSamples);

    if (monophonicVoiceEffects)
        for (auto* c : modChains)
            c->calculateVoiceValues (0, startSample, numSamples);
}

bool VoiceEffectProcessor::renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    for (auto* c : modChains)
    {
        c->calculateVoiceValues (voiceIndex, startSample, numSamples);

        if (c->shouldExpandToAudioRate())
            c->expandVoiceValuesToAudioRate (voiceIndex, startSample, numSamples);
    }

    int s = startSample;
    const int end = startSample + numSamples;

    for (; end - s >= maxPieceSize; s += maxPieceSize)
        applyEffect (voiceIndex, buffer, s, maxPieceSize);

    if (end - s > 0)
        applyEffect (voiceIndex, buffer, s, end - s);

    if (! hasTail())
        return false;

    const bool audible = ! isSilent (buffer, startSample, numSamples);
    setTailActive (audible);
    return audible;
}

} // namespace ovra
