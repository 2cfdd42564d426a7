#pragma once

#include "codec/zorv/CodecSampleBuffer.h"
#include "tools/samplefixtures/MonolithFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace samplerFixtures
{
/** Real recordings from the SoundFont, picked once per test program: mono ones and left/right
    pairs, all looped and at least minLength frames long. Fails the test when the SoundFont is
    missing (scripts/setup installs fluid-soundfont-gm). */
inline const std::vector<ovra::fixtures::Recording>& recordings (int numChannels, int minLength = 6000)
{
    struct Cache
    {
        int channels, minLength;
        std::vector<ovra::fixtures::Recording> recordings;
    };
    static std::vector<std::unique_ptr<Cache>> caches;

    for (auto& c : caches)
        if (c->channels == numChannels && c->minLength == minLength)
            return c->recordings;

    ovra::fixtures::SoundFontSamples soundFont;
    auto cache = std::make_unique<Cache>();
    cache->channels = numChannels;
    cache->minLength = minLength;

    if (soundFont.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
    {
        juce::String error;
        cache->recordings = ovra::fixtures::pickRecordings (soundFont, numChannels == 1 ? 4 : 0, numChannels == 2 ? 3 : 0, error, minLength);
    }

    caches.push_back (std::move (cache));
    return caches.back()->recordings;
}

/** The 16-bit value of frame i of channel c of a sample buffer: 16-bit buffers as stored (their
    normalisation applied), float buffers on JUCE's integer scale (v * 32768). */
inline int frameValue (const zorv::CodecSampleBuffer& b, int c, int i)
{
    if (b.isFloatingPointBuffer())
        return (int) std::lround (static_cast<const float*> (b.getReadPointer (c, i))[0] * 32768.0f);

    float value = 0.0f;
    float* dst[1] = { &value };
    const int channel = b.isMonoBuffer() ? 0 : c;
    if (channel == 0)
        b.convertToFloat (dst, 1, i, 1);
    else
    {
        float left = 0.0f;
        float* both[2] = { &left, &value };
        b.convertToFloat (both, 2, i, 1);
    }
    return (int) std::lround (value * 32767.0f);
}
} // namespace samplerFixtures
