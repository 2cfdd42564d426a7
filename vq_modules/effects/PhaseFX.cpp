#include "vq_modules/effects/PhaseFX.h"

#include "vq_core/util/ValueTexts.h"

namespace ovra
{

void PhaseFX::PhaseModulator::updatePositions() noexcept
{
    if (sampleRate > 0.0f)
    {
        minimum = lower / (sampleRate * 0.5f);
        maximum = upper / (sampleRate * 0.5f);
    }
}

void PhaseFX::PhaseModulator::setRange (float a, float b) noexcept
{
    lower = juce::jmin (a, b);
    upper = juce::jmax (a, b);
    updatePositions();
}

void PhaseFX::PhaseModulator::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    setRange (lower, upper);
}

void PhaseFX::PhaseModulator::setPosition (float v) noexcept
{
    const float d = minimum + (maximum - minimum) * v;
    const float a = (1.0f - d) / (1.0f + d);

    for (auto& s : stages)
        s.a = a;
}

//==============================================================================
PhaseFX::PhaseFX (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    modChains.add ({ this, "Phase Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();
    modChains[PhaseModulation].setExpandToAudioRate (true);

    // The text holds the effect weakly: a copied converter can outlive it.
    const juce::WeakReference<PhaseFX> self (this);
    modChains[PhaseModulation].getChain()->getModulatorHandler().tableValueConverter = [self] (float x) {
        if (auto* fx = self.get())
        {
            const float f1 = fx->getAttribute (Frequency1);
            return getFrequencyText ((fx->getAttribute (Frequency2) - f1) * x + f1);
        }

        return juce::String (juce::roundToInt (x * 100.0f)) + "%";
    };

    for (auto* name : { "Frequency1", "Frequency2", "Feedback", "Mix" })
        parameterNames.add (name);

    savedAttributes = { Frequency1, Frequency2, Feedback, Mix };
    editorStateIdentifiers.add ("PhaseModulationChainShown");
}

PhaseFX::~PhaseFX() = default;

const Processor* PhaseFX::getChildProcessor (int) const { return modChains[PhaseModulation].getChain(); }

Processor* PhaseFX::getChildProcessor (int) { return modChains[PhaseModulation].getChain(); }

float PhaseFX::getAttribute (int index) const
{
    switch (index)
    {
        case Frequency1: return frequency1.load();
        case Frequency2: return frequency2.load();
        case Feedback: return feedback.load();
        case Mix: return mix.load();
        default: return 1.0f;
    }
}

AttributeRange PhaseFX::getAttributeRange (int index) const
{
    switch (index)
    {
        case Frequency1:
        case Frequency2: return { 20.0f, 20000.0f };
        case Feedback:
        case Mix: return AttributeRange::unit();
        default: return AttributeRange::any();
    }
}

void PhaseFX::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Frequency1: frequency1.store (value); break;
        case Frequency2: frequency2.store (value); break;
        case Feedback:
            feedback.store (value);
            feedbackChanged.store (true);
            break;
        case Mix: mix.store (value); break;
        default: break;
    }
}

void PhaseFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    AttributeMasterEffect::prepareToPlay (sampleRate, samplesPerBlock);

    // A new block size at the same rate keeps the ramps as they are.
    if (sampleRate > 0.0 && sampleRate != lastSampleRate && samplesPerBlock > 0)
    {
        lastSampleRate = sampleRate;
        rampLength = (int) std::floor (sampleRate / samplesPerBlock * 0.05);

        for (auto* s : { &smoother1, &smoother2 })
        {
            const float current = s->getCurrentValue();
            s->reset (rampLength);
            s->setCurrentAndTargetValue (current);
        }

        smoother1.setTargetValue (frequency1.load());
        smoother2.setTargetValue (frequency2.load());
        left.setSampleRate ((float) sampleRate);
        right.setSampleRate ((float) sampleRate);
    }
}

void PhaseFX::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The targets are taken here, on the audio thread, which alone advances the smoothers.
    smoother1.setTargetValue (frequency1.load());
    smoother2.setTargetValue (frequency2.load());

    if (feedbackChanged.exchange (false))
    {
        left.setFeedback (feedback.load() * 0.99f);
        right.setFeedback (feedback.load() * 0.99f);
    }

    const float f1 = smoother1.getNextValue();
    const float f2 = smoother2.getNextValue();
    left.setRange (f1, f2);
    right.setRange (f1, f2);

    const float m = mix.load();
    const float g = 1.0f - m;
    auto* l = buffer.getWritePointer (0, startSample);
    auto* r = buffer.getWritePointer (1, startSample);
    auto& chain = modChains[PhaseModulation];

    if (const float* values = chain.getVoiceValues (startSample))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left.setPosition (values[i]);
            l[i] = g * l[i] + m * left.process (l[i]);
            right.setPosition (values[i]);
            r[i] = g * r[i] + m * right.process (r[i]);
        }
    }
    else
    {
        const float v = chain.getConstantValue();
        left.setPosition (v);
        right.setPosition (v);

        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = g * l[i] + m * left.process (l[i]);
            r[i] = g * r[i] + m * right.process (r[i]);
        }
    }
}

} // namespace ovra
