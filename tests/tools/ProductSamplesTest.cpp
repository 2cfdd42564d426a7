// The product's sample archive: what ovra-product-samples reads from the SoundFont, what the
// archive gives back when the engine's archiver extracts it, and what it does with damaged input.
#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/ZorvArchiver.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"
#include "tools/productsamples/ProductSamples.h"

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

namespace productSamplesTest
{
using ovra::fixtures::SoundFontSamples;
namespace ps = ovra::productsamples;

// The tests share one conversion of the SoundFont, made on the first call of built(), and read its
// result, its folder and its tree of maps without changing them, so they can run in any order.
// They compare that tree with the committed pool file, walk it key by key, and check the extracted
// monoliths point by point against a second, separate reading of the SoundFont. The damaged inputs
// bypass the shared build: each gets its own call of ps::build with its own folder, and one more
// goes through the command line tool.
const juce::File& soundFontFile()
{
    static const auto file = SoundFontSamples::getDefaultFile();
    return file;
}

/** One build of the real SoundFont for the whole program (about half a second). */
struct Built
{
    // A failed build is only stored here. A constructor can't use gtest's fatal assertions, so
    // each test that calls built() asserts on result before it reads anything else.
    Built()
    {
        result = ps::build (soundFontFile(), folder.dir, output);
    }

    // The folder is a member so that the archive and SampleMaps.xml stay on disk for as long as
    // the tests read them.
    ovra::test::ScopedTempDir folder;
    ps::Output output;
    // juce::Result has no public default constructor, so it needs a start value; the constructor
    // body replaces it.
    juce::Result result { juce::Result::ok() };
};

const Built& built()
{
    // A local static is set up once, on the first call. A failed build is not tried again: every
    // later test sees the same failed result.
    static Built b;
    return b;
}

juce::ValueTree mapOf (const juce::ValueTree& maps, const juce::String& id)
{
    // When no map has this ID the returned tree is invalid, and its properties would read as 0 or
    // empty, so callers check isValid() first.
    return maps.getChildWithProperty ("ID", id);
}

/** Extracts an archive with the engine's archiver on a thread of its own. */
struct Extraction : juce::Thread
{
    Extraction (const juce::File& archive, const juce::File& target) : juce::Thread ("extraction")
    {
        // The options are complete before startThread() is called, so run() can read them without
        // a lock.
        options.archiveFile = archive;
        options.targetDirectory = target;
    }

    void run() override
    {
        zorv::ZorvArchiver archiver (*this);
        ok = archiver.extractArchive (options);
    }

    zorv::ZorvArchiver::ExtractOptions options;
    // Written by run() on the extraction thread. Read it only after waitForThreadToExit() has
    // returned true; it stays false if the thread never ran.
    bool ok = false;
};

TEST (ProductSamples, TheProductsPoolHoldsTheMapsTheToolWrites)
{
    const auto& b = built();
    ASSERT_TRUE (b.result.wasOk()) << b.result.getErrorMessage();

    // The product's pool file is committed: it must be what the tool makes of the SoundFont.
    const auto committed = juce::XmlDocument::parse (ovra::test::sourceDir().getChildFile ("product/pools/SampleMapResources.xml"));
    ASSERT_NE (committed, nullptr);
    const auto pool = juce::ValueTree::fromXml (*committed);
    // The comparison goes through types, properties and children, with the children in order: a
    // moved sample entry fails as well as a changed one, while the layout of the XML text doesn't
    // matter.
    EXPECT_TRUE (pool.isEquivalentTo (b.output.maps))
        << "copy the SampleMaps.xml that ovra-product-samples writes into product/pools/SampleMapResources.xml";

    // The tree in memory and the file on disk are two outputs of the same build, so the file is
    // parsed back and compared too.
    const auto written = juce::XmlDocument::parse (b.folder.dir.getChildFile ("SampleMaps.xml"));
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*written).isEquivalentTo (b.output.maps));
}

TEST (ProductSamples, ThePianoCoversTheKeyboardInVelocityLayersAndTheStringsTheirRange)
{
    const auto& b = built();
    ASSERT_TRUE (b.result.wasOk()) << b.result.getErrorMessage();

    // Every key of an 88-key piano (21 to 108) at every velocity finds a left and a right sample;
    // the strings cover the ensemble's range. The layers are the SoundFont's velocity zones.
    struct Case { const char* id; int lowest, highest; int minLayers; };
    for (const auto& c : { Case { "Piano", 21, 108, 2 }, Case { "Strings", 28, 96, 2 } })
    {
        SCOPED_TRACE (c.id);
        const auto map = mapOf (b.output.maps, c.id);
        ASSERT_TRUE (map.isValid());
        EXPECT_EQ ((int) map["SaveMode"], 2);

        // A set keeps each velocity range once: the left and the right sample of a zone, and all
        // its keys, count as one layer.
        std::set<std::pair<int, int>> layers;
        for (const auto& s : map)
            layers.insert ({ (int) s["LoVel"], (int) s["HiVel"] });
        EXPECT_GE ((int) layers.size(), c.minLayers);

        // Velocity starts at 1 because a MIDI note-on with velocity 0 means note-off. For the
        // piano this makes 88 * 127 = 11176 pairs.
        for (int key = c.lowest; key <= c.highest; ++key)
            for (int velocity = 1; velocity <= 127; ++velocity)
            {
                int left = 0, right = 0;
                for (const auto& s : map)
                    if ((int) s["LoKey"] <= key && key <= (int) s["HiKey"] && (int) s["LoVel"] <= velocity && velocity <= (int) s["HiVel"])
                        ((int) s["Pan"] < 0 ? left : right)++;
                // Exactly one per side: 0 would be a silent hole, 2 would play a sample doubled.
                // The assertion stops at the first bad pair instead of reporting thousands.
                ASSERT_TRUE (left == 1 && right == 1) << "key " << key << ", velocity " << velocity << ": " << left << " left, " << right << " right";
            }
    }
}

TEST (ProductSamples, TheExtractedMonolithsHoldTheSoundFontsPointsWhereTheMapsSayAndLoopsInside)
{
    const auto& b = built();
    ASSERT_TRUE (b.result.wasOk()) << b.result.getErrorMessage();
    EXPECT_LT (b.output.archive.getSize(), (juce::int64) 16 * 1024 * 1024) << "small enough for CI";

    ovra::test::ScopedTempDir target;
    Extraction x (b.output.archive, target.dir);
    x.startThread();
    // A false return means the time ran out with run() possibly still at work, so ok must not be
    // read then.
    ASSERT_TRUE (x.waitForThreadToExit (60000));
    ASSERT_TRUE (x.ok);

    SoundFontSamples soundFont;
    ASSERT_TRUE (soundFont.open (soundFontFile())) << soundFont.getError();

    for (const auto& map : b.output.maps)
    {
        const auto id = map["ID"].toString();
        SCOPED_TRACE (id);
        const auto monolith = target.dir.getChildFile (id + ".pfv1");
        ASSERT_TRUE (monolith.existsAsFile());

        zorv::OvraLosslessAudioFormat format;
        // The reader owns the stream; the true makes the format delete it if no reader can be
        // made.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (monolith), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->numChannels, 1u);

        // Each sample's frames, read through the codec, are the 16-bit points its SoundFont
        // header names: every value comes back through FLAC, the archive and the codec.
        for (const auto& s : map)
        {
            const auto name = s["FileName"].toString();
            const auto header = std::find_if (soundFont.getHeaders().begin(), soundFont.getHeaders().end(),
                                              [&] (const auto& h) { return h.name == name; });
            // The iterator is dereferenced below, so a name the SoundFont doesn't have must end
            // the test here.
            ASSERT_NE (header, soundFont.getHeaders().end()) << name;
            const auto points = soundFont.readSample (*header);
            const int length = s["MonolithLength"];
            ASSERT_EQ (length, header->getLength()) << name;
            ASSERT_EQ ((int) s["SampleEnd"], length) << name;
            EXPECT_EQ ((double) s["SampleRate"], (double) header->sampleRate) << name;

            juce::AudioBuffer<float> frames (1, length);
            // MonolithOffset counts frames, not bytes: it is passed as the reader's start
            // position.
            reader->read (&frames, 0, length, (juce::int64) s["MonolithOffset"], true, false);
            // A point of 1000 comes back as about 0.03052; times 32767 that is 1000 give or take a
            // float error, which lround removes and a plain cast could cut to 999.
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (std::lround (frames.getSample (0, i) * 32767.0f), points[(size_t) i]) << name << ", frame " << i;

            if ((bool) s["LoopEnabled"])
            {
                EXPECT_LT ((int) s["LoopStart"], (int) s["LoopEnd"]) << name;
                EXPECT_LE ((int) s["LoopEnd"], length) << name;
            }
        }
    }
}

TEST (ProductSamples, AMissingCutOrForeignSoundFontIsAClearErrorAndWritesNothing)
{
    ovra::test::ScopedTempDir tmp;
    juce::MemoryBlock whole;
    ASSERT_TRUE (soundFontFile().loadFileAsData (whole));

    // Writes the first bytes of the real file under a new name. The jmin keeps the copy inside the
    // loaded block should the SoundFont be smaller than the size asked for.
    const auto cut = [&] (const char* name, size_t bytes)
    {
        const auto f = tmp.dir.getChildFile (name);
        f.replaceWithData (whole.getData(), juce::jmin (bytes, whole.getSize()));
        return f;
    };
    // A plain open of a FIFO for reading blocks until a writer comes, and none does here: a build
    // that tried it would hang instead of failing.
    const auto fifo = tmp.dir.getChildFile ("fifo.sf2");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto text = tmp.dir.getChildFile ("text.sf2");
    // The text begins with the RIFF letters, so a check of the first four bytes alone would accept
    // it.
    text.replaceWithText ("RIFF, but not a SoundFont at all");

    struct Case { juce::File file; const char* says; };
    const Case cases[] = {
        { tmp.dir.getChildFile ("none.sf2"), "cannot open" },
        { fifo, "cannot open" },
        { text, "is no SoundFont 2 file" },
        { cut ("head.sf2", 4096), "is truncated" },                // inside the sample data
        { cut ("tail.sf2", whole.getSize() - 100), "is truncated" }, // inside the preset data
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Each case has its own output folder, for example out-head, so a file left by one case
        // can't be blamed on another.
        const auto out = tmp.dir.getChildFile ("out-" + c.file.getFileNameWithoutExtension());
        ps::Output output;
        const auto r = ps::build (c.file, out, output);
        ASSERT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().contains (c.says)) << r.getErrorMessage();
        EXPECT_FALSE (out.getChildFile (juce::String (ps::archiveName) + ".zt1").exists());
        EXPECT_FALSE (out.getChildFile ("SampleMaps.xml").exists());
    }

    // The build step: one line on stderr and a failed exit, no crash.
    ovra::test::SpawnedProcess tool;
    ASSERT_TRUE (tool.start ({ ovra::test::binaryDir().getChildFile ("bin/ovra-product-samples").getFullPathName(),
                               cut ("step.sf2", 100000).getFullPathName(), tmp.dir.getChildFile ("step").getFullPathName() }));
    const auto said = tool.readAllOutput (30000);
    ASSERT_TRUE (tool.waitForExit (30000));
    EXPECT_EQ (tool.getExitCode(), 1);
    EXPECT_EQ (tool.getSignal(), 0);
    EXPECT_TRUE (said.startsWith ("ovra-product-samples: ") && said.contains ("is truncated")) << said;
    // trim() takes off the final line break; any that is left would mean a second line.
    EXPECT_EQ (said.trim().indexOfChar ('\n'), -1) << said;
}
} // namespace productSamplesTest
