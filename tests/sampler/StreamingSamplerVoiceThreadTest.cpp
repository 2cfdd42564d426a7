#include "sampler/StreamingSamplerVoice.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace streamingSamplerVoiceThreadTest
{
using ovra::SampleThreadPool;
using ovra::StreamingSamplerSound;
using ovra::StreamingSamplerVoice;
using ovra::ZorvMonolithInfo;

/** A render thread's voices: each with its own kind of buffers and temporary buffer. */
struct RenderVoice
{
    RenderVoice (SampleThreadPool& pool, bool floatBuffers, double rate, int blockSize)
        : voice (&pool), temp (floatBuffers, 2, 8 * blockSize + 64)
    {
        voice.setStreamingBufferDataType (floatBuffers);
        voice.prepareToPlay (rate, blockSize);
        voice.setTempVoiceBuffer (&temp);
    }

    StreamingSamplerVoice voice;
    zorv::CodecSampleBuffer temp;
};

// Voices start and stop on a render thread while the loading thread streams for them and another
// thread rebuilds the preload of other sounds of the same monolith file and of another WAV file.
// The sanitizer builds check the hand-over; the render thread allocates nothing once its first
// notes have played, and every file a voice streamed is closed again at the end.
TEST (StreamingSamplerVoiceThreads, VoicesStartAndStopWhileTheLoadingThreadStreams)
{
    const auto& recordings = samplerFixtures::recordings (2, 40000);
    ASSERT_EQ (recordings.size(), 3u) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

    ovra::test::ScopedTempDir tmp;
    const auto set = ovra::fixtures::writeMonolithSet (recordings, tmp.dir, "Fixture/VoiceThreads", ovra::fixtures::MonolithLayout::onePart);
    ZorvMonolithInfo::Ptr info (new ZorvMonolithInfo (set.files));
    info->readSampleLayout (set.sampleMap);

    ovra::StreamingSamplerSoundPool filePool;
    std::vector<juce::File> wavs;
    for (size_t i = 0; i < recordings.size(); ++i)
        wavs.push_back (ovra::fixtures::writeWavFile (recordings[i], tmp.dir.getChildFile ("r" + juce::String ((int) i) + ".wav")));

    // Played: two monolith samples and two WAV files (one of them looping).
    std::vector<StreamingSamplerSound::Ptr> monolithSounds { new StreamingSamplerSound (info, 0, 0), new StreamingSamplerSound (info, 0, 1) };
    std::vector<StreamingSamplerSound::Ptr> wavSounds { new StreamingSamplerSound (wavs[0].getFullPathName(), &filePool),
                                                        new StreamingSamplerSound (wavs[1].getFullPathName(), &filePool) };
    for (auto& s : wavSounds)
        s->checkFileReference();

    wavSounds[1]->setLoopStart (6000);
    wavSounds[1]->setLoopEnd (30000);
    wavSounds[1]->setLoopEnabled (true);

    for (auto* list : { &monolithSounds, &wavSounds })
        for (auto& s : *list)
            s->setPreloadSize (3000);

    // Preloaded meanwhile, never played.
    StreamingSamplerSound::Ptr otherMonolith (new StreamingSamplerSound (info, 0, 2));
    StreamingSamplerSound::Ptr otherWav (new StreamingSamplerSound (wavs[2].getFullPathName(), &filePool));
    otherWav->checkFileReference();

    const double rate = recordings[0].sampleRate;
    constexpr int blockSize = 256;

    SampleThreadPool pool;
    std::vector<std::unique_ptr<RenderVoice>> voices;
    for (int i = 0; i < 6; ++i)
        voices.push_back (std::make_unique<RenderVoice> (pool, i % 2 == 1, rate, blockSize));

    std::atomic<bool> stopPreloading { false };
    std::thread preloader ([&]
    {
        for (int i = 0; ! stopPreloading.load(); ++i)
        {
            otherMonolith->setPreloadSize (3000 + (i % 7) * 1500);
            otherWav->setPreloadSize (3000 + (i % 5) * 2000);
            juce::Thread::yield();
        }
    });

    std::atomic<int> allocations { -1 };
    std::atomic<int> notesStarted { 0 };

    std::thread renderer ([&]
    {
        juce::AudioBuffer<float> out (2, blockSize);
        const double ratios[] = { 1.0, 1.31, 0.77, 2.0, 7.5 };
        juce::Random random (4711);

        auto renderRound = [&] (int numBlocks)
        {
            for (int b = 0; b < numBlocks; ++b)
            {
                for (size_t v = 0; v < voices.size(); ++v)
                {
                    auto& voice = voices[v]->voice;

                    if (! voice.isVoiceActive() && random.nextInt (4) == 0)
                    {
                        // Odd voices have float buffers and play the WAV sounds.
                        auto& list = v % 2 == 1 ? wavSounds : monolithSounds;
                        auto* s = list[(size_t) random.nextInt ((int) list.size())].get();
                        voice.setSampleStartModValue (0);
                        voice.setPitchFactor (60, 60, s, ratios[random.nextInt (5)]);
                        voice.startNote (60, 1.0f, s, -1);
                        ++notesStarted;
                    }
                    else if (voice.isVoiceActive() && random.nextInt (40) == 0)
                    {
                        voice.stopNote (0.0f, false);
                    }

                    if (voice.isVoiceActive())
                    {
                        out.clear();
                        voice.setPitchData (nullptr);
                        voice.setBlockAdvance (blockSize * voice.getUptimeDelta());
                        voice.renderNextBlock (out, 0, blockSize);
                    }
                }

                // About three blocks' worth of real time at a time: the loading thread keeps up
                // mostly, and now and then data is late.
                std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (2000)));
            }
        };

        renderRound (200); // every voice has started notes on every sound once

        {
            const ovra::test::ScopedAllocationCount count;
            renderRound (1500);
            allocations = ovra::test::allocationCount.load();
        }

        for (auto& v : voices)
            v->voice.stopNote (0.0f, false);
    });

    renderer.join();
    stopPreloading = true;
    preloader.join();

    EXPECT_EQ (allocations.load(), 0) << "the render path allocates nothing";
    EXPECT_GT (notesStarted.load(), 50);

    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    auto idle = [&]
    {
        for (auto& v : voices)
        {
            auto& l = v->voice.getLoader();
            if (l.isQueued() || l.getUnmapper().isQueued() || l.getUnmapper().getNumPending() > 0)
                return false;
        }
        return true;
    };
    while (! idle() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (2);
    ASSERT_TRUE (idle());

    for (auto* list : { &monolithSounds, &wavSounds })
        for (auto& s : *list)
            EXPECT_EQ (s->getFileReader().getVoiceCount(), 0) << s->getFileName();

    for (auto& s : wavSounds)
        EXPECT_FALSE (s->getFileReader().areFileHandlesOpen()) << s->getFileName();

    // Only the never-played WAV sound keeps its file open (its preload opened it).
    EXPECT_EQ (filePool.getNumOpenFileHandles(), otherWav->getFileReader().areFileHandlesOpen() ? 1 : 0);
}
} // namespace streamingSamplerVoiceThreadTest
