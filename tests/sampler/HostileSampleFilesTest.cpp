// Sample maps whose files lie in their headers, hold no audio or are no regular files: the sampler
// loads the map without an exception, sizes nothing by a refused header (no allocation near what
// the headers claim), says which file and why on the console, and the good sample beside them
// plays.
#include "devtools/DebugLogger.h"
#include "tests/support/DebugLogRecords.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HostileAudioFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace hostileSampleFilesTest
{
using namespace ovra;
using ovra::test::SamplerRig;

const std::vector<fixtures::Recording>& recordings()
{
    { juce::AudioBuffer<float> first; }
    return samplerFixtures::recordings (1, 20000);
}

struct MapFile
{
    juce::String name;
    juce::String reason;
};

/** Writes the hostile files, a FIFO and one good recording ("good.wav") into the rig's sample
    folder, and a map with one sample per file on keys 40 and up (the good one on 39). */
juce::ValueTree writeHostileMap (SamplerRig& rig, std::vector<MapFile>& files)
{
    for (const auto& c : test::hostileAudio::files())
    {
        if (c.isImpulse || juce::String (c.reason) == "audio lies within")
            continue; // samples are streamed as they are; the pool's whole-file loads judge them

        rig.samples.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize());
        files.push_back ({ c.name, c.reason });
    }

    ::mkfifo (rig.samples.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600);
    files.push_back ({ "fifo.wav", "is not a regular file" });
    fixtures::writeWavFile (recordings()[0], rig.samples.getChildFile ("good.wav"));

    // The rig's own map, its samples turned into single files: the good one keeps its range.
    auto map = rig.set.sampleMap.createCopy();
    const auto pattern = map.getChild (0).createCopy();
    map.removeAllChildren (nullptr);
    map.setProperty ("SaveMode", 0, nullptr);

    const auto add = [&map, &pattern] (const juce::String& name, int key) {
        auto s = pattern.createCopy();

        // A hostile file states its own length: no range of the map limits what it claims.
        if (name != "good.wav")
            for (auto id : { "SampleStart", "SampleEnd", "LoopStart", "LoopEnd", "LoopEnabled", "LoopXFade" })
                s.removeProperty (id, nullptr);

        s.setProperty ("FileName", "{PROJECT_FOLDER}" + name, nullptr);
        s.setProperty ("LoKey", key, nullptr);
        s.setProperty ("HiKey", key, nullptr);
        s.setProperty ("Root", key, nullptr);
        map.appendChild (s, nullptr);
    };

    add ("good.wav", 39);
    for (size_t i = 0; i < files.size(); ++i)
        add (files[i].name, 40 + (int) i);

    return map;
}

TEST (HostileSampleFiles, AMapOfLyingFilesLoadsWithoutThrowingSizesNothingByThemAndNamesEachOnTheConsole)
{
    SamplerRig rig (recordings(), 44100.0);
    ASSERT_NE (rig.sampler, nullptr);
    std::vector<MapFile> files;
    const auto map = writeHostileMap (rig, files);
    ovra::test::takeLoggedTexts (getDebugLogger (rig.mc));

    // Whole samples in memory: a header that were believed would size the preload.
    test::ScopedLargestAllocation largest;
    EXPECT_NO_THROW (rig.startWithTree (map, -1, 4096));
    ASSERT_TRUE (rig.settle());
    EXPECT_LT (largest.get(), (size_t) 64 * 1024 * 1024);

    ASSERT_EQ (rig.sampler->getNumSamplerSounds(), (int) files.size() + 1);
    juce::String console;
    for (const auto& m : ovra::test::takeLoggedTexts (getDebugLogger (rig.mc)))
        console << m << "\n";

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        bool named = false;

        for (const auto& line : juce::StringArray::fromLines (console))
            named = named || (line.contains (f.name) && line.contains (f.reason));

        EXPECT_TRUE (named) << console;
    }

    // The refused samples are missing and hold nothing; the good one plays its recording.
    for (int i = 0; i < rig.sampler->getNumSamplerSounds(); ++i)
    {
        auto* sound = rig.sampler->getSamplerSound (i)->getReferenceToSound();
        const bool good = sound->getFileName().contains ("good.wav");
        EXPECT_EQ (sound->isMissing(), ! good) << sound->getFileName();

        if (! good)
        {
            EXPECT_LE (sound->getMemoryUsage(), (juce::int64) 64 * 1024) << sound->getFileName();
        }
    }

    std::vector<int> notes { 39 };
    for (size_t i = 0; i < files.size(); ++i)
        notes.push_back (40 + (int) i);

    const auto out = rig.play (notes, 4096, true);
    float peak = 0.0f;
    for (auto v : out[0])
    {
        ASSERT_TRUE (std::isfinite (v));
        peak = juce::jmax (peak, std::abs (v));
    }
    EXPECT_GT (peak, 0.01f);
}
} // namespace hostileSampleFilesTest
