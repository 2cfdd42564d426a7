#include "vq_modules/effects/ChorusEffect.h"

#include "vq_core/main/MainController.h"

#include <algorithm>
#include <cmath>

namespace ovra
{

namespace
{
constexpr int chorusRingMask = ChorusEffect::ringSize - 1;
constexpr float chorusStateFloor = 1.0e-10f;
} // namespace

ChorusEffect::ChorusEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    finaliseModChains();

    for (auto* name : { "Rate", "Width", "Feedback", "Delay" })
        parameterNames.add (name);

    savedAttributes = { Rate, Width, Feedback, Delay };

    leftRing.calloc ((size_t) ringSize);
    rightRing.calloc ((size_t) ringSize);
}

ChorusEffect::~ChorusEffect() = default;

juce::String ChorusEffect::getParameterDescription (int index)
{
    switch (index)
    {
        case Rate: return "The rate of the chorus";
        case Width: return "The stereo width of the chorus";
        case Feedback: return "The feedback amount of the chorus";
        case Delay: return "The delay amount of the chorus";
        default: return {};
    }
}

float ChorusEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Rate: return rate.load();
        case Width: return width.load();
        case Feedback: return feedback.load();
        case Delay: return delay.load();
        default: return 1.0f;
    }
}

AttributeRange ChorusEffect::getAttributeRange (int index) const
{
    // Rate, width, feedback and delay are normalised amounts (the feedback coefficient stays
    // within -0.95..0.95 over 0..1).
    return index >= 0 && index < numParameters ? AttributeRange::unit() : AttributeRange::any();
}

void ChorusEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Rate: rate.store (value); break;
        case Width: width.store (value); break;
        case Feedback:
            feedback.store (value);
            phaseResetPending.store (true);
            break;
        case Delay: delay.store (value); break;
        default: break;
    }

    ++parameterVersion;
}

void ChorusEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    AttributeMasterEffect::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate > 0.0)
        coefficientSampleRate.store (sampleRate);

    ++parameterVersion;
}

void ChorusEffect::updateCoefficients() noexcept
{
    const int version = parameterVersion.load();

    if (version == coefficientVersion)
        return;

    coefficientVersion = version;

    if (phaseResetPending.exchange (false))
        phase = 0.0f;

    const float r = rate.load(), w = width.load();
    const auto sampleRate = (float) coefficientSampleRate.load();

    rateIncrement = std::pow (10.0f, 3.0f * r - 2.0f) * 2.0f / sampleRate;

    const float sweep = 2000.0f * w * w;
    minimumDelay = sweep - sweep * delay.load();
    depth = sweep - minimumDelay;

    wet = wetAmount;
    dry = 1.0f - wet;

    if (r < 0.01f)
    {
        rateIncrement = 0.0f;
        phase = 0.0f;
    }

    feedbackCoefficient = feedback.load() * 1.9f - 0.95f;
}

void ChorusEffect::resetState()
{
    for (auto* ring : { leftRing.get(), rightRing.get() })
        if (ring != nullptr)
            std::fill (ring, ring + ringSize, 0.0f);

    leftState = rightState = 0.0f;
    phase = 0.0f;
}

void ChorusEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    updateCoefficients();

    // A song that starts meets the sweep at its start, so that a bounce of a project sounds the
    // same however long the host ran (and the chorus swept) before it. The first block the chorus
    // renders after the host's transport started restarts the sweep, so a chorus that was off
    // when the song started starts its sweep where it comes in.
    if (const auto* mc = getMainController())
    {
        const auto starts = mc->getNumHostTransportStarts();

        if (starts != transportStartsSeen)
        {
            transportStartsSeen = starts;
            phase = 0.0f;
        }
    }

    float* outL = buffer.getWritePointer (0, startSample);
    float* outR = buffer.getWritePointer (1, startSample);
    float* ringL = leftRing.get();
    float* ringR = rightRing.get();

    float p = phase, stateL = leftState, stateR = rightState;
    int w = writePosition;

    // Each sample is read before it is written, so the block is processed in place.
    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = outL[i], inR = outR[i];

        p += rateIncrement;

        if (p > 1.0f)
            p -= 2.0f;

        w = (w - 1) & chorusRingMask;
        ringL[w] = stateL * feedbackCoefficient + inL;
        ringR[w] = stateR * feedbackCoefficient + inR;

        // Any offset wraps into the ring; one the cast below cannot take (a NaN or a huge one
        // from a hostile parameter) reads at the write position instead.
        float t = (1.0f - p * p) * depth + minimumDelay;

        if (! (t > -1.0e7f && t < 1.0e7f))
            t = 0.0f;

        const auto whole = (int) t;
        const float f = t - (float) whole;
        const int a = (w + whole) & chorusRingMask;
        const int b = (a + 1) & chorusRingMask;

        stateL = ringL[a] + (ringL[b] - ringL[a]) * f;
        stateR = ringR[a] + (ringR[b] - ringR[a]) * f;

        outL[i] = inL * dry - wet * stateL;
        outR[i] = inR * dry - wet * stateR;
    }

    if (std::abs (stateL) <= chorusStateFloor)
        stateL = stateR = 0.0f;

    phase = p;
    leftState = stateL;
    rightState = stateR;
    writePosition = w;
}

} // namespace ovra
