#include "vq_core/effects/EffectProcessor.h"


namespace ovra
{

namespace
{
constexpr float silenceSampleThreshold = 0.001f;
constexpr float silenceGroupThreshold = 0.0001f;
} // namespace

EffectProcessor::EffectProcessor (MainController* mc, const juce::String& id, int numVoices)
    : Processor (mc, id, numVoices)
{
}

EffectProcessor::~EffectProcessor() = default;

juce::Colour EffectProcessor::getColour() const
{
    return juce::Colour (effectColour);
}

void EffectProcessor::finaliseModChains()
{
    modChains.finalise();

    for (auto* c : modChains)
    {
        auto* chain = c->getChain();
        chain->setParentProcessor (this);

        for (int i = 0; i < chain->getNumChildProcessors(); ++i)
            chain->getChildProcessor (i)->setParentProcessor (chain);
    }

    finalised = true;
}

void EffectProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* c : modChains)
        c->prepareToPlay (sampleRate, samplesPerBlock);
}

void EffectProcessor::handleEventForChains (const OvraEvent& e) noexcept
{
    for (auto* c : modChains)
        c->handleEvent (e);
}

void EffectProcessor::renderAllChains (int startSample, int numSamples) noexcept
{
    for (auto* c : modChains)
    {
        if (! c->shouldBeProcessed())
        {
            c->clearCurrentValues();
            continue;
        }

        c->calculateMonophonicValues (startSample, numSamples);
        c->calculateVoiceValues (0, startSample, numSamples);

        if (c->shouldExpandToAudioRate())
            c->expandVoiceValuesToAudioRate (0, startSample, numSamples);
    }
}

void EffectProcessor::startChainsForVoice (int voiceIndex) noexcept
{
    for (auto* c : modChains)
        c->startVoice (voiceIndex);
}

void EffectProcessor::stopChainsForVoice (int voiceIndex) noexcept
{
    for (auto* c : modChains)
        c->stopVoice (voiceIndex);
}

void EffectProcessor::resetChainsForVoice (int voiceIndex) noexcept
{
    for (auto* c : modChains)
        c->resetVoice (voiceIndex);
}

bool EffectProcessor::isSilent (const juce::AudioSampleBuffer& b, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0)
        return true;

    const float* l = b.getReadPointer (0, startSample);
    const float* r = b.getReadPointer (juce::jmin (1, b.getNumChannels() - 1), startSample);

    int i = 0;

    // The unaligned head, sample by sample.
    while (i < numSamples && ((juce::pointer_sized_uint) (l + i) & 15u) != 0)
    {
        if (std::abs (l[i]) > silenceSampleThreshold || std::abs (r[i]) > silenceSampleThreshold)
            return false;

        ++i;
    }

    // Groups of four while more than four samples remain; the last one to four are not tested.
    for (; numSamples - i > 4; i += 4)
    {
        float sum = 0.0f;

        for (int j = 0; j < 4; ++j)
            sum += juce::jmax (l[i + j] * l[i + j], r[i + j] * r[i + j]);

        if (sum > silenceGroupThreshold)
            return false;
    }

    return true;
}

} // namespace ovra
