/*
 * Pans every voice it is handed, then changes the stereo width of a sub-block. applyEffect scales
 * the left and right samples by constant-power gains from the pan modulation chain, and
 * renderSubBlock works on the mid and side signals. Both read their setting from an atomic that
 * holds a scaled form of the parameter, while getAttribute, the ranges and the saved state use the
 * percent scale. State therefore passes through the attribute calls in both directions.
 */
#include "vq_modules/effects/StereoEffect.h"

#include "dsp/blocks/ConstantPowerPan.h"
#include "vq_core/util/ValueTexts.h"

namespace ovra
{

StereoEffect::StereoEffect (MainController* mc, const juce::String& id, int numVoices)
    : VoiceEffectProcessor (mc, id, numVoices)
{
    // The position in this list is the chain's index, so the order of adding must follow
    // InternalChains.
    modChains.add ({ this, "Pan Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Additive });
    finaliseModChains();
    // applyEffect reads one modulation value per sample, so the chain's values have to be expanded
    // to audio rate.
    modChains[PanModulation].setExpandToAudioRate (true);

    // Names are added in the order of the Parameters enum.
    parameterNames.add ("Pan");
    parameterNames.add ("Width");

    // The text holds the effect weakly: a copied converter can outlive it.
    const juce::WeakReference<StereoEffect> self (this);
    modChains[PanModulation].getChain()->getModulatorHandler().tableValueConverter = [self] (float x) {
        if (auto* fx = self.get())
            return getPanText (juce::roundToInt (-fx->getAttribute (Pan) * x));

        // Once the effect is gone there is no Pan to scale by, so the raw value is shown: 0.25
        // gives "25%".
        return juce::String (juce::roundToInt (x * 100.0f)) + "%";
    };

    editorStateIdentifiers.add ("PanChainShown");
}

StereoEffect::~StereoEffect() = default;

float StereoEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Pan: return pan.load() * 200.0f - 100.0f;
        case Width: return width.load() * 100.0f;
        default: return 1.0f;
    }
}

AttributeRange StereoEffect::getAttributeRange (int index) const
{
    switch (index)
    {
        case Pan: return { -100.0f, 100.0f };
        case Width: return { 0.0f, 1000.0f };
        default: return AttributeRange::any();
    }
}

void StereoEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        // Maps -100 to 100 onto 0 to 1: -50 is stored as 0.25, and getAttribute returns 0.25 * 200
        // - 100 = -50.
        case Pan: pan.store ((value + 100.0f) / 200.0f); break;
        case Width: width.store (value / 100.0f); break;
        default: break;
    }
}

const Processor* StereoEffect::getChildProcessor (int index) const
{
    return const_cast<StereoEffect*> (this)->getChildProcessor (index);
}

Processor* StereoEffect::getChildProcessor (int index)
{
    return index == PanModulation && modChains.size() > 0 ? modChains[PanModulation].getChain() : nullptr;
}

void StereoEffect::applyEffect (int, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    auto& chain = modChains[PanModulation];

    // Without active modulation the voice passes through unscaled, whatever Pan is set to.
    if (! chain.shouldBeProcessed())
        return;

    const float depth = pan.load() * 200.0f - 100.0f;
    auto* l = buffer.getWritePointer (0, startSample);
    auto* r = buffer.getWritePointer (1, startSample);

    // The values are indexed from 0 here, just like l and r, which already point at startSample.
    // With null, one constant value serves the whole range.
    if (const float* values = chain.getVoiceValues (startSample))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Pan sets the depth of the modulation: Pan 50 with a value of 0.5 gives a position of
            // 25.
            const float b = depth * values[i];
            l[i] *= ConstantPowerPan::getGain (b, true);
            r[i] *= ConstantPowerPan::getGain (b, false);
        }
    }
    else
    {
        const float b = depth * chain.getConstantValue();
        juce::FloatVectorOperations::multiply (l, ConstantPowerPan::getGain (b, true), numSamples);
        juce::FloatVectorOperations::multiply (r, ConstantPowerPan::getGain (b, false), numSamples);
    }
}

void StereoEffect::renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const float w = width.load();

    // At 100 percent the formula below returns its input, so the loop can be skipped.
    if (w == 1.0f)
        return;

    auto* l = buffer.getWritePointer (0, startSample);
    auto* r = buffer.getWritePointer (1, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        // Only the difference between the channels is scaled. With w = 2, l = 1 and r = 0.5, mid
        // is 0.75 and side -0.5, giving 1.25 and 0.25: twice the distance around the same middle.
        const float mid = (l[i] + r[i]) * 0.5f;
        const float side = (r[i] - l[i]) * w * 0.5f;
        l[i] = mid - side;
        r[i] = mid + side;
    }
}

juce::ValueTree StereoEffect::exportAsValueTree() const
{
    auto v = VoiceEffectProcessor::exportAsValueTree();
    v.setProperty ("Pan", (double) getAttribute (Pan), nullptr);
    v.setProperty ("Width", (double) getAttribute (Width), nullptr);
    return v;
}

void StereoEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    // A refused restore leaves Pan and Width as they were.
    if (restoreWasRefused())
        return;

    setInternalAttribute (Pan, (float) (double) v.getProperty ("Pan", 0.0));
    setInternalAttribute (Width, (float) (double) v.getProperty ("Width", 0.0));
}

} // namespace ovra
