/*
 * Clips a stereo signal softly and mixes it with the dry input, using a curve coefficient that
 * getCurveCoefficient() derives from the saturation amount. Setters convert their values once and
 * store them as atomics, which applyEffect() loads at the start of a block. The coefficient also
 * carries over between blocks: rendering starts from it when the modulation varies and writes the
 * last one back at the end. The modulation scales the amount, not the coefficient, so a new
 * modulation value needs a fresh conversion.
 */
#include "vq_modules/effects/SaturatorEffect.h"

#include "vq_core/factory/ModulatorFactoryTypes.h"

namespace ovra
{

SaturatorEffect::SaturatorEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    modChains.add ({ this, "Saturation Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();
    modChains[SaturationChain].setExpandToAudioRate (true);

    for (auto* name : { "Saturation", "WetAmount", "PreGain", "PostGain" })
        parameterNames.add (name);

    savedAttributes = { Saturation, WetAmount, PreGain, PostGain };

    editorStateIdentifiers.add ("SaturationChainShown");

    modChains[SaturationChain].getChain()->setFactoryType (
        new TimeVariantModulatorFactoryType ((int) Modulation::Mode::Gain, this));
}

SaturatorEffect::~SaturatorEffect() = default;

const Processor* SaturatorEffect::getChildProcessor (int index) const
{
    return const_cast<SaturatorEffect*> (this)->getChildProcessor (index);
}

Processor* SaturatorEffect::getChildProcessor (int)
{
    return modChains.size() > 0 ? modChains[SaturationChain].getChain() : nullptr;
}

float SaturatorEffect::getCurveCoefficient (float amount, float* clampedAmount) noexcept
{
    // "Not above 0" also turns a NaN amount into 0.
    const float a = amount > 0.0f ? juce::jmin (0.999f, amount) : 0.0f;

    if (clampedAmount != nullptr)
        *clampedAmount = a;

    // An amount of 0 gives 0, which leaves the curve a straight line, 0.5 gives 2, and the upper
    // limit of 0.999 gives 1998.
    return 2.0f * a / (1.0f - a);
}

float SaturatorEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Saturation: return saturation.load();
        case WetAmount: return wet.load();
        case PreGain: return juce::Decibels::gainToDecibels (preGain.load(), -100.0f);
        case PostGain: return juce::Decibels::gainToDecibels (postGain.load(), -100.0f);
        default: return 0.0f;
    }
}

AttributeRange SaturatorEffect::getAttributeRange (int index) const
{
    switch (index)
    {
        case PreGain:
        case PostGain: return { -100.0f, 60.0f };
        default: return AttributeRange::any();
    }
}

void SaturatorEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Saturation:
        {
            // The unclamped value is kept for getAttribute() and as the factor for the modulation;
            // the clamp belongs only to the derived pair.
            saturation.store (value);
            float a = 0.0f;
            k.store (getCurveCoefficient (value, &a));
            clampedSaturation.store (a);
            break;
        }
        case WetAmount:
            wet.store (value);
            dry.store (1.0f - value);
            break;
        // -100 dB and below become a factor of 0, which getAttribute() turns back into -100, so
        // the floor survives the round trip.
        case PreGain: preGain.store (juce::Decibels::decibelsToGain (value, -100.0f)); break;
        case PostGain: postGain.store (juce::Decibels::decibelsToGain (value, -100.0f)); break;
        default: break;
    }
}

void SaturatorEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    buffer.setNotClear();

    const float amount = saturation.load();
    const float pre = preGain.load(), post = postGain.load();
    const float wetGain = wet.load(), dryGain = dry.load();
    auto& chain = modChains[SaturationChain];
    const float* values = chain.getVoiceValues (startSample);

    // Both pointers are taken unconditionally, so the buffer needs two channels.
    float* l = buffer.getWritePointer (0, startSample);
    float* r = buffer.getWritePointer (1, startSample);
    float a = clampedSaturation.load();
    float coefficient;

    auto shape = [&] (float x, float kk) noexcept {
        // Only the wet part passes the two gains; the dry part is the untouched input. With kk =
        // 2, unity gains and full wet, 0.5 becomes 3 * 0.5 / (0.5 * 2 + 1) = 0.75, while 1 stays 1
        // for any kk.
        const float u = x * pre;
        return (kk + 1.0f) * u / (std::abs (u) * kk + 1.0f) * post * wetGain + x * dryGain;
    };

    if (values != nullptr)
    {
        // The coefficient is recomputed at seven of every eight samples; samples 0, 8, 16, ...
        // keep the one of the sample before (of the previous block at sample 0).
        coefficient = k.load();

        for (int i = 0; i < numSamples; ++i)
        {
            if ((i & 7) != 0)
                coefficient = getCurveCoefficient (values[i] * amount, &a);

            l[i] = shape (l[i], coefficient);
            r[i] = shape (r[i], coefficient);
        }
    }
    else
    {
        coefficient = getCurveCoefficient (chain.getConstantValue() * amount, &a);

        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = shape (l[i], coefficient);
            r[i] = shape (r[i], coefficient);
        }
    }

    k.store (coefficient);
    clampedSaturation.store (a);
}

} // namespace ovra
