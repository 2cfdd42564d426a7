#include "vq_modules/effects/SimpleReverbEffect.h"

namespace ovra
{

SimpleReverbEffect::SimpleReverbEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    finaliseModChains();

    for (auto* name : { "RoomSize", "Damping", "WetLevel", "DryLevel", "Width", "FreezeMode" })
        parameterNames.add (name);

    savedAttributes = { RoomSize, Damping, WetLevel, DryLevel, Width, FreezeMode };

    const float initial[numParameters] = { 0.8f, 0.6f, 0.2f, 0.8f, 0.8f, 0.1f };

    for (int i = 0; i < numParameters; ++i)
        values[i].store (initial[i]);

    reverb.setParameters (getParameters());
}

SimpleReverbEffect::~SimpleReverbEffect() = default;

juce::Reverb::Parameters SimpleReverbEffect::getParameters() const noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = values[RoomSize].load();
    p.damping = values[Damping].load();
    p.wetLevel = values[WetLevel].load();
    p.dryLevel = values[DryLevel].load();
    p.width = values[Width].load();
    p.freezeMode = values[FreezeMode].load();
    return p;
}

float SimpleReverbEffect::getAttribute (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? values[index].load() : 1.0f;
}

AttributeRange SimpleReverbEffect::getAttributeRange (int index) const
{
    // Every attribute of the reverb is a normalised amount; above 1 the damping and room size
    // make the comb filters grow without bound.
    return index >= 0 && index < numParameters ? AttributeRange::unit() : AttributeRange::any();
}

void SimpleReverbEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case WetLevel:
            values[WetLevel].store (value);
            values[DryLevel].store (1.0f - value);
            break;
        case DryLevel: break; // follows the wet level
        case RoomSize:
        case Damping:
        case Width:
        case FreezeMode: values[index].store (value); break;
        default: break;
    }

    parametersChanged.store (true);
}

void SimpleReverbEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    AttributeMasterEffect::prepareToPlay (sampleRate, samplesPerBlock);

    // Nothing renders while the effect is prepared: a waiting parameter set is handed over
    // first, so that the reverb starts on it instead of gliding there from an older one.
    if (parametersChanged.exchange (false))
        reverb.setParameters (getParameters());

    if (sampleRate > 0.0)
        reverb.setSampleRate (sampleRate);

    reverb.reset();
}

void SimpleReverbEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (parametersChanged.exchange (false))
        reverb.setParameters (getParameters());

    reverb.processStereo (buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample), numSamples);

    if (! buffer.hasBeenCleared())
        buffer.applyGain (0.5f);
}

} // namespace ovra
