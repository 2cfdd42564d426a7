#include "vq_core/effects/MonophonicEffectProcessor.h"

#include "vq_core/effects/EffectIcons.h"

namespace ovra
{

MonophonicEffectProcessor::MonophonicEffectProcessor (MainController* mc, const juce::String& id)
    : EffectProcessor (mc, id, 1)
{
}

MonophonicEffectProcessor::~MonophonicEffectProcessor() = default;

juce::Path MonophonicEffectProcessor::getSymbol() const { return EffectIcons::createMonophonicEffectIcon(); }

void MonophonicEffectProcessor::renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    renderAllChains (startSample, numSamples);

    int s = startSample;
    const int end = startSample + numSamples;

    for (; end - s >= maxPieceSize; s += maxPieceSize)
        applyEffect (buffer, s, maxPieceSize);

    if (end - s > 0)
        applyEffect (buffer, s, end - s);

    const bool clear = buffer.hasBeenCleared();
    setLevelValue (LeftOutput, clear ? 0.0f : buffer.getMagnitude (0, startSample, numSamples));
    setLevelValue (RightOutput, clear || buffer.getNumChannels() < 2 ? 0.0f : buffer.getMagnitude (1, startSample, numSamples));
}

} // namespace ovra
