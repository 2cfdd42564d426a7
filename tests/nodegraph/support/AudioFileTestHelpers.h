#pragma once

// A mono ramp WAV file in the audio-file folder of a test home, for audio-file nodes.

#include "tests/support/TestPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vennet::test
{
/** Writes <appData>/AudioFiles/<name>: 500 samples at 48 kHz rising from 0 to 0.5; returns its
    pool reference. */
inline juce::String writeRampFile (const ovra::test::ScopedHome& home, const juce::String& name)
{
    auto f = home.appData().getChildFile ("AudioFiles").getChildFile (name);
    f.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> b (1, 500);

    for (int i = 0; i < 500; ++i)
        b.setSample (0, i, 0.5f * (float) i / 500.0f);

    w->writeFromAudioSampleBuffer (b, 0, 500);
    return "{AUDIO_FILES}" + name;
}
} // namespace vennet::test
