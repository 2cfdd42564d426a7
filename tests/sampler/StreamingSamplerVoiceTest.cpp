#include "sampler/StreamingSamplerVoice.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace streamingSamplerVoiceTest
{
using ovra::SampleLoader;
using ovra::SampleThreadPool;
using ovra::StreamingSamplerSound;
using ovra::StreamingSamplerVoice;
using ovra::ZorvMonolithInfo;
using ovra::fixtures::MonolithLayout;
using ovra::fixtures::Recording;

constexpr float k16 = 1.0f / 32767.0f;

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

enum class Kind
{
    monolith, ///< 16-bit preload and streaming buffers
    wav,      ///< float
    quietMonolith ///< 16-bit with normalised chunks
};

/** A real recording as a monolith sample or a WAV file, with the values a voice should play:
    the recording's 16-bit values times 1/32767 for a monolith, the reader's floats otherwise. */
class Source
{
public:
    Source (Kind k, int numChannels, int minLength = 40000) : kind (k)
    {
        const auto& all = samplerFixtures::recordings (numChannels, minLength);
        if (all.size() < 2)
            return;

        recording = all[1];

        if (kind == Kind::quietMonolith)
        {
            // Quiet enough that the writer scales most chunks up.
            recording.audio.applyGain (1.0f / 64.0f);
            for (int c = 0; c < recording.audio.getNumChannels(); ++c)
                for (int i = 0; i < recording.audio.getNumSamples(); ++i)
                    recording.audio.setSample (c, i, (float) recording.value (c, i) / 32767.0f);
        }

        if (kind == Kind::wav)
        {
            file = ovra::fixtures::writeWavFile (recording, tmp.dir.getChildFile ("voice.wav"));
        }
        else
        {
            set = ovra::fixtures::writeMonolithSet ({ recording }, tmp.dir, "Fixture/Voice", MonolithLayout::onePart,
                                                    kind == Kind::quietMonolith);
            info = new ZorvMonolithInfo (set.files);
            info->readSampleLayout (set.sampleMap);
        }

        auto reader = makeSound()->createAudioReader();
        expected.setSize (recording.audio.getNumChannels(), length());
        if (kind == Kind::monolith)
            for (int c = 0; c < expected.getNumChannels(); ++c)
                for (int i = 0; i < length(); ++i)
                    expected.setSample (c, i, (float) recording.value (c, i) * k16);
        else if (reader != nullptr)
            reader->read (&expected, 0, length(), 0, true, true);

        ok = reader != nullptr;
    }

    StreamingSamplerSound::Ptr makeSound()
    {
        StreamingSamplerSound::Ptr s (kind == Kind::wav ? new StreamingSamplerSound (file.getFullPathName(), &soundPool)
                                                         : new StreamingSamplerSound (info, 0, 0));
        s->checkFileReference();
        return s;
    }

    bool floatBuffers() const { return kind == Kind::wav; }
    int length() const { return recording.audio.getNumSamples(); }
    float value (int c, int i) const { return i < length() ? expected.getSample (c % expected.getNumChannels(), i) : 0.0f; }

    Kind kind;
    bool ok = false;
    ovra::test::ScopedTempDir tmp;
    Recording recording;
    juce::AudioBuffer<float> expected;
    ovra::fixtures::MonolithSet set;
    ZorvMonolithInfo::Ptr info;
    juce::File file;
    ovra::StreamingSamplerSoundPool soundPool;
};

/** A streaming voice with its temporary buffer, rendering blocks at a constant ratio. */
struct Player
{
    Player (SampleThreadPool* pool, bool floatBuffers, double rate, int blockSize = 512)
        : voice (pool), temp (floatBuffers, 2, 8 * blockSize + 64), block (2, blockSize)
    {
        voice.setStreamingBufferDataType (floatBuffers);
        voice.prepareToPlay (rate, blockSize);
        voice.setTempVoiceBuffer (&temp);
    }

    void start (StreamingSamplerSound* sound, double ratio = 1.0, bool nonRealtime = false)
    {
        voice.setNonRealtime (nonRealtime);
        voice.setPitchFactor (60, 60, sound, ratio);
        voice.startNote (60, 1.0f, sound, -1);
    }

    /** One block into `block` (cleared first); whether the voice is still active. */
    bool render()
    {
        block.clear();
        voice.setPitchData (nullptr);
        voice.setBlockAdvance (block.getNumSamples() * voice.getUptimeDelta());
        voice.renderNextBlock (block, 0, block.getNumSamples());
        return voice.isVoiceActive();
    }

    StreamingSamplerVoice voice;
    zorv::CodecSampleBuffer temp;
    juce::AudioBuffer<float> block;
};

/** Waits until the loader has served its request, as a render callback with time to spare
    would find it. */
void letLoaderCatchUp (Player& p)
{
    ASSERT_TRUE (waitFor ([&] { return ! p.voice.getLoader().isRequestPending(); }));
}

/** Both jobs of a loader have finished their queued work. */
bool loaderIsIdle (const SampleLoader& l)
{
    auto& loader = const_cast<SampleLoader&> (l);
    return ! loader.isQueued() && ! loader.getUnmapper().isQueued() && loader.getUnmapper().getNumPending() == 0;
}

/** Holds the loading thread inside a job until released. */
struct GateJob : public SampleThreadPool::Job
{
    GateJob() : Job ("Gate") {}
    ~GateJob() override { detachJob(); }
    JobStatus runJob() override
    {
        entered = true;
        while (! released.load())
            juce::Thread::sleep (1);
        return jobHasFinished;
    }
    std::atomic<bool> entered { false }, released { false };
};

//==============================================================================
struct ExactCase
{
    Kind kind;
    bool threaded;
};

class VoiceExactness : public ::testing::TestWithParam<ExactCase>
{
};

// At ratio 1.0 the voice plays the source unchanged across the preload end and every swap of the
// streaming buffers, and stops on the block in which it reaches the end of the sample.
TEST_P (VoiceExactness, RatioOnePlaysTheSourceAcrossEverySwap)
{
    const auto param = GetParam();
    Source src (param.kind, 2);
    ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

    SampleThreadPool pool;
    auto sound = src.makeSound();
    sound->setPreloadSize (5000); // the swaps fall inside blocks
    ASSERT_FALSE (sound->isEntireSampleLoaded());

    Player player (&pool, src.floatBuffers(), sound->getSampleRate());
    player.start (sound.get(), 1.0, ! param.threaded);
    ASSERT_TRUE (player.voice.isVoiceActive());

    const int n = player.block.getNumSamples();
    const int expectedBlocks = (src.length() + n - 1) / n;
    int blocks = 0, wrong = 0, firstWrong = -1;

    for (bool active = true; active && blocks < expectedBlocks + 2; ++blocks)
    {
        if (param.threaded)
            letLoaderCatchUp (player);

        active = player.render();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const int frame = blocks * n + i;
                if (frame < src.length() && player.block.getSample (c, i) != src.value (c, frame))
                {
                    if (firstWrong < 0)
                        firstWrong = frame;
                    ++wrong;
                }
            }
    }

    EXPECT_EQ (wrong, 0) << "first wrong frame " << firstWrong;
    EXPECT_EQ (blocks, expectedBlocks) << "a non-looping sample stops on the block that reaches its end";
    EXPECT_EQ (player.voice.getLoader().getNumLateRequests(), 0);
    EXPECT_EQ (player.voice.getLoader().getNumSilencedBlockParts(), 0);
}

INSTANTIATE_TEST_SUITE_P (Sources, VoiceExactness,
                          ::testing::Values (ExactCase { Kind::monolith, false }, ExactCase { Kind::monolith, true },
                                             ExactCase { Kind::wav, false }, ExactCase { Kind::wav, true }),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.kind == Kind::wav ? "Wav" : "Monolith").toStdString()
                                     + (info.param.threaded ? "Threaded" : "Inline");
                          });

// What a voice says its next block reads is where that block's first source frame lies, in both
// channels, across the preload's end and every swap; none once the voice has stopped. (The render
// loop asks the caches for these lines while another voice renders: a wrong address costs only
// time, so nothing else would notice.)
TEST (StreamingSamplerVoice, NextBlockDataIsWhereTheNextBlockStartsReading)
{
    for (auto kind : { Kind::monolith, Kind::wav })
    {
        Source src (kind, 2);
        ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

        auto sound = src.makeSound();
        sound->setPreloadSize (5000);
        Player player (nullptr, src.floatBuffers(), sound->getSampleRate(), 64);
        player.start (sound.get(), 1.0, true);

        const int n = player.block.getNumSamples();
        int blocks = 0, hinted = 0, wrong = 0, firstWrong = -1;

        auto valueAt = [&] (const void* data) -> float
        {
            if (src.floatBuffers())
                return *static_cast<const float*> (data);

            return (float) *static_cast<const int16_t*> (data) * k16;
        };

        for (bool active = true; active; ++blocks)
        {
            active = player.render();
            const void* left = nullptr;
            const void* right = nullptr;
            const int lines = player.voice.getNextBlockData (n, left, right);

            if (! active)
            {
                EXPECT_EQ (lines, 0) << "a stopped voice reads nothing";
                break;
            }

            const int frame = (blocks + 1) * n;

            if (lines < 2 || left == nullptr || right == nullptr || frame >= src.length())
                continue;

            ++hinted;

            if (valueAt (left) != src.value (0, frame) || valueAt (right) != src.value (1, frame))
            {
                if (firstWrong < 0)
                    firstWrong = blocks;
                ++wrong;
            }
        }

        EXPECT_EQ (wrong, 0) << (int) kind << ": first at block " << firstWrong;
        EXPECT_GE (hinted, blocks - 2) << (int) kind << ": every block but the last has its data";
    }
}

// A streamed note is the note of the same sample held in memory, to the bit: at ratios whose
// blocks cross each swap point (the preload's end too) inside the buffer they read, at one that
// needs the join beyond it, looped or not, from the sample's start or from a modulated start,
// read inline or by the loading thread, from float, 16-bit and normalised 16-bit buffers.
TEST (StreamingSamplerVoice, StreamedNotesRenderAsTheSampleHeldInMemoryBitForBit)
{
    SampleThreadPool pool;

    for (auto kind : { Kind::monolith, Kind::wav, Kind::quietMonolith })
    {
        Source src (kind, 2);
        ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

        struct Play
        {
            bool looped;
            int startOffset;
        };

        for (const auto play : { Play { false, 0 }, Play { true, 0 }, Play { false, 4321 } })
            for (double ratio : { 0.61, 1.37, 2.0, 2.9 })
                for (bool threaded : { false, true })
                {
                    const bool looped = play.looped;
                    const int startOffset = play.startOffset;

                    // A looped sample held in memory keeps its crossfaded cycles as plain 16-bit
                    // values, so a normalised one is rounded there and only there.
                    if (looped && kind == Kind::quietMonolith)
                        continue;

                    const auto name = juce::String ((int) kind) + (looped ? " looped" : "") + " at " + juce::String (ratio)
                                      + " from " + juce::String (startOffset) + (threaded ? ", loading thread" : ", inline");
                    auto streamed = src.makeSound();
                    auto held = src.makeSound();

                    for (auto* s : { streamed.get(), held.get() })
                    {
                        s->setSampleStartModulation (startOffset);

                        if (looped)
                        {
                            s->setLoopStart (6000);
                            s->setLoopEnd (15000); // longer than a loop kept whole in memory
                            s->setLoopCrossfade (500);
                            s->setLoopEnabled (true);
                        }
                    }

                    streamed->setPreloadSize (5000);
                    held->loadEntireSample();
                    ASSERT_FALSE (streamed->isEntireSampleLoaded());

                    Player fromDisk (&pool, src.floatBuffers(), streamed->getSampleRate());
                    Player fromMemory (nullptr, src.floatBuffers(), held->getSampleRate());
                    fromDisk.voice.setSampleStartModValue (startOffset);
                    fromMemory.voice.setSampleStartModValue (startOffset);
                    fromDisk.start (streamed.get(), ratio, ! threaded);
                    fromMemory.start (held.get(), ratio);

                    int blocks = 0, wrong = 0, firstWrong = -1;
                    bool bothActive = true;

                    for (; bothActive && blocks < 80; ++blocks)
                    {
                        if (threaded)
                            letLoaderCatchUp (fromDisk);

                        const bool a = fromDisk.render();
                        const bool b = fromMemory.render();
                        ASSERT_EQ (a, b) << name << ": one voice stopped alone at block " << blocks;
                        bothActive = a;

                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < fromDisk.block.getNumSamples(); ++i)
                                if (fromDisk.block.getSample (c, i) != fromMemory.block.getSample (c, i))
                                {
                                    if (firstWrong < 0)
                                        firstWrong = blocks;
                                    ++wrong;
                                }
                    }

                    EXPECT_EQ (wrong, 0) << name << ": first at block " << firstWrong;
                    EXPECT_GT (blocks, 8) << name;
                    EXPECT_EQ (fromDisk.voice.getLoader().getNumLateRequests(), 0) << name;
                    EXPECT_EQ (fromDisk.voice.getLoader().getNumSilencedBlockParts(), 0) << name;
                }
    }
}

// A fractional ratio interpolates between neighbours across the joins: every output sample is the
// linear interpolation of the two source samples around its position.
TEST (StreamingSamplerVoice, FractionalRatioInterpolatesAcrossBufferJoins)
{
    for (auto kind : { Kind::monolith, Kind::wav, Kind::quietMonolith })
    {
        SCOPED_TRACE ((int) kind);
        Source src (kind, 2);
        ASSERT_TRUE (src.ok);

        SampleThreadPool pool;
        auto sound = src.makeSound();
        sound->setPreloadSize (3000);

        if (kind == Kind::quietMonolith)
        {
            ASSERT_GT (sound->getPreloadBuffer().getNormalisationMap().getNumEntries(), 0) << "the fixture has normalised chunks";
        }

        Player player (&pool, src.floatBuffers(), sound->getSampleRate());
        player.start (sound.get(), 1.37);
        const double delta = player.voice.getUptimeDelta();
        const double tolerance = kind == Kind::quietMonolith ? 1e-6 : 2e-7;

        double uptime = 0.0;
        double worst = 0.0;

        for (int b = 0; b < 60 && player.voice.isVoiceActive(); ++b)
        {
            letLoaderCatchUp (player);
            const auto base = (int) uptime;
            double p = std::fmod (uptime, 1.0);
            player.render();

            for (int i = 0; i < player.block.getNumSamples() && base + (int) p + 1 < src.length(); ++i)
            {
                const int idx = (int) p;
                const auto f = (float) (p - idx);
                for (int c = 0; c < 2; ++c)
                {
                    const float model = (1.0f - f) * src.value (c, base + idx) + f * src.value (c, base + idx + 1);
                    worst = juce::jmax (worst, (double) std::abs (player.block.getSample (c, i) - model));
                }
                p += delta;
            }

            uptime += player.block.getNumSamples() * player.voice.getUptimeDelta();
        }

        EXPECT_LT (worst, tolerance);
        EXPECT_EQ (player.voice.getLoader().getNumLateRequests(), 0);
    }
}

// Per-sample pitch values (indexed from the block's start sample) move the position sample by
// sample across the buffer joins; samples before the start sample stay as they were, and so do
// the ones after the position runs out of source samples.
TEST (StreamingSamplerVoice, PerSamplePitchFollowsTheValuesAndStopsAtTheEndOfTheData)
{
    Source src (Kind::monolith, 2);
    ASSERT_TRUE (src.ok);
    constexpr float untouched = 0.25f;
    constexpr int startSample = 64, n = 512 - startSample;

    SampleThreadPool pool;
    auto sound = src.makeSound();
    sound->setPreloadSize (3000);
    Player player (&pool, false, sound->getSampleRate());
    player.start (sound.get());

    std::vector<float> pitch (512);
    double uptime = 0.0, worst = 0.0;
    int wrongUntouched = 0;

    for (int b = 0; b < 40; ++b)
    {
        double advance = 0.0;
        for (int i = 0; i < 512; ++i)
        {
            pitch[(size_t) i] = 1.5f + std::sin ((float) (b * 512 + i) * 0.01f);
            if (i >= startSample)
                advance += pitch[(size_t) i];
        }

        letLoaderCatchUp (player);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (player.block.getWritePointer (c), untouched, 512);

        player.voice.setPitchData (pitch.data());
        player.voice.setBlockAdvance (advance);
        player.voice.renderNextBlock (player.block, startSample, n);
        ASSERT_TRUE (player.voice.isVoiceActive());

        const int base = (int) uptime;
        double p = std::fmod (uptime, 1.0);
        for (int i = 0; i < n; ++i)
        {
            const int idx = (int) p;
            const auto f = (float) (p - idx);
            const float model = (1.0f - f) * src.value (0, base + idx) + f * src.value (0, base + idx + 1);
            worst = juce::jmax (worst, (double) std::abs (player.block.getSample (0, startSample + i) - model));
            p += pitch[(size_t) (startSample + i)];
        }

        for (int i = 0; i < startSample; ++i)
            if (player.block.getSample (1, i) != untouched)
                ++wrongUntouched;

        uptime += advance;
    }

    EXPECT_LT (worst, 2e-7);
    EXPECT_EQ (wrongUntouched, 0);

    // Entirely loaded, at ratio 12 from 3000 samples before the end: the block joined in the
    // temporary buffer (4160 samples) runs out after 347 output samples; the rest stays.
    auto whole = src.makeSound();
    whole->loadEntireSample();
    Player fast (&pool, false, whole->getSampleRate());
    fast.voice.setSampleStartModValue (src.length() - 3000);
    fast.start (whole.get());
    std::fill (pitch.begin(), pitch.end(), 12.0f);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (fast.block.getWritePointer (c), untouched, 512);
    fast.voice.setPitchData (pitch.data());
    fast.voice.setBlockAdvance (12.0 * 512);
    fast.voice.renderNextBlock (fast.block, 0, 512);

    for (int i = 0; i < 512; ++i)
    {
        const float wanted = i < 347 ? src.value (1, src.length() - 3000 + 12 * i) : untouched;
        ASSERT_EQ (fast.block.getSample (1, i), wanted) << i;
    }

    // A block advance below what the pitch values consume is the owner's estimate, not a bound:
    // the 16-bit values are converted a window at a time from it, and the windows go on until
    // the block is done, as far as the data reaches.
    Player under (&pool, false, whole->getSampleRate());
    under.start (whole.get());
    std::fill (pitch.begin(), pitch.end(), 3.0f);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (under.block.getWritePointer (c), untouched, 512);
    under.voice.setPitchData (pitch.data());
    under.voice.setBlockAdvance (512.0);
    under.voice.renderNextBlock (under.block, 0, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (under.block.getSample (c, i), src.value (c, 3 * i)) << c << " " << i;
}

// At a constant ratio the voice stops exactly where the joined block runs out, whichever of four
// consecutive outputs that falls on, and every sample before it is the interpolation of its two
// neighbours (float, 16-bit and normalised 16-bit blocks); the rest keeps its contents.
TEST (StreamingSamplerVoice, ConstantRatioStopsAtTheLastSampleWithBothNeighbours)
{
    constexpr float untouched = 0.25f;
    constexpr int tempLength = 8 * 512 + 64; // the player's temporary buffer
    SampleThreadPool pool;

    for (auto kind : { Kind::wav, Kind::monolith, Kind::quietMonolith })
    {
        Source src (kind, 2);
        ASSERT_TRUE (src.ok);
        const int first = src.length() - 3000;
        auto whole = src.makeSound();
        whole->loadEntireSample();

        for (double ratio : { 12.0, 11.93, 11.71, 11.37, 10.0 })
        {
            SCOPED_TRACE (juce::String ((int) kind) + " at " + juce::String (ratio));
            Player player (&pool, src.floatBuffers(), whole->getSampleRate());
            player.voice.setSampleStartModValue (first);
            player.start (whole.get(), ratio);
            ASSERT_EQ (player.voice.getUptimeDelta(), ratio);

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (player.block.getWritePointer (c), untouched, 512);
            player.voice.setPitchData (nullptr);
            player.voice.setBlockAdvance (512 * ratio);
            player.voice.renderNextBlock (player.block, 0, 512);

            int produced = 0;
            while (produced < 512 && (int) (produced * ratio) + 1 < tempLength)
                ++produced;

            // The owner clears only what the voice reports it did not write.
            EXPECT_EQ (player.voice.getNumSamplesRendered(), produced);

            double worst = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    const float got = player.block.getSample (c, i);
                    if (i >= produced)
                    {
                        ASSERT_EQ (got, untouched) << c << " " << i << " of " << produced;
                        continue;
                    }

                    const double p = i * ratio;
                    const int idx = (int) p;
                    const double f = p - idx;
                    const double exact = (1.0 - f) * src.value (c, first + idx) + f * src.value (c, first + idx + 1);
                    worst = juce::jmax (worst, std::abs (got - exact));
                }

            EXPECT_LT (worst, kind == Kind::quietMonolith ? 1e-6 : 2e-7);
        }
    }
}

// At a constant ratio every 16-bit output is the interpolation of its two neighbours as the
// scalar form computes it, to the bit: whichever vector width the processor runs, however far
// apart the neighbours of one vector lie (1.9: as far as one load covers them; 2.1: not), and
// in the outputs after the last full vector.
TEST (StreamingSamplerVoice, ConstantRatioSixteenBitOutputsAreTheScalarInterpolationToTheBit)
{
    SampleThreadPool pool;
    Source src (Kind::monolith, 2);
    ASSERT_TRUE (src.ok);
    const int first = 1000;
    auto whole = src.makeSound();
    whole->loadEntireSample();

    for (double ratio : { 1.37, 0.61, 1.9, 2.1, 2.9 })
        for (int numSamples : { 512, 509, 6 })
        {
            SCOPED_TRACE (juce::String (ratio) + ", " + juce::String (numSamples) + " samples");
            Player player (&pool, src.floatBuffers(), whole->getSampleRate());
            player.voice.setSampleStartModValue (first);
            player.start (whole.get(), ratio);
            ASSERT_EQ (player.voice.getUptimeDelta(), ratio);

            player.block.clear();
            player.voice.setPitchData (nullptr);
            player.voice.setBlockAdvance (numSamples * ratio);
            player.voice.renderNextBlock (player.block, 0, numSamples);
            ASSERT_EQ (player.voice.getNumSamplesRendered(), numSamples);

            int wrong = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < numSamples; ++i)
                {
                    const double p = (double) i * ratio;
                    const int idx = (int) p;
                    const auto f = (float) (p - (double) idx);
                    const float model = ((1.0f - f) * (float) src.recording.value (c, first + idx)
                                         + f * (float) src.recording.value (c, first + idx + 1))
                                        * k16;
                    wrong += player.block.getSample (c, i) != model ? 1 : 0;
                }

            EXPECT_EQ (wrong, 0);
        }
}

// A one-channel recording plays on both outputs (float and 16-bit blocks).
TEST (StreamingSamplerVoice, OneChannelBlocksFeedBothOutputs)
{
    for (auto kind : { Kind::monolith, Kind::wav })
    {
        SCOPED_TRACE ((int) kind);
        Source src (kind, 1, 20000);
        ASSERT_TRUE (src.ok);

        auto sound = src.makeSound();
        sound->setPreloadSize (4000);
        ASSERT_FALSE (sound->isStereo());

        Player player (nullptr, src.floatBuffers(), sound->getSampleRate()); // no pool: inline reads
        player.start (sound.get());

        int wrong = 0;
        for (int b = 0; b < 30 && player.render(); ++b)
            for (int i = 0; i < player.block.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    if (player.block.getSample (c, i) != src.value (0, b * player.block.getNumSamples() + i))
                        ++wrong;

        EXPECT_EQ (wrong, 0);
    }
}

// An entirely loaded normalised sample at ratio 12 needs more source samples per block than the
// scratch memory holds: they are converted window by window, and every output sample is still
// the source sample at its position.
TEST (StreamingSamplerVoice, NormalisedBlocksAtHighRatiosConvertWindowByWindow)
{
    Source src (Kind::quietMonolith, 2);
    ASSERT_TRUE (src.ok);

    auto sound = src.makeSound();
    sound->loadEntireSample();
    ASSERT_GT (sound->getPreloadBuffer().getNormalisationMap().getNumEntries(), 0);

    Player player (nullptr, false, sound->getSampleRate());
    player.start (sound.get(), 12.0);
    ASSERT_EQ (player.voice.getUptimeDelta(), 12.0);

    double worst = 0.0;
    for (int b = 0; b < 5; ++b)
    {
        ASSERT_TRUE (player.render());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < player.block.getNumSamples(); ++i)
                worst = juce::jmax (worst, (double) std::abs (player.block.getSample (c, i) - src.value (c, (b * 512 + i) * 12)));
    }

    EXPECT_LT (worst, 1e-6);
}

//==============================================================================
/** What a looping sound plays at frame i from its start at ratio 1: the file up to the loop end,
    then the loop again and again, each cycle (the first one too) ending in the crossfade from
    its end into what lies before its start. Double precision, from the file's own values; fade
    is the crossfade that plays (the one set, at most the loop's length). */
struct CrossfadedLoopModel
{
    const Source& src;
    int loopStart, loopEnd, fade;

    double operator() (int c, int i) const
    {
        const int length = loopEnd - loopStart;
        const int p = i < loopEnd ? i : loopStart + (i - loopStart) % length;
        const int inFade = p - (loopEnd - fade);

        if (fade <= 0 || inFade < 0)
            return src.value (c, p);

        const double in = fade > 1 ? (double) inFade / (fade - 1) : 1.0;
        return (double) src.value (c, loopStart - fade + inFade) * in + (double) src.value (c, p) * (1.0 - in);
    }
};

// Every read that wraps at the loop end plays the crossfade, whatever the loop's length and the
// preload: from unrolled cycles in the preload, from the small-loop cache and from streamed reads,
// at any block size. The loop is set before the preload size, as a sampler sound restores it.
TEST (StreamingSamplerVoice, LoopsPlayCrossfadedCyclesAtEveryLengthPreloadAndBlockSize)
{
    constexpr double lsb = 1.0 / 32767.0;
    constexpr int loopStart = 6000;

    for (auto kind : { Kind::monolith, Kind::wav })
    {
        SCOPED_TRACE (kind == Kind::wav ? "wav" : "monolith");
        Source src (kind, 2);
        ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";
        ASSERT_GE (src.length(), loopStart + 20000 + 500);

        SampleThreadPool pool;
        int unrolled = 0, cached = 0, streamed = 0;

        for (int loopLength : { 100, 1000, 6000, 9000, 20000 })
            for (int fade : { 0, 50, 500 })
                for (int preload : { 2048, 8192, 16384, -1 })
                    for (int blockSize : { 1, 64, 512 })
                    {
                        const auto name = "loop " + juce::String (loopLength) + ", crossfade " + juce::String (fade) + ", preload "
                                          + juce::String (preload) + ", block " + juce::String (blockSize);
                        auto sound = src.makeSound();
                        sound->setLoopStart (loopStart);
                        sound->setLoopEnd (loopStart + loopLength);
                        sound->setLoopCrossfade (fade);
                        sound->setLoopEnabled (true);
                        sound->setPreloadSize (preload);

                        const int loopEnd = loopStart + loopLength;
                        const bool inPreload = loopEnd <= sound->getPreloadBuffer().getNumSamples();
                        ASSERT_EQ (sound->isUsingSmallLoopBuffer(), ! inPreload && loopLength < StreamingSamplerSound::smallLoopLimit) << name;
                        (inPreload ? unrolled : sound->isUsingSmallLoopBuffer() ? cached : streamed) += 1;

                        const CrossfadedLoopModel model { src, loopStart, loopEnd, juce::jmin (fade, loopLength) };
                        Player player (&pool, src.floatBuffers(), sound->getSampleRate(), blockSize);
                        player.start (sound.get(), 1.0, true);

                        const int total = loopEnd + 2 * loopLength + 10000;
                        double worst = 0.0;
                        int worstFrame = -1;

                        for (int done = 0; done < total; done += blockSize)
                        {
                            ASSERT_TRUE (player.render()) << name;

                            for (int c = 0; c < 2; ++c)
                                for (int i = 0; i < blockSize; ++i)
                                {
                                    const double e = std::abs ((double) player.block.getSample (c, i) - model (c, done + i));
                                    if (e > worst)
                                    {
                                        worst = e;
                                        worstFrame = done + i;
                                    }
                                }
                        }

                        EXPECT_LE (worst, 2.0 * lsb) << name << ": " << worst / lsb << " LSB at frame " << worstFrame;
                        EXPECT_EQ (player.voice.getLoader().getNumLateRequests(), 0) << name;
                    }

        // The table reaches all three ways a cycle is read.
        EXPECT_GT (unrolled, 0);
        EXPECT_GT (cached, 0);
        EXPECT_GT (streamed, 0);
    }
}

// The position within a block is carried in double precision, so a pitch-shifted note is the
// same audio at every block size, read inline (offline) or from the loading thread stepped
// block by block, and equals an exact linear interpolation of the source.
TEST (StreamingSamplerVoice, PitchShiftedOutputDoesNotDependOnTheBlockSize)
{
    for (auto kind : { Kind::monolith, Kind::wav, Kind::quietMonolith })
    {
        SCOPED_TRACE ((int) kind);
        Source src (kind, 2);
        ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

        double peak = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < src.length(); ++i)
                peak = juce::jmax (peak, (double) std::abs (src.value (c, i)));
        ASSERT_GT (peak, 0.0);

        SampleThreadPool pool;

        for (int semitones : { -7, 5, 12 })
        {
            const double ratio = std::pow (2.0, semitones / 12.0);
            const int frames = (int) ((src.length() - 4) / ratio) - 4; // wholly inside the sample
            std::vector<float> first[2];

            for (bool paced : { false, true })
                for (int blockSize : { 1, 7, 64, 512, 4096 })
                {
                    const auto name = juce::String (semitones) + " semitones, block " + juce::String (blockSize)
                                      + (paced ? ", paced" : ", offline");
                    auto sound = src.makeSound();
                    sound->setPreloadSize (5000);
                    Player player (&pool, src.floatBuffers(), sound->getSampleRate(), blockSize);
                    player.start (sound.get(), ratio, ! paced);
                    ASSERT_EQ (player.voice.getUptimeDelta(), ratio) << name;

                    std::vector<float> out[2];
                    while ((int) out[0].size() < frames)
                    {
                        if (paced)
                            letLoaderCatchUp (player);
                        player.render();
                        for (int c = 0; c < 2; ++c)
                            out[c].insert (out[c].end(), player.block.getReadPointer (c), player.block.getReadPointer (c) + blockSize);
                    }

                    double fromModel = 0.0, fromFirst = 0.0;
                    for (int c = 0; c < 2; ++c)
                    {
                        if (first[c].empty())
                            first[c] = out[c];

                        for (int i = 0; i < frames; ++i)
                        {
                            const double p = i * ratio;
                            const int idx = (int) p;
                            const double f = p - idx;
                            const double exact = (1.0 - f) * src.value (c, idx) + f * src.value (c, idx + 1);
                            fromModel = juce::jmax (fromModel, std::abs (out[c][(size_t) i] - exact));
                            fromFirst = juce::jmax (fromFirst, (double) std::abs (out[c][(size_t) i] - first[c][(size_t) i]));
                        }
                    }

                    EXPECT_LT (fromFirst / peak, 1e-6) << name << " against block 1 offline";
                    // The quiet fixture's reference is the reader's floats, which round apart from
                    // the normalised 16-bit values by more than this at its low peak.
                    if (kind != Kind::quietMonolith)
                    {
                        EXPECT_LT (fromModel / peak, 1e-6) << name << " against the exact interpolation";
                    }
                    EXPECT_EQ (player.voice.getLoader().getNumLateRequests(), 0) << name;
                    EXPECT_EQ (player.voice.getLoader().getNumSilencedBlockParts(), 0) << name;
                }
        }
    }
}
//==============================================================================
TEST (SampleLoader, BufferSizesFollowTheBlockSize)
{
    struct Case
    {
        int blockSize, minimum, expected;
    };

    for (const auto& c : { Case { 512, 4096, 4096 }, Case { 1024, 4096, 8192 }, Case { 256, 10000, 10000 } })
    {
        StreamingSamplerVoice voice (nullptr);
        voice.setLoaderBufferSize (c.minimum);
        voice.prepareToPlay (44100.0, c.blockSize);
        EXPECT_EQ (voice.getLoader().getBufferSize(), c.expected) << c.blockSize;

        // Beyond its size each buffer holds the next one's first samples, as many as a block an
        // octave up reads past the swap point with both interpolation neighbours.
        EXPECT_GE (voice.getLoader().getOverlap(), 2 * c.blockSize + 2) << c.blockSize;
        EXPECT_EQ (voice.getLoader().getBufferB().getNumSamples(), c.expected + voice.getLoader().getOverlap());
    }
}

TEST (SampleLoader, FirstSwapLeavesThePreloadForBufferAAndAsksForBufferB)
{
    Source src (Kind::monolith, 2);
    ASSERT_TRUE (src.ok);

    SampleThreadPool pool;
    auto sound = src.makeSound();
    sound->setPreloadSize (5000);

    Player player (&pool, false, sound->getSampleRate());
    player.start (sound.get());
    auto& loader = player.voice.getLoader();

    EXPECT_EQ (loader.getReadBuffer(), &sound->getPreloadBuffer());
    EXPECT_EQ (loader.getWriteBuffer(), &loader.getBufferA());

    while (player.voice.getVoiceUptime() < sound->getPreloadBuffer().getNumSamples())
    {
        letLoaderCatchUp (player);
        ASSERT_TRUE (player.render());
    }

    EXPECT_EQ (loader.getReadBuffer(), &loader.getBufferA());
    EXPECT_EQ (loader.getWriteBuffer(), &loader.getBufferB());
    letLoaderCatchUp (player);
    EXPECT_TRUE (loader.hasIncreasedVoiceCount());
    EXPECT_EQ (sound->getFileReader().getVoiceCount(), 1);

    // bufferB now holds the samples after bufferA.
    const int start = sound->getPreloadBuffer().getNumSamples() + loader.getBufferSize();
    EXPECT_EQ (samplerFixtures::frameValue (loader.getBufferB(), 1, 0), src.recording.value (1, start));

    EXPECT_GT (loader.getDiskUsage(), 0.0f);
    EXPECT_EQ (loader.getDiskUsage(), 0.0f) << "reading the disk usage clears it until the next read";

    player.voice.stopNote (0.0f, false);
    ASSERT_TRUE (waitFor ([&] { return loaderIsIdle (loader); }));
    EXPECT_EQ (sound->getFileReader().getVoiceCount(), 0);
}

// An entirely loaded looping sound never asks the loading thread for data; its voice steps back
// one loop cycle each time it passes the end of the preload buffer.
TEST (SampleLoader, EntirelyLoadedLoopStepsBackOneCycle)
{
    Source src (Kind::wav, 2);
    ASSERT_TRUE (src.ok);

    SampleThreadPool pool;
    auto sound = src.makeSound();
    const int loopStart = 10000, loopEnd = 19000;
    sound->setLoopStart (loopStart);
    sound->setLoopEnd (loopEnd);
    sound->setLoopEnabled (true);
    sound->setSampleEnd (25000);
    sound->loadEntireSample();
    ASSERT_TRUE (sound->isEntireSampleLoaded());

    Player player (&pool, true, sound->getSampleRate());
    player.start (sound.get());
    const int n = player.block.getNumSamples();
    int wrong = 0;

    for (int b = 0; b < 200; ++b) // past the buffer end several times
    {
        ASSERT_TRUE (player.render()) << "a looping sound never stops by itself";
        EXPECT_FALSE (player.voice.getLoader().isQueued());

        for (int i = 0; i < n; ++i)
        {
            const int p = b * n + i;
            const int frame = p < loopEnd ? p : loopStart + (p - loopStart) % (loopEnd - loopStart);
            if (player.block.getSample (0, i) != src.value (0, frame))
                ++wrong;
        }
    }

    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (sound->getFileReader().getVoiceCount(), 0) << "an entirely loaded sound is not streamed";
}

TEST (StreamingSamplerVoice, RatioAboveEightIsCappedOnlyWhileStreaming)
{
    Source src (Kind::wav, 2);
    ASSERT_TRUE (src.ok);

    for (bool entire : { false, true })
    {
        auto sound = src.makeSound();
        if (entire)
            sound->loadEntireSample();
        else
            sound->setPreloadSize (4096);

        StreamingSamplerVoice voice (nullptr);
        zorv::CodecSampleBuffer temp (true, 2, 8 * 512 + 64);
        voice.setTempVoiceBuffer (&temp);
        voice.prepareToPlay (sound->getSampleRate(), 512);
        voice.setPitchFactor (60, 60, sound.get(), 12.0);
        EXPECT_EQ (voice.getUptimeDelta(), entire ? 12.0 : 8.0);
        voice.startNote (60, 1.0f, sound.get(), -1);
        EXPECT_EQ (voice.getUptimeDelta(), entire ? 12.0 : 8.0);
        voice.resetVoice();
    }
}

//==============================================================================
// With the loading thread held inside another job, the voice that reaches the end of its preload
// (or, held later, of its first streaming buffer, which holds the next one's first samples too)
// renders silence for the block that needs the missing buffer and ends; no render call waits.
TEST (SampleLoader, HeldLoadingThreadSilencesTheBlockAndEndsTheVoice)
{
    Source src (Kind::monolith, 2);
    ASSERT_TRUE (src.ok);

    for (bool heldInStreamingBuffer : { false, true })
    {
        SCOPED_TRACE (heldInStreamingBuffer ? "held after the first buffer was served" : "held from the start");
        SampleThreadPool pool;
        auto sound = src.makeSound();
        sound->setPreloadSize (5000);

        GateJob gate;
        Player player (&pool, false, sound->getSampleRate());

        if (! heldInStreamingBuffer)
        {
            pool.addJob (&gate);
            ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));
        }

        player.start (sound.get());

        if (heldInStreamingBuffer)
        {
            letLoaderCatchUp (player);
            pool.addJob (&gate);
            ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));
        }

        const int n = player.block.getNumSamples();
        const int missingFrom = 5000 + (heldInStreamingBuffer ? player.voice.getLoader().getBufferSize() : 0);
        int b = 0;
        bool active = true;

        for (; active && b < 40; ++b)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            active = player.render();
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0) << "render never waits for the loading thread";

            if (active)
            {
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (player.block.getSample (1, i), src.value (1, b * n + i));
            }
        }

        EXPECT_FALSE (active);
        EXPECT_EQ (b, missingFrom / n + 1) << "the voice ends on the block that crosses into the missing buffer";
        EXPECT_EQ (player.block.getMagnitude (0, n), 0.0f);
        EXPECT_EQ (player.voice.getLoader().getNumLateRequests(), 1);
        EXPECT_EQ (player.voice.getLoader().getNumSilencedBlockParts(), 1);
        EXPECT_EQ (player.voice.getLoadedSound(), nullptr);

        gate.released = true;
        ASSERT_TRUE (waitFor ([&] { return loaderIsIdle (player.voice.getLoader()); }));
        EXPECT_EQ (sound->getFileReader().getVoiceCount(), 0);
    }
}

// The file of a WAV sound closes once its last voice is done, and only then; a voice stopped
// before its first read leaves the count of the voice that streams alone.
TEST (SampleLoader, WavFilesCloseAfterTheLastVoice)
{
    Source src (Kind::wav, 2);
    ASSERT_TRUE (src.ok);

    SampleThreadPool pool;
    auto sound = src.makeSound();
    sound->setPreloadSize (4096);
    auto& reader = sound->getFileReader();
    ASSERT_EQ (src.soundPool.getNumOpenFileHandles(), 1);

    Player streaming (&pool, true, sound->getSampleRate()), early (&pool, true, sound->getSampleRate()),
        second (&pool, true, sound->getSampleRate());

    streaming.start (sound.get());
    letLoaderCatchUp (streaming);
    EXPECT_EQ (reader.getVoiceCount(), 1);

    // Stopped before its first read ran: hands the sound back without lowering the count.
    GateJob gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));
    early.start (sound.get());
    early.voice.stopNote (0.0f, false);
    gate.released = true;
    ASSERT_TRUE (waitFor ([&] { return loaderIsIdle (early.voice.getLoader()); }));
    EXPECT_EQ (reader.getVoiceCount(), 1);
    EXPECT_TRUE (reader.areFileHandlesOpen());

    second.start (sound.get());
    letLoaderCatchUp (second);
    EXPECT_EQ (reader.getVoiceCount(), 2);

    int wrong = 0;
    for (int b = 0; b < 30; ++b)
    {
        letLoaderCatchUp (streaming);
        streaming.render();
        for (int i = 0; i < streaming.block.getNumSamples(); ++i)
            if (streaming.block.getSample (0, i) != src.value (0, b * streaming.block.getNumSamples() + i))
                ++wrong;

        if (b == 10)
        {
            second.voice.stopNote (0.0f, false);
            ASSERT_TRUE (waitFor ([&] { return loaderIsIdle (second.voice.getLoader()); }));
            EXPECT_TRUE (reader.areFileHandlesOpen()) << "another voice still streams the file";
        }
    }

    EXPECT_EQ (wrong, 0);
    streaming.voice.stopNote (0.0f, false);
    ASSERT_TRUE (waitFor ([&] { return loaderIsIdle (streaming.voice.getLoader()); }));
    EXPECT_EQ (reader.getVoiceCount(), 0);
    EXPECT_FALSE (reader.areFileHandlesOpen());
    EXPECT_EQ (src.soundPool.getNumOpenFileHandles(), 0);
}
// Adding a block to a sum gives, to the bit, the sum plus the block renderNextBlock writes, times
// each channel's gain and then the volume, for every sample the voice produces, and leaves the
// rest of the sum as it was: from float, 16-bit and normalised 16-bit buffers, at a constant
// ratio and with per-sample pitch values, across the swaps and to the end of the sample.
TEST (StreamingSamplerVoice, AddedBlocksAreTheWrittenBlocksScaledAndSummed)
{
    struct Gains
    {
        float left, right, volume;
    };

    for (auto kind : { Kind::monolith, Kind::wav, Kind::quietMonolith })
        for (bool perSamplePitch : { false, true })
            for (auto gains : { Gains { 1.0f, 1.0f, 1.0f }, Gains { 0.7f, 1.3f, 0.8f } })
            {
                SCOPED_TRACE (juce::String ((int) kind) + (perSamplePitch ? " pitch values" : " constant") + " gains "
                              + juce::String (gains.left));
                Source src (kind, 2);
                ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

                SampleThreadPool pool;
                auto sound = src.makeSound();
                sound->setPreloadSize (3000);

                Player written (&pool, src.floatBuffers(), sound->getSampleRate(), 256);
                Player added (&pool, src.floatBuffers(), sound->getSampleRate(), 256);
                written.start (sound.get(), 1.37, true);
                added.start (sound.get(), 1.37, true);

                const int n = written.block.getNumSamples();
                std::vector<float> pitch ((size_t) n);
                juce::AudioBuffer<float> sum (2, n);
                int wrong = 0, blocks = 0;

                for (; written.voice.isVoiceActive() && blocks < 1000; ++blocks)
                {
                    double advance = 0.0;
                    for (int i = 0; i < n; ++i)
                        advance += (double) (pitch[(size_t) i] = 1.37f + 0.25f * (float) std::sin (0.05 * (blocks * n + i)));

                    for (auto* p : { &written, &added })
                    {
                        p->voice.setPitchData (perSamplePitch ? pitch.data() : nullptr);
                        p->voice.setBlockAdvance (perSamplePitch ? advance : n * p->voice.getUptimeDelta());
                    }

                    written.block.clear();
                    written.voice.renderNextBlock (written.block, 0, n);

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                            sum.setSample (c, i, 0.25f * (float) std::cos (0.01 * (blocks * n + i + c)));

                    juce::AudioBuffer<float> before (sum);
                    ASSERT_TRUE (added.voice.addNextBlock (sum.getWritePointer (0), sum.getWritePointer (1), gains.left, gains.right,
                                                           gains.volume, 0, n));
                    ASSERT_EQ (added.voice.getNumSamplesRendered(), written.voice.getNumSamplesRendered());

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                        {
                            float x = before.getSample (c, i);

                            if (i < written.voice.getNumSamplesRendered())
                                x += (written.block.getSample (c, i) * (c == 0 ? gains.left : gains.right)) * gains.volume;

                            wrong += sum.getSample (c, i) != x ? 1 : 0;
                        }
                }

                EXPECT_EQ (wrong, 0);
                EXPECT_FALSE (added.voice.isVoiceActive()) << "both voices end on the same block";
                EXPECT_GT (blocks, 20);
                EXPECT_LT (blocks, 1000);
            }
}

// While the loader's request waits for the loading thread, nothing is added and the voice does
// not move: a block that met the late data would have to play silent.
TEST (StreamingSamplerVoice, NothingIsAddedWhileARequestIsPending)
{
    Source src (Kind::monolith, 2);
    ASSERT_TRUE (src.ok) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

    SampleThreadPool pool;
    auto sound = src.makeSound();
    sound->setPreloadSize (3000);
    ASSERT_FALSE (sound->isEntireSampleLoaded());

    GateJob gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));

    Player player (&pool, false, sound->getSampleRate(), 256);
    player.start (sound.get());
    ASSERT_TRUE (player.voice.getLoader().isRequestPending());

    juce::AudioBuffer<float> sum (2, 256);
    sum.clear();
    player.voice.setBlockAdvance (256.0);
    EXPECT_FALSE (player.voice.addNextBlock (sum.getWritePointer (0), sum.getWritePointer (1), 1.0f, 1.0f, 1.0f, 0, 256));
    EXPECT_EQ (sum.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (player.voice.getVoiceUptime(), 0.0);

    gate.released = true;
    letLoaderCatchUp (player);
    EXPECT_TRUE (player.voice.addNextBlock (sum.getWritePointer (0), sum.getWritePointer (1), 1.0f, 1.0f, 1.0f, 0, 256));
    EXPECT_GT (sum.getMagnitude (0, 256), 0.0f);
}
} // namespace streamingSamplerVoiceTest
