#include "vq_core/modulation/Modulation.h"

#include "vq_core/processor/Processor.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr float pitchConstantThreshold = 0.0003f;
constexpr double intensityRampSeconds = 0.05;

} // namespace

Modulation::Modulation (Mode m) noexcept
    : smoothedIntensity (0.0f),
      mode (m),
      intensity (m == Mode::Pitch ? 0.0f : 1.0f),
      bipolar (m != Mode::Gain)
{
    smoothedIntensity.reset (0);
    smoothedIntensity.setCurrentAndTargetValue (0.0f);
}

Modulation::~Modulation() = default;

void Modulation::setIntensity (float newIntensity) noexcept
{
    intensity.store (newIntensity, std::memory_order_relaxed);

    // Nothing renders before the first preparation, so the smoother can follow at once.
    if (! intensityPrepared.load())
        smoothedIntensity.setTargetValue (newIntensity);
}

void Modulation::syncIntensity() noexcept
{
    const float t = getIntensity();

    if (t != smoothedIntensity.getTargetValue())
        smoothedIntensity.setTargetValue (t);
}

void Modulation::pushPlotterValues (const float*, int, int) noexcept
{
    // No display is attached until the interface provides one.
}

void convertToPitchFactors (float* values, int numValues) noexcept
{
    if (numValues < 1)
        return;

    if (numValues == 1)
    {
        values[0] = std::exp2 (values[0]);
        return;
    }

    const float a = std::exp2 (values[0]);
    const float b = std::exp2 (values[numValues - 1]);

    if (std::abs (b - a) < pitchConstantThreshold)
    {
        juce::FloatVectorOperations::fill (values, (a + b) * 0.5f, numValues);
        return;
    }

    const float delta = (b - a) / (float) numValues;

    for (int k = 0; k < numValues; ++k)
        values[k] = a + (float) k * delta;
}

//==================================================================================================

TimeModulation::TimeModulation (Mode m) noexcept : Modulation (m) {}

TimeModulation::~TimeModulation() = default;

void TimeModulation::prepareModulation (double sampleRate)
{
    controlRate = sampleRate / (double) controlRateDownsamplingFactor;
    setTargetAndRampLength (smoothedIntensity, getIntensity(), controlRate, intensityRampSeconds);
    intensityPrepared.store (true);
}

bool TimeModulation::isInitialized()
{
    auto* p = getProcessor();
    return p != nullptr && p->getSampleRate() != -1.0;
}

void TimeModulation::referToScratch (float* scratch, int numValues) noexcept
{
    float* channels[1] = { scratch };
    internalBuffer.setDataToReferTo (channels, 1, numValues);
    internalBuffer.setNotClear();
}

void TimeModulation::applyTimeModulation (float* d, int startIndex, int numValues) noexcept
{
    if (numValues <= 0)
        return;

    syncIntensity();

    const Mode m = getMode();

    if (m != Mode::Gain && m != Mode::Pitch && m != Mode::Additive)
        return;

    float* v = internalBuffer.getWritePointer (0) + startIndex;
    d += startIndex;

    const bool bip = isBipolar();

    if (! smoothedIntensity.isSmoothing())
    {
        const float I = smoothedIntensity.getCurrentValue();

        switch (m)
        {
            case Mode::Gain:
                for (int i = 0; i < numValues; ++i)
                    d[i] *= I * v[i] + (1.0f - I);
                break;
            case Mode::Pitch:
                for (int i = 0; i < numValues; ++i)
                    v[i] = (bip ? 2.0f * v[i] - 1.0f : v[i]) * I;
                convertToPitchFactors (v, numValues);
                juce::FloatVectorOperations::multiply (d, v, numValues);
                break;
            case Mode::Additive:
                for (int i = 0; i < numValues; ++i)
                    d[i] += (bip ? 2.0f * v[i] - 1.0f : v[i]) * I;
                break;
        }

        return;
    }

    // A ramping intensity: one smoothed value per control value, done in pieces so the
    // temporary block stays on the stack.
    float f[256];

    for (int offset = 0; offset < numValues; offset += 256)
    {
        const int n = juce::jmin (256, numValues - offset);

        for (int i = 0; i < n; ++i)
            f[i] = smoothedIntensity.getNextValue();

        float* vv = v + offset;
        float* dd = d + offset;

        switch (m)
        {
            case Mode::Gain:
                for (int i = 0; i < n; ++i)
                    dd[i] *= f[i] * vv[i] + (1.0f - f[i]);
                break;
            case Mode::Pitch:
                for (int i = 0; i < n; ++i)
                    vv[i] = (bip ? 2.0f * vv[i] - 1.0f : vv[i]) * f[i];
                break;
            case Mode::Additive:
                for (int i = 0; i < n; ++i)
                    dd[i] += (bip ? 2.0f * vv[i] - 1.0f : vv[i]) * f[i];
                break;
        }
    }

    // The pitch conversion looks at the first and last octave value of the whole block.
    if (m == Mode::Pitch)
    {
        convertToPitchFactors (v, numValues);
        juce::FloatVectorOperations::multiply (d, v, numValues);
    }

}

//==================================================================================================

VoiceModulation::VoiceModulation (int voices, Mode m) noexcept : Modulation (m), numVoices (voices) {}

void VoiceModulation::allNotesOff()
{
    for (int i = 0; i < numVoices; ++i)
        stopVoice (i);
}

} // namespace ovra
