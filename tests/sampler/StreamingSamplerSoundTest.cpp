#include "pools/AudioFileCheck.h"
#include "sampler/StreamingSamplerSound.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace streamingSamplerSoundTest
{
using ovra::StreamingSamplerSound;
using ovra::ZorvMonolithInfo;
using ovra::fixtures::MonolithLayout;
using ovra::fixtures::Recording;
using samplerFixtures::frameValue;

enum class Kind
{
    monolith,
    wav
};

/** One real stereo recording of at least 40,000 frames, as a sample of a monolith and as a WAV
    file, with the sounds made over each. */
class SoundSource
{
public:
    explicit SoundSource (Kind k) : kind (k)
    {
        const auto& all = samplerFixtures::recordings (2, 40000);
        if (all.size() < 2)
            return;

        recording = &all[1];

        if (kind == Kind::monolith)
        {
            set = ovra::fixtures::writeMonolithSet (all, tmp.dir, "Fixture/Long", MonolithLayout::onePart);
            info = new ZorvMonolithInfo (set.files);
            info->readSampleLayout (set.sampleMap);
        }
        else
        {
            wavFile = ovra::fixtures::writeWavFile (*recording, tmp.dir.getChildFile ("long.wav"));
        }
    }

    bool ok() const { return recording != nullptr; }

    StreamingSamplerSound::Ptr makeSound()
    {
        StreamingSamplerSound::Ptr s (kind == Kind::monolith ? new StreamingSamplerSound (info, 0, 1)
                                                             : new StreamingSamplerSound (wavFile.getFullPathName(), &pool));
        s->checkFileReference();
        return s;
    }

    zorv::CodecSampleBuffer makeBuffer (int n) const { return zorv::CodecSampleBuffer (kind == Kind::wav, 2, n); }

    int value (int c, int frame) const { return frame < recording->audio.getNumSamples() ? recording->value (c, frame) : 0; }
    int length() const { return recording->audio.getNumSamples(); }

    Kind kind;
    ovra::test::ScopedTempDir tmp;
    const Recording* recording = nullptr;
    ovra::fixtures::MonolithSet set;
    ZorvMonolithInfo::Ptr info;
    juce::File wavFile;
    ovra::StreamingSamplerSoundPool pool;
};

/** What a crossfade sample should be: the end of the loop fading out into the part before its
    start, the fade-in reaching 1 on the last sample. */
double crossfadeModel (const SoundSource& src, int c, int loopStart, int loopEnd, int fade, int i)
{
    const double in = fade > 1 ? (double) i / (fade - 1) : 1.0;
    return src.value (c, loopStart - fade + i) * in + src.value (c, loopEnd - fade + i) * (1.0 - in);
}

/** The frame a loop reader should deliver at file position p (no crossfade). */
int loopedFrame (const SoundSource& src, int c, int loopStart, int loopEnd, int p)
{
    const int length = loopEnd - loopStart;
    return p < loopEnd ? src.value (c, p) : src.value (c, loopStart + (p - loopStart) % length);
}

class StreamingSamplerSoundTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        source = std::make_unique<SoundSource> (GetParam());
        ASSERT_TRUE (source->ok()) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";
    }

    std::unique_ptr<SoundSource> source;
};

TEST_P (StreamingSamplerSoundTest, PreloadHoldsTheStartAndGrowsToTheWholeSample)
{
    auto sound = source->makeSound();
    const int bytesPerSample = GetParam() == Kind::monolith ? 2 : 4;
    EXPECT_EQ (sound->getMemoryUsage(), 0);

    sound->setPreloadSize (5000);
    EXPECT_FALSE (sound->isEntireSampleLoaded());
    EXPECT_EQ (sound->getInternalPreloadSize(), 5000);
    EXPECT_EQ (sound->getSampleRate(), source->recording->sampleRate);
    EXPECT_EQ (sound->getSampleLength(), source->length());
    EXPECT_EQ (sound->getMemoryUsage(), 5000 * 2 * bytesPerSample);
    const auto& preload = sound->getPreloadBuffer();
    EXPECT_EQ (preload.isFloatingPointBuffer(), GetParam() == Kind::wav);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ (frameValue (preload, 1, i), source->value (1, i)) << i;

    // A small preload still holds 2048 samples.
    sound->setPreloadSize (100);
    EXPECT_EQ (sound->getInternalPreloadSize(), 2048);

    // Preload plus the start-modulation range past the end: the whole sample.
    sound->setPreloadSize (source->length() - 1000);
    EXPECT_FALSE (sound->isEntireSampleLoaded());
    sound->setSampleStartModulation (1001);
    EXPECT_TRUE (sound->isEntireSampleLoaded());
    EXPECT_EQ (sound->getInternalPreloadSize(), source->length());
    EXPECT_EQ (frameValue (sound->getPreloadBuffer(), 0, source->length() - 1), source->value (0, source->length() - 1));

    // An entirely loaded sound ignores a request for the whole sample.
    const auto* before = sound->getPreloadBuffer().getReadPointer (0);
    sound->loadEntireSample();
    EXPECT_EQ (sound->getPreloadBuffer().getReadPointer (0), before);
}

TEST_P (StreamingSamplerSoundTest, ShortLoopsAreCachedWholeLongerOnesStream)
{
    const int loopStart = 20000;

    for (int loopLength : { 8191, 8192 })
    {
        SCOPED_TRACE (loopLength);
        auto sound = source->makeSound();
        sound->setPreloadSize (4096);
        sound->setLoopStart (loopStart);
        sound->setLoopEnd (loopStart + loopLength);
        sound->setLoopCrossfade (600);
        sound->setLoopEnabled (true);
        EXPECT_EQ (sound->getLoopLength(), loopLength);

        const bool small = loopLength < StreamingSamplerSound::smallLoopLimit;
        EXPECT_EQ (sound->isUsingSmallLoopBuffer(), small);

        const int fade = 600, fadeStart = loopLength - fade;
        const auto& xf = sound->getCrossfadeBuffer();
        ASSERT_EQ (xf.getNumSamples(), fade);

        // The cycle as it plays: the file's loop ending in the crossfade.
        auto cycleFrame = [&] (int c, int i) { return i < fadeStart ? source->value (c, loopStart + i) : frameValue (xf, c, i - fadeStart); };

        // A read across loop ends, with the cache or streamed, gives the crossfaded cycle again
        // and again. The first such read fills the cache, on the loading thread, where nothing
        // may be allocated once a voice has opened the file.
        sound->increaseVoiceCount();
        sound->openFileHandles();
        auto dest = source->makeBuffer (3 * loopLength);
        const int readIndex = loopStart + 100;
        {
            const ovra::test::ScopedAllocationCount count;
            sound->fillSampleBuffer (dest, dest.getNumSamples(), readIndex);
            if (small)
            {
                EXPECT_EQ (ovra::test::allocationCount.load(), 0);
            }
        }
        for (int i = 0; i < dest.getNumSamples(); ++i)
            ASSERT_EQ (frameValue (dest, 0, i), cycleFrame (0, (readIndex + i - loopStart) % loopLength)) << i;
        sound->decreaseVoiceCount();

        if (small)
        {
            const auto& cache = sound->getSmallLoopBuffer();
            ASSERT_EQ (cache.getNumSamples(), loopLength);
            for (int i = 0; i < loopLength; ++i)
                ASSERT_EQ (frameValue (cache, 1, i), cycleFrame (1, i)) << i;
        }
        else
        {
            EXPECT_EQ (sound->getSmallLoopBuffer().getNumSamples(), 0);
        }
    }
}

// The cache of a short loop whose start lies inside the preload takes that part from the preload
// and decodes the rest: it must still be the file's loop at every offset, from any sample start,
// with or without a crossfade (which bakes itself into the preload when it starts inside it).
TEST_P (StreamingSamplerSoundTest, ShortLoopCacheStraddlingThePreloadEndHoldsTheFileLoop)
{
    const int preload = 4096;

    for (int sampleStart : { 0, 1000 })
        for (int loopStartInPreload : { 1, 2000, preload - 1 })
            for (int fade : { 0, 300 })
            {
                const int loopStart = sampleStart + loopStartInPreload, loopLength = 5000, loopEnd = loopStart + loopLength;
                SCOPED_TRACE ("sample start " + std::to_string (sampleStart) + ", loop start " + std::to_string (loopStart) + ", fade "
                              + std::to_string (fade));

                auto sound = source->makeSound();
                sound->setSampleStart (sampleStart);
                sound->setLoopStart (loopStart);
                sound->setLoopEnd (loopEnd);
                sound->setLoopCrossfade (fade);
                sound->setLoopEnabled (true);
                sound->setPreloadSize (preload);

                ASSERT_LT (sound->getPreloadBuffer().getNumSamples(), loopEnd - sampleStart);
                ASSERT_TRUE (sound->isUsingSmallLoopBuffer());

                // A streamed read that wraps at the loop end fills the cache.
                sound->increaseVoiceCount();
                auto wrap = source->makeBuffer (16);
                sound->fillSampleBuffer (wrap, wrap.getNumSamples(), loopEnd - sampleStart - 8);
                sound->decreaseVoiceCount();

                const auto& cache = sound->getSmallLoopBuffer();
                ASSERT_EQ (cache.getNumSamples(), loopLength);
                // The fade that plays reaches back at most to the file's start.
                const int played = juce::jmin (fade, loopStart);
                const auto& xf = sound->getCrossfadeBuffer();
                ASSERT_EQ (xf.getNumSamples(), played);
                const int fadeStart = loopLength - played;

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < loopLength; ++i)
                    {
                        const int expected = i < fadeStart ? source->value (c, loopStart + i) : frameValue (xf, c, i - fadeStart);
                        ASSERT_EQ (frameValue (cache, c, i), expected) << "channel " << c << ", frame " << i;
                    }
            }
}

TEST_P (StreamingSamplerSoundTest, StreamedReadsGiveWholeCyclesEndingInTheCrossfade)
{
    const int loopStart = 15000, loopEnd = 27000, fade = 1000;

    for (int sampleStart : { 0, 3000 })
    {
        SCOPED_TRACE (sampleStart);
        auto sound = source->makeSound();
        sound->setSampleStart (sampleStart);
        sound->setPreloadSize (4096);
        sound->setLoopStart (loopStart);
        sound->setLoopEnd (loopEnd);
        sound->setLoopCrossfade (fade);
        sound->setLoopEnabled (true);
        ASSERT_FALSE (sound->isUsingSmallLoopBuffer());

        // The crossfade itself: the loop end fading into what lies before the loop start.
        const auto& xf = sound->getCrossfadeBuffer();
        ASSERT_EQ (xf.getNumSamples(), fade);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < fade; ++i)
                ASSERT_NEAR (frameValue (xf, c, i), crossfadeModel (*source, c, loopStart, loopEnd, fade, i), 2.5) << i;

        // A read that starts before the loop and passes its end three times.
        sound->increaseVoiceCount();
        auto dest = source->makeBuffer (4 * (loopEnd - loopStart));
        const int readIndex = 10000 - sampleStart; // file position 10000
        sound->fillSampleBuffer (dest, dest.getNumSamples(), readIndex);

        int cyclesEnded = 0;
        for (int i = 0; i < dest.getNumSamples(); ++i)
        {
            const int p = 10000 + i;
            const int inCycle = p < loopEnd ? p : loopStart + (p - loopStart) % (loopEnd - loopStart);
            const bool inFade = inCycle >= loopEnd - fade;

            for (int c = 0; c < 2; ++c)
            {
                if (inFade)
                    ASSERT_EQ (frameValue (dest, c, i), frameValue (xf, c, inCycle - (loopEnd - fade))) << i;
                else
                    ASSERT_EQ (frameValue (dest, c, i), loopedFrame (*source, c, loopStart, loopEnd, p)) << i;
            }

            cyclesEnded += inCycle == loopEnd - 1 ? 1 : 0;
        }
        EXPECT_EQ (cyclesEnded, 3);

        // A loop that ends inside the preload is unrolled into it, with the crossfade at the end
        // of every cycle.
        sound->decreaseVoiceCount();
        sound->setPreloadSize (40000);
        const auto& preload = sound->getPreloadBuffer();
        for (int i = 0; i < 40000; ++i)
        {
            const int p = sampleStart + i;
            const int inCycle = p < loopEnd ? p : loopStart + (p - loopStart) % (loopEnd - loopStart);
            const int expected = inCycle >= loopEnd - fade ? frameValue (xf, 1, inCycle - (loopEnd - fade))
                                                           : loopedFrame (*source, 1, loopStart, loopEnd, p);
            ASSERT_EQ (frameValue (preload, 1, i), expected) << i;
        }
    }
}

TEST_P (StreamingSamplerSoundTest, RangeAndLoopRules)
{
    auto sound = source->makeSound();
    sound->setPreloadSize (4096);
    sound->setLoopStart (10000);
    sound->setLoopEnd (20000);
    sound->setLoopEnabled (true);

    sound->setSampleStart (10000); // at the loop start while looping: ignored
    EXPECT_EQ (sound->getSampleStart(), 0);
    sound->setSampleStart (2000);
    EXPECT_EQ (sound->getSampleStart(), 2000);
    EXPECT_EQ (sound->getSampleLength(), source->length() - 2000);
    sound->setLoopStart (500); // raised to the sample start
    EXPECT_EQ (sound->getLoopStart(), 2000);
    sound->setSampleEnd (15000); // at or before the loop end while looping: ignored
    EXPECT_EQ (sound->getSampleEnd(), source->length());

    // No voice streams it: nothing is read. With one, the frames arrive.
    auto dest = source->makeBuffer (1000);
    dest.clear();
    auto countNonZero = [&dest]
    {
        int n = 0;
        for (int i = 0; i < dest.getNumSamples(); ++i)
            n += frameValue (dest, 0, i) != 0 ? 1 : 0;
        return n;
    };
    sound->fillSampleBuffer (dest, 1000, 12000);
    EXPECT_EQ (countNonZero(), 0);
    sound->increaseVoiceCount();
    sound->fillSampleBuffer (dest, 1000, 12000);
    EXPECT_GT (countNonZero(), 0);
    EXPECT_EQ (frameValue (dest, 0, 999), source->value (0, 2000 + 12999));

    sound->decreaseVoiceCount();
    sound->decreaseVoiceCount();
    EXPECT_EQ (sound->getFileReader().getVoiceCount(), 0);

    // While preload initialisation is delayed, a size is only recorded.
    auto delayed = source->makeSound();
    delayed->setDelayPreloadInitialisation (true);
    delayed->setPreloadSize (3000);
    EXPECT_EQ (delayed->getInternalPreloadSize(), 0);
    delayed->setDelayPreloadInitialisation (false);
    EXPECT_EQ (delayed->getInternalPreloadSize(), 3000);
    EXPECT_EQ (frameValue (delayed->getPreloadBuffer(), 0, 2999), source->value (0, 2999));
}

TEST_P (StreamingSamplerSoundTest, ReversingTwiceReversesOnce)
{
    auto sound = source->makeSound();
    sound->setPreloadSize (4096);
    sound->setReversed (true);
    sound->setReversed (true);
    EXPECT_TRUE (sound->isEntireSampleLoaded());
    const int n = source->length();
    const auto& preload = sound->getPreloadBuffer();
    for (int i = 0; i < n - 600; ++i)
        ASSERT_EQ (frameValue (preload, 0, i), source->value (0, n - 1 - i)) << i;
    EXPECT_EQ (frameValue (preload, 0, n - 1), 0); // the reversed end fades out

    sound->setPreloadSize (4096); // ignored while reversed
    EXPECT_EQ (sound->getInternalPreloadSize(), n);

    sound->setReversed (false);
    EXPECT_EQ (sound->getInternalPreloadSize(), n);
    for (int i = 0; i < n; i += 3)
        ASSERT_EQ (frameValue (sound->getPreloadBuffer(), 0, i), source->value (0, i)) << i;
}

TEST_P (StreamingSamplerSoundTest, PeakAndReaders)
{
    auto sound = source->makeSound();
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        peak = juce::jmax (peak, source->recording->audio.getMagnitude (c, 0, source->length()));

    EXPECT_NEAR (sound->calculatePeakValue(), peak, 2.0f / 32768.0f);

    auto reader = sound->createAudioReader();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, source->length());
    EXPECT_EQ (reader->sampleRate, source->recording->sampleRate);
    EXPECT_EQ (sound->getFileName(), GetParam() == Kind::monolith ? source->recording->name : juce::String ("long.wav"));
}

INSTANTIATE_TEST_SUITE_P (Sources, StreamingSamplerSoundTest, ::testing::Values (Kind::monolith, Kind::wav),
                          [] (const auto& info) { return info.param == Kind::monolith ? "Monolith" : "Wav"; });

//==============================================================================
TEST (StreamingSamplerSoundFiles, MappedWavReadsEqualTheNormalReader)
{
    SoundSource src (Kind::wav);
    ASSERT_TRUE (src.ok());
    auto sound = src.makeSound();
    sound->setPreloadSize (4096);

    auto& reader = sound->getFileReader();
    reader.openFileHandles();
    ASSERT_NE (dynamic_cast<juce::MemoryMappedAudioFormatReader*> (reader.getReader()), nullptr);

    for (int start : { 0, 4095, 31000 })
    {
        auto mapped = src.makeBuffer (5000), normal = src.makeBuffer (5000);
        reader.readFromDisk (mapped, 0, 5000, start, true);
        reader.readFromDisk (normal, 0, 5000, start, false);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 5000; ++i)
            {
                ASSERT_EQ (static_cast<const float*> (mapped.getReadPointer (c))[i], static_cast<const float*> (normal.getReadPointer (c))[i]);
                ASSERT_EQ (frameValue (mapped, c, i), src.value (c, start + i));
            }
    }

    sound->touchPageAtSampleStart();
}

/** A monolith read into a buffer that held other data (samples, normalisation) gives what a read
    into a fresh buffer gives: every frame of both channels written, silence past the sample's
    end, only the range's own normalisation. A mono part read into a stereo buffer included. */
TEST (StreamingSamplerSoundFiles, MonolithReadsOverwriteWhatTheBufferHeld)
{
    const auto& all = samplerFixtures::recordings (2, 40000);
    ASSERT_GE (all.size(), 2u) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";

    struct Case
    {
        const char* name;
        MonolithLayout layout;
        bool normalise;
    };

    const Case cases[] = {
        { "Stereo", MonolithLayout::onePart, false },
        { "Normalised", MonolithLayout::onePart, true },
        { "MonoPart", MonolithLayout::microphones, false },
    };

    constexpr int n = 5000, destStart = 100, size = destStart + n;
    ovra::test::ScopedTempDir tmp;
    const int length = all[1].audio.getNumSamples();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto set = ovra::fixtures::writeMonolithSet (all, tmp.dir, juce::String ("Fixture/") + c.name, c.layout, c.normalise);
        ZorvMonolithInfo::Ptr info = new ZorvMonolithInfo (set.files);
        info->readSampleLayout (set.sampleMap);
        StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (info, 0, 1));
        sound->checkFileReference();
        auto& reader = sound->getFileReader();

        for (int start : { 0, 20000, length - 2000 })
        {
            SCOPED_TRACE (start);
            zorv::CodecSampleBuffer fresh (false, 2, size), used (false, 2, size);

            // Another part of the sample first (its normalisation stays in the map), then a
            // pattern over both channels.
            reader.readFromDisk (used, 0, size, 10000, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    static_cast<int16_t*> (used.getWritePointer (ch))[i] = (int16_t) (0x1234 + 7 * i);

            reader.readFromDisk (fresh, destStart, n, start, true);
            reader.readFromDisk (used, destStart, n, start, true);

            std::vector<float> freshL (n), freshR (n), usedL (n), usedR (n);
            float* freshF[2] = { freshL.data(), freshR.data() };
            float* usedF[2] = { usedL.data(), usedR.data() };
            fresh.convertToFloat (freshF, 2, destStart, n);
            used.convertToFloat (usedF, 2, destStart, n);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    // The stored channels as they are (a read of channel 1 of a mono buffer
                    // gives channel 0).
                    ASSERT_EQ (static_cast<const int16_t*> (used.getWritePointer (ch))[destStart + i],
                               static_cast<const int16_t*> (fresh.getWritePointer (ch))[destStart + i])
                        << "channel " << ch << " frame " << i;
                    ASSERT_EQ (usedF[ch][i], freshF[ch][i]) << "channel " << ch << " frame " << i;

                    if (c.layout == MonolithLayout::onePart && ! c.normalise)
                    {
                        ASSERT_EQ (frameValue (used, ch, destStart + i), start + i < length ? all[1].value (ch, start + i) : 0);
                    }
                }
        }
    }
}

TEST (StreamingSamplerSoundFiles, ReplaceAudioFileGoesThroughATemporaryFile)
{
    SoundSource src (Kind::wav);
    ASSERT_TRUE (src.ok());
    auto sound = src.makeSound();
    sound->setPreloadSize (4096);
    juce::MemoryBlock before, after;
    src.wavFile.loadFileAsData (before);

    // The wrong channel count is refused and nothing is written.
    juce::AudioBuffer<float> mono (1, 1000);
    mono.clear();
    EXPECT_FALSE (sound->replaceAudioFile (mono));
    src.wavFile.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (src.tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 1);

    juce::AudioBuffer<float> stereo (2, 3000);
    for (int i = 0; i < 3000; ++i)
    {
        stereo.setSample (0, i, (float) (i - 1500) / 32768.0f);
        stereo.setSample (1, i, (float) (1500 - i) / 32768.0f);
    }
    EXPECT_TRUE (sound->replaceAudioFile (stereo));
    EXPECT_EQ (src.tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary file left

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (src.wavFile.createInputStream().release(), true));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->lengthInSamples, 3000);
    EXPECT_EQ (r->sampleRate, src.recording->sampleRate);
    juce::AudioBuffer<float> back (2, 3000);
    r->read (&back, 0, 3000, 0, true, true);
    EXPECT_EQ (back.getSample (0, 10), stereo.getSample (0, 10));
    EXPECT_EQ (back.getSample (1, 2999), stereo.getSample (1, 2999));

    // A monolith sound has no file of its own to replace.
    SoundSource mono2 (Kind::monolith);
    EXPECT_FALSE (mono2.makeSound()->replaceAudioFile (stereo));
}

TEST (StreamingSamplerSoundFiles, StatusTextsMemoryAndCounters)
{
    ovra::test::ScopedTempDir tmp;
    ovra::StreamingSamplerSoundPool pool;

    StreamingSamplerSound::Ptr gone (new StreamingSamplerSound (tmp.dir.getChildFile ("gone.wav").getFullPathName(), &pool));
    gone->checkFileReference();
    EXPECT_EQ (gone->getStatusName(), "Missing");
    gone->setPurged (true);
    EXPECT_EQ (gone->getStatusName(), "Purged+Missing");
    gone->setPreloadSize (4096);
    EXPECT_EQ (gone->getMemoryUsage(), 0);

    // A reference that is no absolute path opens nothing and stays missing.
    StreamingSamplerSound::Ptr reference (new StreamingSamplerSound ("{PROJECT_FOLDER}strings/long.wav", &pool));
    reference->checkFileReference();
    EXPECT_TRUE (reference->isMissing());
    EXPECT_EQ (reference->getFileName (false), "long.wav");
    EXPECT_EQ (reference->getFileName (true), "{PROJECT_FOLDER}strings/long.wav");

    SoundSource src (Kind::wav);
    ASSERT_TRUE (src.ok());
    auto sound = src.makeSound();
    EXPECT_EQ (sound->getStatusName(), "Normal");
    EXPECT_TRUE (sound->getFileReader().isMemoryMappingAllowed());
    sound->setPreloadSize (4096);
    EXPECT_EQ (src.pool.getNumOpenFileHandles(), 1);
    sound->closeFileHandles();
    sound->closeFileHandles();
    EXPECT_EQ (src.pool.getNumOpenFileHandles(), 0);
    src.pool.decreaseNumOpenFileHandles();
    EXPECT_EQ (src.pool.getNumOpenFileHandles(), 0);
    sound->setPurged (true);
    EXPECT_EQ (sound->getStatusName(), "Purged");
    EXPECT_EQ (sound->getMemoryUsage(), 0);

    // A monolith sound without a sample index is missing from the start.
    SoundSource mono (Kind::monolith);
    ASSERT_TRUE (mono.ok());
    StreamingSamplerSound::Ptr none (new StreamingSamplerSound (mono.info, 0, -1));
    EXPECT_TRUE (none->isMissing());
    EXPECT_EQ (none->getStatusName(), "Missing");
}

TEST (StreamingSamplerSoundFiles, BasicMappingDataOfASampleTree)
{
    juce::ValueTree s ("sample");
    s.setProperty ("LoKey", 40, nullptr);
    s.setProperty ("HiKey", 52, nullptr);
    s.setProperty ("Root", 48, nullptr);
    const auto d = StreamingSamplerSound::BasicMappingData::fromSampleTree (s);
    EXPECT_EQ (d.lowKey, 40);
    EXPECT_EQ (d.highKey, 52);
    EXPECT_EQ (d.lowVelocity, -1);
    EXPECT_EQ (d.highVelocity, -1);
    EXPECT_EQ (d.rootNote, 48);
}

// A valid sample of 2^30 frames (4 GB as floats) streams as any long sample does, but loading it
// whole (whole-sample preload, a start range past its end) is refused with the budget's reason
// before the buffer is taken, as a LoadingError the loading thread reports; the sound keeps no
// buffer. Both a sparse WAV and a FLAC of silent frames.
TEST (StreamingSamplerSoundBudget, AWholeLoadOfAHugeValidSampleIsRefusedBeforeItsBufferIsTaken)
{
    ovra::test::ScopedTempDir tmp;
    const auto flacBytes = ovra::test::hostileAudio::silentFlac ((juce::uint64) 1 << 30);
    const auto flac = tmp.dir.getChildFile ("huge.flac");
    ASSERT_TRUE (flac.replaceWithData (flacBytes.getData(), flacBytes.getSize()));
    const juce::File files[] = { ovra::test::hostileAudio::sparseWave (tmp.dir.getChildFile ("huge.wav"), (juce::int64) 1 << 30), flac };
    ovra::StreamingSamplerSoundPool pool;

    rusage before {};
    getrusage (RUSAGE_SELF, &before);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (file.existsAsFile());
        StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (file.getFullPathName(), &pool));
        sound->checkFileReference();
        sound->setPreloadSize (8192);
        EXPECT_EQ (sound->getInternalPreloadSize(), 8192) << "an ordinary preload of it streams";
        ASSERT_EQ (sound->getSampleLength(), 1 << 30);

        try
        {
            sound->loadEntireSample();
            ADD_FAILURE() << "loaded whole";
        }
        catch (const StreamingSamplerSound::LoadingError& e)
        {
            EXPECT_TRUE (e.fileName.isNotEmpty() && file.getFullPathName().endsWith (e.fileName)) << e.fileName;
            EXPECT_TRUE (e.errorDescription.contains ("1024 MB a whole-file load may take")) << e.errorDescription;
        }

        EXPECT_EQ (sound->getPreloadBuffer().getNumSamples(), 0);
    }

    rusage after {};
    getrusage (RUSAGE_SELF, &after);
    EXPECT_LT ((after.ru_maxrss - before.ru_maxrss) * 1024, ovra::AudioFileCheck::maxWholeLoadBytes) << "the claim was allocated";
}

} // namespace streamingSamplerSoundTest
