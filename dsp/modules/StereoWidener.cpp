/*
 * Widens a stereo block in place through three all-pass stages in series and then the mid-side
 * encoder. Each block first advances a running time, from which every stage gets a fresh left and
 * right value before the audio passes through. A new amount is stored as offsets and a depth that
 * the next block picks up, while a new width goes straight to the encoder.
 */
#include "dsp/modules/StereoWidener.h"

#include "dsp/modules/ModuleConstants.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const stereoWidenerNames[] = { "Width", "PseudoStereoAmount" };

// Per stage: left and right offset per unit of amount, and the rates of the two drifting sines.
constexpr float stereoWidenerOffsets[3][2] = { { 0.4f, 0.87f }, { 0.93f, 0.83f }, { 0.23f, 0.7f } };
// In radians per second: 0.84 completes a cycle in about 7.5 s, 0.07 in about 90 s.
constexpr double stereoWidenerRates[3][2] = { { 0.84, 0.53 }, { 0.74, 0.33 }, { 0.24, 0.07 } };

bool containsNaN (const float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (std::isnan (data[i]))
            return true;

    return false;
}
} // namespace

StereoWidener::StereoWidener() noexcept
{
    for (auto& s : stages)
    {
        s.setParameter (Allpass::DelayLeft, 0.0f);
        s.setParameter (Allpass::DelayRight, 0.0f);
        s.setParameter (Allpass::SmoothingTime, 20.0f);
    }

    encoder.setParameter (MidSideEncoder::Width, 1.0f);
}

void StereoWidener::prepareToPlay (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;

    for (auto& s : stages)
        s.prepareToPlay (newSampleRate, blockSize);

    encoder.prepareToPlay (newSampleRate, blockSize);
}

void StereoWidener::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    // Returns before the time advances, so the drift stands still while the channel count is not
    // two.
    if (data == nullptr || numChannels != 2)
        return;

    // Checked per channel, so a NaN on the left does not silence the right. Infinities are not
    // caught.
    for (int c = 0; c < 2; ++c)
        if (containsNaN (data[c], numSamples))
            juce::FloatVectorOperations::clear (data[c], numSamples);

    // One step per block, for example 512 / 44100 = 0.0116 s, so the stage values hold still
    // within a block.
    if (sampleRate > 0.0)
        time += numSamples / sampleRate;

    for (int s = 0; s < numStages; ++s)
    {
        for (int side = 0; side < 2; ++side)
        {
            // At amount 1 the first stage's left value swings between 0.387 and 0.413 around its
            // offset of 0.4; at amount 0 both terms vanish and it stays 0.
            const auto drift = (float) (std::sin (stereoWidenerRates[s][side] * time) * depth);
            stages[s].setParameter (side == 0 ? Allpass::DelayLeft : Allpass::DelayRight, drift + offsets[s][side]);
        }
    }

    for (auto& s : stages)
        s.processBlock (data, numChannels, numSamples);

    encoder.processBlock (data, numChannels, numSamples);
}

float StereoWidener::getParameter (int index) const
{
    switch (index)
    {
        case Width: return width;
        case PseudoStereoAmount: return amount;
        default: return 0.0f;
    }
}

void StereoWidener::setParameter (int index, float newValue)
{
    if (index == Width)
    {
        width = newValue;
        encoder.setParameter (MidSideEncoder::Width, newValue);
    }
    else if (index == PseudoStereoAmount)
    {
        // The clamp bounds the stage values: the largest possible is 0.93 + 0.013 = 0.943, which
        // stays below 1.
        amount = juce::jlimit (0.0f, 1.0f, newValue);

        for (int s = 0; s < numStages; ++s)
            for (int side = 0; side < 2; ++side)
                offsets[s][side] = stereoWidenerOffsets[s][side] * amount;

        depth = 0.013f * amount;
    }
}

void StereoWidener::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (stereoWidenerNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
