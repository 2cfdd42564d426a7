// A bundle built from the plug-in sources with a product of one sampler, loaded the way a host
// loads it: its map of real recordings streams from monoliths in the sample folder the "LW" link
// of the application-data folder names.
#include "frontend/files/FrontendHandler.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace SamplerBundleTest
{
using ovra::fixtures::Recording;
using ovra::testhost::PluginHost;

constexpr int blockSize = 512;

const std::vector<Recording>& monoRecordings()
{
    // An audio buffer made before the cached recordings starts JUCE's leak count of audio buffers
    // first, so that the count outlives the cache and does not report the cache at exit.
    { juce::AudioBuffer<float> first; }
    return samplerFixtures::recordings (1, 20000);
}

/** The map embedded in the test product's sampler, read from the product folder. */
juce::ValueTree productMap()
{
    const auto file = ovra::test::sourceDir().getChildFile ("tests/frontend/SamplerProduct/Orvenilde3.xml");
    const auto xml = juce::XmlDocument::parse (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName ("ChildProcessors")
                                .getChildWithProperty ("Type", "StreamingSampler").getChildWithName ("samplemap")
                          : juce::ValueTree();
}

/** The first frame where out differs from the recording's 16-bit values × (1/32767), or -1. */
int firstMismatch (const juce::AudioBuffer<float>& out, int channel, const Recording& r)
{
    for (int i = 0; i < r.audio.getNumSamples(); ++i)
    {
        const float expected = (float) r.value (0, i) * (1.0f / 32767.0f);
        if (out.getSample (channel, i) != expected)
        {
            ADD_FAILURE() << "channel " << channel << ", frame " << i << ": " << out.getSample (channel, i) << " instead of " << expected;
            return i;
        }
    }

    return -1;
}

/** The first frame that is neither the recording's value nor silence, or -1. */
int firstWrongFrame (const juce::AudioBuffer<float>& out, int channel, const Recording& r)
{
    for (int i = 0; i < r.audio.getNumSamples(); ++i)
    {
        const float expected = (float) r.value (0, i) * (1.0f / 32767.0f);
        if (out.getSample (channel, i) != expected && out.getSample (channel, i) != 0.0f)
            return i;
    }

    return -1;
}

/** Renders a note-on at sample 0 and numSamples after it; paced sleeps one block length after
    each block, as a host running in real time. */
juce::AudioBuffer<float> playNote (PluginHost& host, int note, int numSamples, bool paced)
{
    juce::AudioBuffer<float> out (2, numSamples);
    const auto blockTime = std::chrono::microseconds ((juce::int64) (1.0e6 * blockSize / host.getSampleRate()));
    auto due = std::chrono::steady_clock::now();

    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        due += blockTime;
        juce::MidiBuffer midi;
        if (pos == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

        const int n = juce::jmin (blockSize, numSamples - pos);
        const auto block = host.render (midi, n);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);

        if (paced)
            std::this_thread::sleep_until (due);
    }

    return out;
}

/** The sampler loads its map on the loading thread after the plug-in has started: renders probe
    notes until the key sounds (at most a few seconds), then lets the probe end. */
bool waitForTheMap (PluginHost& host, int note)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const bool sounds = PluginHost::peak (playNote (host, note, blockSize, false)) > 0.0f;
        host.settle (0.05);
        if (sounds)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return false;
}

/** A new folder the "LW" link of home's application-data folder names. */
juce::File linkSampleFolder (const ovra::test::ScopedHome& home)
{
    const auto samples = home.temp.dir.getChildFile ("Linked Samples");
    if (! samples.createDirectory() || ! ovra::FrontendHandler::setSampleLocation (samples)
        || ! home.appData().getChildFile ("LW").existsAsFile())
        return {};
    return samples;
}

TEST (SamplerBundle, NotesAtTheirRootKeysPlayTheRecordingsBitExactlyOfflineAndInRealTime)
{
    const auto& recordings = monoRecordings();
    ASSERT_FALSE (recordings.empty());

    // A fresh application-data folder whose "LW" link names the folder of the monoliths.
    ovra::test::ScopedHome home;
    const auto samples = linkSampleFolder (home);
    ASSERT_TRUE (samples.isDirectory());

    const auto map = productMap();
    ASSERT_TRUE (map.isValid());
    const auto set = ovra::fixtures::writeMonolithSet (recordings, samples, map["ID"].toString(), ovra::fixtures::MonolithLayout::onePart);
    ASSERT_EQ (set.files.size(), 1);

    // The product's map must still record what the fixture writes (its keys are its own).
    ASSERT_EQ (map.getNumChildren(), set.sampleMap.getNumChildren());
    for (int i = 0; i < map.getNumChildren(); ++i)
        for (const char* id : { "FileName", "SampleEnd", "SampleRate", "MonolithOffset", "MonolithLength" })
            ASSERT_EQ (map.getChild (i)[id].toString(), set.sampleMap.getChild (i)[id].toString())
                << "sample " << i << ", " << id << ": copy the fixture's values into tests/frontend/SamplerProduct";

    for (int k = 0; k < map.getNumChildren(); ++k)
    {
        const auto& r = recordings[(size_t) k];
        const int note = map.getChild (k)["Root"];
        SCOPED_TRACE (r.name + " on key " + juce::String (note));

        // The preload ends at 2048, then buffers of 4096 swap several times.
        ASSERT_GT (r.audio.getNumSamples(), 2048 + 3 * 4096);

        // The host runs at the recording's rate: the pitch ratio at the root key is exactly 1.
        juce::String error;
        auto host = PluginHost::load (ovra::test::samplerTestBundle(), r.sampleRate, blockSize, error);
        ASSERT_NE (host, nullptr) << error;
        ASSERT_TRUE (waitForTheMap (*host, note));

        const int length = r.audio.getNumSamples() + 2 * blockSize;

        for (bool offline : { true, false })
        {
            SCOPED_TRACE (offline ? "offline" : "real time");
            host->getInstance().setNonRealtime (offline);
            host->settle (0.05);

            const auto out = playNote (*host, note, length, ! offline);

            if (offline)
            {
                // The loader reads inline: the whole recording, whatever the machine's load.
                EXPECT_EQ (firstMismatch (out, 0, r), -1);
                EXPECT_EQ (firstMismatch (out, 1, r), -1);

                // The voice ends with its sample.
                EXPECT_EQ (out.getMagnitude (r.audio.getNumSamples(), length - r.audio.getNumSamples()), 0.0f);
            }
            else
            {
                // In real time the plug-in's loading thread fills the buffers, and on a loaded
                // machine it may be late: then the late block plays silent and the voice stops.
                // It never plays a wrong sample: the blocks inside the preload (2048 frames; the
                // block that reaches its end needs the first streamed frame) exactly, then each
                // frame the recording's or silence. That every hand-over keeps up is checked in
                // sampler_tests with a loading thread the test steps.
                for (int ch = 0; ch < 2; ++ch)
                {
                    EXPECT_EQ (firstWrongFrame (out, ch, r), -1) << "channel " << ch;

                    for (int i = 0; i < 2048 - blockSize; ++i)
                        ASSERT_EQ (out.getSample (ch, i), (float) r.value (0, i) * (1.0f / 32767.0f)) << "channel " << ch << ", frame " << i;
                }

                EXPECT_EQ (out.getMagnitude (r.audio.getNumSamples(), length - r.audio.getNumSamples()), 0.0f);
            }
        }
    }
}
TEST (SamplerBundle, AMissingMonolithLeavesTheSamplerSilentAndThePluginRunning)
{
    // The linked folder is empty: the map restored at the plug-in's start finds no monolith. The
    // host gets a working instance (nothing thrown across the plug-in's boundary) that renders
    // silence, and its state still round-trips.
    ovra::test::ScopedHome home;
    ASSERT_TRUE (linkSampleFolder (home).isDirectory());

    juce::String error;
    auto host = PluginHost::load (ovra::test::samplerTestBundle(), 44100.0, blockSize, error);
    ASSERT_NE (host, nullptr) << error;

    for (int note : { 36, 48, 60, 96 })
        EXPECT_EQ (PluginHost::peak (playNote (*host, note, 8 * blockSize, false)), 0.0f) << note;

    const auto state = host->getState();
    host->setState (state);
    EXPECT_EQ (host->getState(), state);
}

TEST (SamplerBundle, AMonolithThatIsAFifoOrLiesInItsHeaderLeavesTheSamplerSilentAndThePluginRunning)
{
    // The monolith the map restored at the plug-in's start names is a FIFO (opened, it would
    // block the loader for ever) or bytes whose header claims 4 GB: the host gets a working,
    // silent instance, and nothing near the claim is allocated.
    const auto map = productMap();
    ASSERT_TRUE (map.isValid());
    const auto fileName = map["ID"].toString().replaceCharacter ('/', '_') + ".pfv1";

    for (const bool fifo : { true, false })
    {
        SCOPED_TRACE (fifo ? "FIFO" : "lying header");
        ovra::test::ScopedHome home;
        const auto samples = linkSampleFolder (home);
        ASSERT_TRUE (samples.isDirectory());
        const auto file = samples.getChildFile (fileName);

        if (fifo)
        {
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        }
        else
        {
            const auto liar = ovra::test::hostileAudio::wave (2, 44100, 0xfffffff0u, 4000);
            ASSERT_TRUE (file.replaceWithData (liar.getData(), liar.getSize()));
        }

        ovra::test::ScopedLargestAllocation largest;
        juce::String error;
        auto host = PluginHost::load (ovra::test::samplerTestBundle(), 44100.0, blockSize, error);
        ASSERT_NE (host, nullptr) << error;

        for (int note : { 36, 48, 60, 96 })
            EXPECT_EQ (PluginHost::peak (playNote (*host, note, 8 * blockSize, false)), 0.0f) << note;

        host->settle (0.2);
        EXPECT_LT (largest.get(), (size_t) 64 * 1024 * 1024);
    }
}
} // namespace SamplerBundleTest
