#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** One block request handed to MultiChannelFilter::render and FilterBank::renderPoly / renderMono.

    The buffer is filtered in place over [firstSample, firstSample + sampleCount). The factors and
    the offset modulate the ramped parameters for this block only; nodes and the equaliser pass the
    neutral values. Built and consumed on the audio thread.
*/
struct FilterRenderBlock
{
    FilterRenderBlock (juce::AudioBuffer<float>& b, int firstSampleIndex, int numSamples) noexcept
        : buffer (b), firstSample (firstSampleIndex), sampleCount (numSamples)
    {
    }

    juce::AudioBuffer<float>& buffer;
    int voice = -1;                 ///< the voice the block belongs to, -1 for none (used by the filter bank only)
    int firstSample = 0;
    int sampleCount = 0;
    double frequencyFactor = 1.0;   ///< multiplies the ramped frequency
    double frequencyOffset = 0.0;   ///< bipolar; 20000 Hz times this value is added to the frequency
    double gainFactor = 1.0;        ///< multiplies the ramped gain (the result is not clamped)
    double qFactor = 1.0;           ///< multiplies the ramped Q
};

} // namespace ovra
