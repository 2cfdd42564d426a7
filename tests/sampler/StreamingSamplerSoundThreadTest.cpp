/*
 * Builds one monolith from three recordings and makes a sound for each on the same layout object.
 * A second thread reads two of them and compares each frame with its recording, while the test's
 * thread edits the third. The reader only counts, and the counts are judged after it is joined.
 */
#include "sampler/StreamingSamplerSound.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace streamingSamplerSoundThreadTest
{
using ovra::StreamingSamplerSound;
using ovra::ZorvMonolithInfo;

// The sounds of one monolith file share its decoder. One thread streams two samples (as the
// sample-loading thread does) while this thread keeps changing the preload, loop and range of a
// third: every streamed frame must be its own sample's.
TEST (StreamingSamplerSoundThreads, ChangesOnOneSampleNeverDisturbStreamsOfOthers)
{
    const auto& recordings = samplerFixtures::recordings (2, 40000);
    ASSERT_EQ (recordings.size(), 3u) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

    ovra::test::ScopedTempDir tmp;
    const auto set = ovra::fixtures::writeMonolithSet (recordings, tmp.dir, "Fixture/Threads", ovra::fixtures::MonolithLayout::onePart);
    ZorvMonolithInfo::Ptr info (new ZorvMonolithInfo (set.files));
    info->readSampleLayout (set.sampleMap);

    StreamingSamplerSound::Ptr streamed[2] = { new StreamingSamplerSound (info, 0, 1), new StreamingSamplerSound (info, 0, 2) };
    for (auto& s : streamed)
    {
        s->setPreloadSize (4096);
        s->increaseVoiceCount();
    }

    StreamingSamplerSound::Ptr edited (new StreamingSamplerSound (info, 0, 0));
    edited->setPreloadSize (4096);

    std::atomic<bool> stop { false };
    std::atomic<int> wrongFrames { 0 }, reads { 0 };

    std::thread loader ([&]
    {
        zorv::CodecSampleBuffer dest (false, 2, 3000);
        // At least 40 rounds run even if every edit is done before this thread gets going, so the
        // read count can't be zero.
        for (int round = 0; ! stop.load() || round < 40; ++round)
        {
            const int which = round % 2;
            const auto& r = recordings[(size_t) which + 1];
            // Starts past the 4096 preloaded frames; the highest start is length - 3905, so 3000
            // frames still end inside the recording.
            const int readIndex = 4096 + (round * 977) % (r.audio.getNumSamples() - 8000);
            streamed[which]->fillSampleBuffer (dest, 3000, readIndex);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 3000; ++i)
                    if (samplerFixtures::frameValue (dest, c, i) != r.value (c, readIndex + i))
                        ++wrongFrames;
            ++reads;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        // The cycle lengths 5, 7, 3, 4 and 2 repeat together only after 420 rounds, so all 60
        // combinations differ. The loop end falls inside the preload in some (i = 24: 12000 of
        // 16096) and beyond it in others.
        edited->setPreloadSize (4096 + (i % 5) * 3000);
        edited->setLoopStart (5000 + (i % 7) * 100);
        edited->setLoopEnd (12000 + (i % 3) * 5000);
        edited->setLoopCrossfade ((i % 4) * 200);
        edited->setLoopEnabled (i % 2 == 0);
        edited->setSampleStart ((i % 3) * 500);
    }

    stop = true;
    // No ASSERT may return before this join: destroying a joinable std::thread terminates the
    // program.
    loader.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (wrongFrames.load(), 0);

    // The edited sound ends with its own data too.
    edited->setLoopEnabled (false);
    // The last edit left the start at 1000; at 0, preload frame i is compared with recording frame
    // i.
    edited->setSampleStart (0);
    edited->setPreloadSize (6000, true);
    for (int i = 0; i < 6000; ++i)
        ASSERT_EQ (samplerFixtures::frameValue (edited->getPreloadBuffer(), 1, i), recordings[0].value (1, i)) << i;
}
} // namespace streamingSamplerSoundThreadTest
