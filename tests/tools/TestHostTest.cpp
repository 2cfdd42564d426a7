// The test host's file helpers, round-tripped through real files.
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

namespace testHostTest
{

using ovra::testhost::PluginHost;

TEST (TestHost, MidiFileEventsLandOnSamplePositions)
{
    ovra::test::ScopedTempDir tmp;
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0); // two beats at 120 bpm = 1 s
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (seq);
    auto f = tmp.dir.getChildFile ("x.mid");
    {
        juce::FileOutputStream out (f);
        ASSERT_TRUE (file.writeTo (out));
    }

    juce::MidiBuffer events;
    int length = 0;
    juce::String error;
    ASSERT_TRUE (PluginHost::readMidiFile (f, 48000.0, events, length, error)) << error;
    std::vector<int> positions;
    for (const auto m : events)
        positions.push_back (m.samplePosition);
    EXPECT_EQ (positions, (std::vector<int> { 0, 48000 }));
    EXPECT_EQ (length, 48001);

    EXPECT_FALSE (PluginHost::readMidiFile (tmp.dir.getChildFile ("none.mid"), 48000.0, events, length, error));
}

TEST (TestHost, WavIsWrittenAndMeasured)
{
    ovra::test::ScopedTempDir tmp;
    juce::AudioBuffer<float> audio (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        audio.setSample (0, i, 0.5f);
        audio.setSample (1, i, -0.5f);
    }
    EXPECT_FLOAT_EQ (PluginHost::peak (audio), 0.5f);
    EXPECT_NEAR (PluginHost::rms (audio), 0.5f, 1e-6);

    auto f = tmp.dir.getChildFile ("a.wav");
    ASSERT_TRUE (PluginHost::writeWav (f, audio, 44100.0));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (f.createInputStream().release(), true));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->lengthInSamples, 1000);
    EXPECT_EQ (r->numChannels, 2u);
    EXPECT_FALSE (f.getSiblingFile ("a.wav.part").exists());
}
} // namespace testHostTest
