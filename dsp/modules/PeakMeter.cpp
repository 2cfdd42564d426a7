/*
 * Reduces a block to one peak and one RMS figure per measured channel and passes each to follow,
 * which raises the stored level or lets it decay. The decay coefficients depend on the block
 * duration from prepareToPlay; until that is known they are 0 and a level simply equals the latest
 * block's figure. Results are read through getParameter, and setting a level has no effect.
 */
#include "dsp/modules/PeakMeter.h"

#include "dsp/modules/ModuleConstants.h"

#include <algorithm>
#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const peakMeterNames[] = { "EnablePeak", "EnableRMS", "StereoMode", "PeakDecayFactor", "RMSDecayFactor",
                                       "PeakLevelLeft", "PeakLevelRight", "RMSLevelLeft", "RMSLevelRight" };

// Gives 0 for an empty block. A NaN sample is passed over, because std::max keeps m when the
// comparison with NaN is false.
float magnitudeOf (const float* data, int numSamples) noexcept
{
    float m = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        m = std::max (m, std::abs (data[i]));

    return m;
}

float rmsOf (const float* data, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    // Summed in double so that many small squares are not lost to rounding. The samples 0.5 and
    // -0.5 give sqrt (0.5 / 2) = 0.5.
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * (double) data[i];

    return (float) std::sqrt (sum / numSamples);
}

/** A level rises to a louder block at once and otherwise falls by the coefficient. */
void follow (float& level, float measured, float coefficient) noexcept
{
    // With level 0.8 and coefficient 0.3, a block measured at 0.1 gives max (0.1, 0.24) = 0.24,
    // while one at 0.5 gives 0.5: the decay stops at what the block really holds.
    if (! (measured > level))
        measured = std::max (measured, level * coefficient);

    level = measured;
}
} // namespace

void PeakMeter::prepareToPlay (double sampleRate, int blockSize)
{
    // A zero block size or an unusable rate keeps the last valid duration.
    if (blockSize != 0 && sampleRate > 0.0)
        blockDuration = blockSize / sampleRate;

    updateCoefficients();
}

void PeakMeter::updateCoefficients() noexcept
{
    if (blockDuration > 0.0)
    {
        // The exponent is the real block's length in reference blocks. 256 samples at 44100 Hz
        // give 0.5, so a decay of 0.3 becomes about 0.548 per block, and two such blocks together
        // fall by 0.3.
        const auto e = (float) (blockDuration / referenceBlockDuration);
        peakCoefficient = std::pow (peakDecay, e);
        rmsCoefficient = std::pow (rmsDecay, e);
    }
}

void PeakMeter::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1)
        return;

    // When this is false the right levels are not cleared; they keep their last values.
    const bool measureRight = stereoMode && numChannels == 2;

    if (peakEnabled)
    {
        follow (peakLeft, magnitudeOf (data[0], numSamples), peakCoefficient);

        if (measureRight)
            follow (peakRight, magnitudeOf (data[1], numSamples), peakCoefficient);
    }

    if (rmsEnabled)
    {
        follow (rmsLeft, rmsOf (data[0], numSamples), rmsCoefficient);

        if (measureRight)
            follow (rmsRight, rmsOf (data[1], numSamples), rmsCoefficient);
    }
}

float PeakMeter::getParameter (int index) const
{
    switch (index)
    {
        case EnablePeak: return peakEnabled ? 1.0f : 0.0f;
        case EnableRMS: return rmsEnabled ? 1.0f : 0.0f;
        case StereoMode: return stereoMode ? 1.0f : 0.0f;
        case PeakDecayFactor: return peakDecay;
        case RMSDecayFactor: return rmsDecay;
        case PeakLevelLeft: return peakLeft;
        case PeakLevelRight: return peakRight;
        case RMSLevelLeft: return rmsLeft;
        case RMSLevelRight: return rmsRight;
        default: return 0.0f;
    }
}

void PeakMeter::setParameter (int index, float newValue)
{
    switch (index)
    {
        case EnablePeak:
            peakEnabled = isOn (newValue);
            // Cleared on switching off as well as on, so a disabled meter reads 0 and not its last
            // level.
            peakLeft = peakRight = 0.0f;
            break;
        case EnableRMS:
            rmsEnabled = isOn (newValue);
            rmsLeft = rmsRight = 0.0f;
            break;
        case StereoMode: stereoMode = isOn (newValue); break;
        case PeakDecayFactor:
            peakDecay = newValue;
            updateCoefficients();
            break;
        case RMSDecayFactor:
            rmsDecay = newValue;
            updateCoefficients();
            break;
        default: break; // the levels are results
    }
}

void PeakMeter::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (peakMeterNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
