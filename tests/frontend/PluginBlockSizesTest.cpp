// The built VST 3, prepared and played at the block sizes and rates hosts use: whatever the size,
// the demo sounds exactly as it does at 512 samples.
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <algorithm>
#include <vector>

using ovra::testhost::PluginHost;

namespace
{
// The whole demo: its notes, the chord that retriggers a releasing note, and the releases after
// the last note-off, until the instrument is silent.
constexpr double releaseSeconds = 1.5;

struct Demo
{
    juce::MidiBuffer events;
    int numSamples = 0;
};

Demo demoEvents (double sampleRate)
{
    Demo demo;
    int length = 0;
    juce::String error;
    EXPECT_TRUE (PluginHost::readMidiFile (ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid"), sampleRate,
                                           demo.events, length, error))
        << error;
    demo.numSamples = length + (int) (releaseSeconds * sampleRate);
    return demo;
}

/** Prepares for the largest size of the pattern, renders the demo and lets the notes die away. */
juce::AudioBuffer<float> renderDemo (PluginHost& host, const Demo& demo, const std::vector<int>& pattern)
{
    const double sr = host.getSampleRate();
    host.prepare (sr, *std::max_element (pattern.begin(), pattern.end()));
    auto audio = host.render (demo.events, demo.numSamples, pattern);
    host.settle (0.5);
    return audio;
}

/** Empty when `audio`, `delay` samples late, equals `reference` within 1e-6; else the first difference. */
std::string differenceFrom (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& audio, int delay = 0)
{
    if (audio.getNumChannels() != reference.getNumChannels())
        return "channel count " + std::to_string (audio.getNumChannels());

    const int n = juce::jmin (reference.getNumSamples(), audio.getNumSamples() - delay);
    if (n < reference.getNumSamples() / 2)
        return "too short: " + std::to_string (audio.getNumSamples());

    const auto firstSound = [] (const juce::AudioBuffer<float>& a) {
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (0, i) != 0.0f)
                return i;
        return -1;
    };
    const auto onsets = " (sound from sample " + std::to_string (firstSound (audio)) + " instead of "
                        + std::to_string (firstSound (reference)) + ")";

    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = 0; i < n; ++i)
            if (std::abs (audio.getSample (ch, i + delay) - reference.getSample (ch, i)) > 1.0e-6f)
                return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + ": "
                       + std::to_string (audio.getSample (ch, i + delay)) + " instead of "
                       + std::to_string (reference.getSample (ch, i)) + onsets;

    for (int i = 0; i < delay; ++i)
        if (audio.getSample (0, i) != 0.0f)
            return "sound in the latency at sample " + std::to_string (i);

    return {};
}

std::unique_ptr<PluginHost> loadBundle (double sr)
{
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), sr, 512, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

/** A host that changes its block size at every block, from 1 to 4096 samples. */
const std::vector<int> changingSizes { 1, 4096, 3, 100, 513, 7, 441, 64, 9, 1000, 2, 511, 1024, 17, 128 };

void expectEverySizeSoundsLikeTheReference (double sr, const std::vector<std::vector<int>>& cases)
{
    auto host = loadBundle (sr);
    ASSERT_NE (host, nullptr);

    const auto demo = demoEvents (sr);
    const auto reference = renderDemo (*host, demo, { 512 });
    ASSERT_GT (PluginHost::rms (reference), 0.01f) << "the reference is not silent";
    ASSERT_LT (reference.getMagnitude (reference.getNumSamples() - 4410, 4410), 1.0e-6f) << "the render ends in silence";
    ASSERT_EQ (host->getLatencySamples(), 0);

    for (const auto& pattern : cases)
    {
        const auto audio = renderDemo (*host, demo, pattern);
        EXPECT_EQ (differenceFrom (reference, audio), "") << sr << " Hz, blocks " << ::testing::PrintToString (pattern);
    }
}
} // namespace

TEST (PluginBlockSizes, EveryPreparedAndPlayedSizeSoundsLikeTheReference)
{
    std::vector<std::vector<int>> cases;
    for (int n = 1; n <= 64; ++n)
        cases.push_back ({ n });
    for (int n : { 100, 127, 128, 300, 441, 500, 511, 512, 513, 1000, 1024, 4096 })
        cases.push_back ({ n });
    cases.push_back (changingSizes);

    expectEverySizeSoundsLikeTheReference (44100.0, cases);
}

TEST (PluginBlockSizes, HigherRatesSoundLikeTheirReference)
{
    for (double sr : { 48000.0, 96000.0, 192000.0 })
        expectEverySizeSoundsLikeTheReference (sr, { { 1 }, { 7 }, { 100 }, { 441 }, { 513 }, { 4096 }, changingSizes });
}

TEST (PluginBlockSizes, BlocksShorterThanPreparedAreRenderedInFull)
{
    // VST 3 hosts never exceed the size they prepared with (the library's VST 3 layer relies on
    // it); blocks longer than prepared reach the block adapter only from other callers, and its
    // own tests cover them.
    auto host = loadBundle (44100.0);
    ASSERT_NE (host, nullptr);

    const auto demo = demoEvents (44100.0);
    const auto reference = renderDemo (*host, demo, { 512 });

    for (const auto& [prepared, played] : std::vector<std::pair<int, std::vector<int>>> {
             { 4096, { 5 } }, { 4096, { 1000, 3, 13 } }, { 441, { 100 } }, { 100, { 1, 99 } } })
    {
        host->prepare (44100.0, prepared);
        const auto audio = host->render (demo.events, demo.numSamples, played);
        host->settle (0.5);
        EXPECT_EQ (differenceFrom (reference, audio), "") << "prepared " << prepared << ", played "
                                                          << ::testing::PrintToString (played);
    }
}

TEST (PluginBlockSizes, TheTailIsTheLongestRelease)
{
    auto host = loadBundle (44100.0);
    ASSERT_NE (host, nullptr);

    // The product's synth layers release over 200 and 300 ms, the string pad over 900 ms and the
    // piano over 960 ms.
    EXPECT_NEAR (host->getInstance().getTailLengthSeconds(), 0.96, 1.0 / 44100.0);
}
