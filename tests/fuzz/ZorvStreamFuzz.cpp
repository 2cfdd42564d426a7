// Lossless codec streams (".zorv" files, monolith contents) read through the audio-format reader.
#include "codec/zorv/OvraLosslessAudioFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static zorv::OvraLosslessAudioFormat format;

    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    if (reader == nullptr)
        return 0;

    // A header may claim any length: read what a small buffer holds, from the start and the end.
    const int channels = (int) juce::jlimit (1u, 2u, reader->numChannels);
    juce::AudioBuffer<float> buffer (channels, 4096);
    const auto length = reader->lengthInSamples;

    for (auto start : { (juce::int64) 0, juce::jmax ((juce::int64) 0, length - 4096), length / 2 })
    {
        reader->read (&buffer, 0, 4096, start, true, channels > 1);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    std::abort();
    }

    return 0;
}
