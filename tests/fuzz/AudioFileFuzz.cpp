// Audio files from outside through the audio pool's reader, then, as an impulse, through the
// convolution's bounds and resampling: whatever the header claims, the file is refused with a
// reason or loads within its bounds (1 to 64 channels, no more samples than its bytes can hold, an
// impulse of at most 60 s at 44.1 kHz), never a crash or a buffer of the header's claim.
#include "dsp/convolution/ImpulseShaping.h"
#include "pools/PoolLoaders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <cstdlib>

namespace
{
juce::AudioFormatManager& basicFormats()
{
    static juce::AudioFormatManager formats;
    static const bool registered = (formats.registerBasicFormats(), true);
    juce::ignoreUnused (registered);
    return formats;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& formats = basicFormats();

    juce::AudioBuffer<float> buffer;
    juce::var metadata;
    const auto r = ovra::loadAudioFileWithMetadata (formats, new juce::MemoryInputStream (data, size, false), 0, buffer, &metadata);

    if (r.failed())
    {
        if (r.getErrorMessage().isEmpty() || buffer.getNumSamples() != 0)
            std::abort(); // a refusal says why and leaves the buffer as it was

        return 0;
    }

    // The reader's bound: a byte a sample of a channel for PCM (8-bit is the densest), at most
    // 8192 samples a byte for the compressed formats.
    if (buffer.getNumChannels() < 1 || buffer.getNumChannels() > 64 || (juce::int64) buffer.getNumSamples() > (juce::int64) size * 8192)
        std::abort();

    const double fileRate = metadata[ovra::AudioFileMetadataIds::SampleRate];
    juce::Range<int> range;
    juce::String shortened;

    if (ovra::limitImpulseRange (fileRate, 44100.0, buffer.getNumSamples(), range, shortened).failed())
        return 0;

    juce::AudioBuffer<float> impulse (2, 0);
    ovra::resampleImpulse (buffer, impulse, nullptr, range, fileRate > 0.0 ? 44100.0 / fileRate : 1.0);

    if (impulse.getNumSamples() > 44100 * 60 + 1)
        std::abort();

    return 0;
}
