/*
 * Reads the stored settings once per applyEffect call, combines gain, delay, width and balance
 * with their chains' values at the start sample, and processes the buffer in place. Settings are
 * kept in the units the audio code needs, so getAttribute and applyInternalAttribute convert in
 * opposite directions. prepareToPlay sets the rates that time the gain ramps, the delay lines and
 * the balance smoother, so it has to come before rendering. The chain texts work from the public
 * attributes and touch no audio state.
 */
#include "vq_modules/effects/GainEffect.h"

#include "dsp/blocks/ConstantPowerPan.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr double gainRampSeconds = 0.05;
constexpr float balanceSmoothingMs = 1000.0f;

/** "C" for 0; otherwise the amount with " L" or " R". */
juce::String balanceToText (int n)
{
    if (n == 0)
        return "C";

    // The sign becomes the side: -30 gives "30 L" and 30 gives "30 R".
    return juce::String (std::abs (n)) + (n > 0 ? " R" : " L");
}
} // namespace

GainEffect::GainEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    using Spec = ModulatorChain::BufferedChain::Spec;
    // The adds must keep the order of InternalChains, because getChainValue and the text loop
    // below index modChains by that enum.
    modChains.add ({ this, "Gain Modulation", Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Delay Modulation", Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Width Modulation", Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Pan Modulation", Spec::Normal, Modulation::Mode::Additive });
    finaliseModChains();

    for (auto* name : { "Gain", "Delay", "Width", "Balance", "InvertPolarity" })
        parameterNames.add (name);

    savedAttributes = { Gain, Delay, Width, Balance, InvertPolarity };

    for (auto* name : { "GainChainShown", "DelayChainShown", "WidthChainShown", "BalanceChainShown" })
        editorStateIdentifiers.add (name);

    // The texts hold the effect weakly: a modulator can outlive it in a copied converter.
    const juce::WeakReference<Processor> self (this);

    for (int i = 0; i < numInternalChains; ++i)
        modChains[i].getChain()->getModulatorHandler().tableValueConverter = [self, i] (float x) {
            return getChainValueText (self.get(), i, x);
        };
}

GainEffect::~GainEffect() = default;

juce::String GainEffect::getChainValueText (const Processor* effect, int chainIndex, float x)
{
    // Once the effect is gone there is no setting to scale, so the text falls back to the bare
    // chain value: 0.5 gives "50%".
    if (effect == nullptr)
        return juce::String (juce::roundToInt (x * 100.0f)) + "%";

    switch (chainIndex)
    {
        case GainChain:
        {
            // The product is formed on linear gains and then turned back to dB: Gain -6 with x 0.5
            // is about 0.501 * 0.5 = 0.251, shown as "-12.0 dB". A product of 0 has no logarithm
            // and shows as -100.
            const float g = juce::Decibels::decibelsToGain (effect->getAttribute (Gain), -100.0f);
            const float v = g * x;
            return juce::String (v > 0.0f ? 20.0f * std::log10 (v) : -100.0f, 1) + " dB";
        }
        case DelayChain: return juce::String (juce::roundToInt (effect->getAttribute (Delay) * x)) + " ms";
        case WidthChain:
            // The chain scales the distance from 100%, not the width itself: Width 150 with x 0.5
            // gives (0.5 * 0.5 + 1) * 100 = 125%, and x 0 gives 100%.
            return juce::String (juce::roundToInt (((effect->getAttribute (Width) / 100.0f - 1.0f) * x + 1.0f) * 100.0f)) + "%";
        // Here x 0.5 is the centre: Balance 100 with x 0.25 gives 100 * -0.25 * 2 = -50, shown as
        // "50 L".
        case BalanceChain: return balanceToText (juce::roundToInt (effect->getAttribute (Balance) * (x - 0.5f) * 2.0f));
        default: return juce::String (juce::roundToInt (x * 100.0f)) + "%";
    }
}

float GainEffect::getAttribute (int index) const
{
    switch (index)
    {
        // -100 dB stands for silence in both directions: a stored gain of 0 reads as -100, and
        // setting -100 stores exactly 0.
        case Gain: return juce::Decibels::gainToDecibels (gain.load(), -100.0f);
        case Delay: return delayMs.load();
        case Width: return width.load() * 100.0f;
        case Balance: return balance.load();
        case InvertPolarity: return invertPolarity.load() ? 1.0f : 0.0f;
        default: return 1.0f;
    }
}

AttributeRange GainEffect::getAttributeRange (int index) const
{
    switch (index)
    {
        case Gain: return { -100.0f, 60.0f };
        case Delay: return { 0.0f, 60000.0f };
        case Width: return { 0.0f, 1000.0f };
        case Balance: return { -100.0f, 100.0f };
        case InvertPolarity: return AttributeRange::unit();
        default: return AttributeRange::any();
    }
}

void GainEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Gain: gain.store (juce::Decibels::decibelsToGain (value, -100.0f)); break;
        case Delay: delayMs.store (value); break; // the lines take it at the next block start
        case Width: width.store (value / 100.0f); break;
        case Balance: balance.store (value); break;
        case InvertPolarity: invertPolarity.store (value != 0.0f); break;
        default: break;
    }
}

void GainEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    AttributeMasterEffect::prepareToPlay (sampleRate, samplesPerBlock);

    // The negated comparison turns away NaN along with 0 and negative rates; the lines and
    // smoothers then keep their earlier setup.
    if (! (sampleRate > 0.0))
        return;

    for (auto* line : { &leftDelay, &rightDelay })
    {
        line->setSampleRate (sampleRate);
        line->setFadeTimeSamples (samplesPerBlock);
    }

    // The delay in samples follows the new rate.
    updateDelayLines ((double) delayMs.load() / 1000.0);

    // At 48000 Hz the 50 ms ramp takes 2400 steps.
    const auto rampSteps = (int) std::floor (sampleRate * gainRampSeconds);
    const float g = gain.load();

    for (auto* s : { &leftGain, &rightGain })
    {
        s->reset (rampSteps);
        // Jumps to the set gain, so playback does not open with a ramp from an older value.
        s->setCurrentAndTargetValue (g);
    }

    // The balance smoother advances once per applyEffect call, so its rate is blocks per second:
    // 48000 / 512 = 93.75. The check keeps a block size of 0 out of the division.
    if (samplesPerBlock > 0)
    {
        balanceSmoother.setSampleRate ((float) (sampleRate / (double) samplesPerBlock));
        balanceSmoother.setSmoothingTime (balanceSmoothingMs);
    }
}

float GainEffect::getChainValue (int chainIndex, int startSample) noexcept
{
    return modChains[chainIndex].getValueAt (startSample);
}

void GainEffect::updateDelayLines (double seconds) noexcept
{
    // Remembered so that applyEffect can tell a changed time from the one the lines already have.
    appliedDelaySeconds = seconds;
    leftDelay.setDelayTimeSeconds (seconds);
    rightDelay.setDelayTimeSeconds (seconds);
}

void GainEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // This overload covers every channel of the buffer, whereas the later steps touch channels 0
    // and 1 only.
    if (invertPolarity.load())
        buffer.applyGain (startSample, numSamples, -1.0f);

    const float target = getChainValue (GainChain, startSample) * gain.load();

    // A new target starts a fresh 50 ms ramp from wherever the previous one had got to; an
    // unchanged target leaves a running ramp alone.
    for (auto* s : { &leftGain, &rightGain })
        if (s->getTargetValue() != target)
            s->setTargetValue (target);

    // The lines follow the modulated delay whenever it changes, and come back to the set delay
    // when the modulation goes.
    const float delay = delayMs.load();
    const double seconds = (double) getChainValue (DelayChain, startSample) * (double) delay / 1000.0;

    if (seconds != appliedDelaySeconds)
        updateDelayLines (seconds);

    for (int c = 0; c < 2; ++c)
    {
        float* data = buffer.getWritePointer (c, startSample);
        // Each channel needs its own smoother because getNextValue advances it: a shared one would
        // give the right channel a later part of the ramp than the left.
        auto& smoother = c == 0 ? leftGain : rightGain;

        // The set delay decides here, not the modulated one: at 0 the lines are skipped, while a
        // chain that pulls a non-zero delay down to 0 still runs through them.
        if (delay != 0.0f)
            (c == 0 ? leftDelay : rightDelay).processBlock (data, numSamples);

        if (! smoother.isSmoothing())
        {
            juce::FloatVectorOperations::multiply (data, smoother.getTargetValue(), numSamples);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                data[i] *= smoother.getNextValue();
        }
    }

    const float w0 = width.load();

    if (w0 != 1.0f)
    {
        const float c = getChainValue (WidthChain, startSample);
        // As in the text, the chain scales the distance from 1: a width of 2 with a chain value of
        // 0.5 gives 1.5.
        const float w = c != 1.0f ? (w0 - 1.0f) * c + 1.0f : w0;
        float* l = buffer.getWritePointer (0, startSample);
        float* r = buffer.getWritePointer (1, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            // Both parts are computed before either channel is overwritten. With l 1, r 0 and w 2,
            // mid is 0.5 and side is -1, giving l 1.5 and r -0.5; a w of 0 leaves mid on both
            // channels.
            const float mid = (l[i] + r[i]) * 0.5f;
            const float side = (r[i] - l[i]) * w * 0.5f;
            l[i] = mid - side;
            r[i] = mid + side;
        }
    }

    float b = balanceSmoother.smooth (balance.load());

    // The chain scales the balance after the smoother, so modulation is not slowed by the balance
    // smoothing time.
    if (modChains[BalanceChain].shouldBeProcessed())
        b *= getChainValue (BalanceChain, startSample);

    const float leftPan = b != 0.0f ? ConstantPowerPan::getGain (b, true) : 1.0f;
    const float rightPan = b != 0.0f ? ConstantPowerPan::getGain (b, false) : 1.0f;

    if (leftPan != rightPan)
    {
        buffer.applyGain (0, startSample, numSamples, leftPan);
        buffer.applyGain (1, startSample, numSamples, rightPan);
    }
}

} // namespace ovra
