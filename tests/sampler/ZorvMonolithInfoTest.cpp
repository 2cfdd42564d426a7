/*
 * Checks that a monolith set is laid out into parts and samples, read back exactly, and refused
 * with a precise error when its map or files are bad. Test files come from writeMonolithSet, which
 * stores recordings, or from writeUncompressed, which stores a plain ramp of 16-bit frames. A
 * ZorvMonolithInfo takes the file list when it is built and the sample map in readSampleLayout,
 * which has to run before parts, samples or readers are asked for. Loading failures leave
 * readSampleLayout as a LoadingError, whose file name and text the damage tests compare. The last
 * test covers path splitting and needs no layout.
 */
#include "sampler/SamplePaths.h"
#include "sampler/StreamingSamplerSound.h"
#include "sampler/ZorvMonolithInfo.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zorvMonolithInfoTest
{
using ovra::ZorvMonolithInfo;
using ovra::fixtures::MonolithLayout;
using ovra::fixtures::MonolithSet;
using ovra::fixtures::Recording;
using LoadingError = ovra::StreamingSamplerSound::LoadingError;

// Builds the info and reads its layout in one go. A LoadingError is not caught here, so a set that
// should load but doesn't fails the calling test.
ZorvMonolithInfo::Ptr laidOut (const MonolithSet& set)
{
    ZorvMonolithInfo::Ptr info (new ZorvMonolithInfo (set.files));
    info->readSampleLayout (set.sampleMap);
    return info;
}

/** Reads a sample's frames through its sub-section reader in pieces of the given length, as the
    streaming code does, and compares every frame with the recording. */
void expectExactFrames (const ZorvMonolithInfo& info, int part, int sampleIndex, const Recording& r, bool leftOnly, int piece)
{
    // The sample index comes first and the part second here, the reverse of getSampleInfo (part,
    // sampleIndex). Both are plain ints, so the compiler won't notice a swap.
    auto reader = info.createSubSectionReader (sampleIndex, part);
    // ASSERT macros return from the current function only, which is why this helper is void. After
    // a failure the caller's loop still goes on to the next sample.
    ASSERT_NE (reader, nullptr);
    const int length = r.audio.getNumSamples();
    ASSERT_EQ (reader->lengthInSamples, length);

    const int channels = info.isMonoFile (part) ? 1 : 2;
    // Integer frames (false means not float), so the comparison below can be exact. The buffer
    // holds one piece and is reused for each.
    zorv::CodecSampleBuffer target (false, channels, piece);

    for (int start = 0; start < length; start += piece)
    {
        // The last piece may be shorter: 4000 frames in pieces of 1500 are read as 1500, 1500 and
        // 1000. The buffer's tail then still holds frames of the piece before, so the comparison
        // stops at n as well.
        const int n = juce::jmin (piece, length - start);
        {
            // The lock belongs to the part and is held for the read alone; the scope ends before
            // the comparison.
            const juce::ScopedLock sl (info.getDecoderLock (part));
            ASSERT_TRUE (reader->readIntoSampleBuffer (target, 0, n, start));
        }

        // With leftOnly the part is compared with the recording's first channel, as a mono
        // microphone part holds only one channel of a stereo recording.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (samplerFixtures::frameValue (target, c, i), r.value (leftOnly ? 0 : c, start + i))
                    << r.name << " part " << part << " channel " << c << " frame " << start + i;
    }
}

// Returns the file it was given, so that a call can stand wherever a juce::File is expected.
juce::File writeBytes (const juce::File& f, const juce::MemoryBlock& data)
{
    f.replaceWithData (data.getData(), data.getSize());
    return f;
}

/** An uncompressed monolith: the version byte (1 mono, 0 stereo), then numFrames 16-bit frames. */
juce::File writeUncompressed (const juce::File& f, int channels, int numFrames)
{
    // The loop runs over single values, not frames, so stereo takes two steps per frame. The ramp
    // fits 16 bits for up to 5110 values (5109 * 7 - 3000 = 32763); the longest file written here
    // has 5000.
    juce::MemoryOutputStream out;
    out.writeByte (channels == 1 ? 1 : 0);
    for (int i = 0; i < numFrames * channels; ++i)
        out.writeShort ((short) (i * 7 - 3000));
    return writeBytes (f, out.getMemoryBlock());
}

// A map entry for one sample, its offset and length counted in frames. Tests add children or
// change properties afterwards to get the layout they need. The nullptr arguments mean that no
// undo manager records the changes.
juce::ValueTree sampleTree (const juce::String& name, juce::int64 offset, juce::int64 length)
{
    juce::ValueTree s ("sample");
    s.setProperty ("FileName", name, nullptr);
    s.setProperty ("MonolithOffset", offset, nullptr);
    s.setProperty ("MonolithLength", length, nullptr);
    s.setProperty ("SampleRate", 44100.0, nullptr);
    return s;
}

//==============================================================================
TEST (ZorvMonolithInfo, EverySubSectionReaderGivesItsSampleExactly)
{
    const auto& mono = samplerFixtures::recordings (1);
    const auto& stereo = samplerFixtures::recordings (2);
    ASSERT_FALSE (mono.empty()) << "no SoundFont recordings (scripts/setup installs fluid-soundfont-gm)";
    ASSERT_FALSE (stereo.empty());

    ovra::test::ScopedTempDir tmp;

    struct Case
    {
        const std::vector<Recording>* recordings;
        MonolithLayout layout;
        const char* reference;
        // The number of parts the layout must yield, one for each monolith file of the set.
        int parts;
    };

    for (const auto& c : { Case { &mono, MonolithLayout::onePart, "Fixture/Mono", 1 }, Case { &stereo, MonolithLayout::onePart, "Fixture/Stereo", 1 },
                           Case { &stereo, MonolithLayout::microphones, "Fixture/Mics", 2 }, Case { &mono, MonolithLayout::split, "Fixture/Split", 2 } })
    {
        // All cases write into the same directory; their differing references keep the files
        // apart.
        SCOPED_TRACE (c.reference);
        const auto set = ovra::fixtures::writeMonolithSet (*c.recordings, tmp.dir, c.reference, c.layout);
        const auto info = laidOut (set);

        EXPECT_EQ (info->getId().toString(), c.reference);
        ASSERT_EQ (info->getNumParts(), c.parts);
        EXPECT_EQ (info->getNumSamples(), (int) c.recordings->size());

        // These show that the recordings really exercise partial blocks of 4096 frames. An offset
        // of 5000, for instance, lies 904 frames into the second block, so the reader must skip to
        // it. If all samples were aligned, the exact comparison would prove much less.
        bool startsInsideABlock = false, endsInsideABlock = false;

        for (int part = 0; part < c.parts; ++part)
        {
            // In the microphone layout the first part is mono and the second stereo, whatever the
            // recordings are. In the other layouts the flag follows the recordings' channel count.
            EXPECT_EQ (info->isMonoFile (part), c.layout == MonolithLayout::microphones ? part == 0 : c.recordings->front().audio.getNumChannels() == 1);

            for (int i = 0; i < info->getNumSamples(); ++i)
            {
                // Contents and offsets are indexed by part, then by sample. A split part still
                // counts every sample of the map, so the samples it doesn't hold are null here.
                const auto* r = set.contents[(size_t) part][(size_t) i];
                if (r == nullptr)
                    continue; // a split part without this sample

                const auto offset = set.offsets[(size_t) part][(size_t) i];
                startsInsideABlock |= offset % 4096 != 0;
                endsInsideABlock |= (offset + r->audio.getNumSamples()) % 4096 != 0;

                EXPECT_EQ (info->getSampleInfo (part, i)->sampleRate, r->sampleRate);
                // Pieces of 1500 frames don't divide a block of 4096 evenly, so some reads cross a
                // block boundary: from a block's start, the third piece covers frames 3000 to
                // 4499.
                expectExactFrames (*info, part, i, *r, c.layout == MonolithLayout::microphones && part == 0, 1500);
            }
        }

        EXPECT_TRUE (startsInsideABlock);
        EXPECT_TRUE (endsInsideABlock);
    }
}

TEST (ZorvMonolithInfo, ReaderForOneSampleHasItsOwnRateAndFloatFrames)
{
    const auto& mono = samplerFixtures::recordings (1);
    ASSERT_FALSE (mono.empty());
    ovra::test::ScopedTempDir tmp;
    const auto set = ovra::fixtures::writeMonolithSet (mono, tmp.dir, "Fixture/Mono", MonolithLayout::onePart);
    const auto info = laidOut (set);

    const auto& r = mono[2];
    auto reader = info->createReaderForSample (2, 0);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, r.sampleRate);
    EXPECT_EQ (reader->lengthInSamples, r.audio.getNumSamples());

    juce::AudioBuffer<float> b (1, r.audio.getNumSamples());
    // The two flags ask for the left channel and not the right, matching the one-channel buffer.
    ASSERT_TRUE (reader->read (&b, 0, b.getNumSamples(), 0, true, false));
    // Scaling and rounding to the nearest integer gives the 16-bit value back; plain truncation
    // would turn 99.99 into 99. Every seventh frame is compared.
    for (int i = 0; i < b.getNumSamples(); i += 7)
        ASSERT_EQ (std::lround (b.getSample (0, i) * 32767.0f), r.value (0, i)) << i;

    // A sample index past the end, a part past the only one and a negative index all give a null
    // reader instead of an exception.
    EXPECT_EQ (info->createReaderForSample (4, 0), nullptr);
    EXPECT_EQ (info->createSubSectionReader (0, 1), nullptr);
    EXPECT_EQ (info->createSubSectionReader (-1, 0), nullptr);
}

TEST (ZorvMonolithInfo, LayoutFollowsMicrophoneChildrenAndSplitAmount)
{
    ovra::test::ScopedTempDir tmp;
    juce::Array<juce::File> files;
    for (int i = 0; i < 3; ++i)
        files.add (writeUncompressed (tmp.dir.getChildFile ("Keys_Soft.pfv" + juce::String (i + 1)), 1, 5000));

    // Three microphone children: part k carries the k-th child's name and the sample's range.
    juce::ValueTree mics ("samplemap");
    // The ranges are frames 100 to 999 and 1100 to 1999, both well within the 5000 frames of each
    // file.
    for (int s = 0; s < 2; ++s)
    {
        auto sample = sampleTree ("S" + juce::String (s), 100 + s * 1000, 900);
        for (int m = 0; m < 3; ++m)
        {
            // The child has a name only, so its part must take offset and length from the parent
            // sample.
            juce::ValueTree mic ("file");
            mic.setProperty ("FileName", "S" + juce::String (s) + "_mic" + juce::String (m), nullptr);
            sample.appendChild (mic, nullptr);
        }
        mics.appendChild (sample, nullptr);
    }

    ZorvMonolithInfo micInfo (files);
    micInfo.readSampleLayout (mics);
    // The id comes from the file name: the extension goes and the underscore becomes a slash.
    EXPECT_EQ (micInfo.getId().toString(), "Keys/Soft");
    ASSERT_EQ (micInfo.getNumParts(), 3);
    // Part 2, sample 1: the third microphone of the second sample, whose offset is 100 + 1 * 1000.
    EXPECT_EQ (micInfo.getSampleInfo (2, 1)->fileName, "S1_mic2");
    EXPECT_EQ (micInfo.getSampleInfo (2, 1)->offset, 1100);
    EXPECT_EQ (micInfo.getSampleInfo (2, 1)->length, 900);

    // One microphone, split over three files: three lists with every sample, names empty.
    juce::ValueTree split ("samplemap");
    // The amount is a property of the whole map, the index one of each sample. Four samples get
    // the indices 0, 1, 2 and 0.
    split.setProperty ("MonolithSplitAmount", 3, nullptr);
    for (int s = 0; s < 4; ++s)
    {
        auto sample = sampleTree ("S" + juce::String (s), s * 100, 100);
        sample.setProperty ("MonolithSplitIndex", s % 3, nullptr);
        split.appendChild (sample, nullptr);
    }

    ZorvMonolithInfo splitInfo (files);
    splitInfo.readSampleLayout (split);
    ASSERT_EQ (splitInfo.getNumParts(), 3);
    for (int part = 0; part < 3; ++part)
    {
        // Sample 3 has split index 0, yet the lists of all three parts must have an entry for it,
        // so a sample index means the same in every part.
        EXPECT_NE (splitInfo.getSampleInfo (part, 3), nullptr);
        EXPECT_TRUE (splitInfo.getSampleInfo (part, 3)->fileName.isEmpty());
    }

    // One microphone, no split: one list with each sample's own name.
    juce::ValueTree single ("samplemap");
    single.appendChild (sampleTree ("Only", 0, 10), nullptr);
    ZorvMonolithInfo singleInfo (files);
    singleInfo.readSampleLayout (single);
    // Three files were passed in, but the map describes one part: the map decides the count, not
    // the file list.
    EXPECT_EQ (singleInfo.getNumParts(), 1);
    EXPECT_EQ (singleInfo.getSampleInfo (0, 0)->fileName, "Only");
}

TEST (ZorvMonolithInfo, DummyReaderDescribesTheLastFileAndEveryFileKeepsItsMonoFlag)
{
    ovra::test::ScopedTempDir tmp;

    // 2,001 bytes of mono and 4,001 bytes of stereo both describe 1,000 frames.
    for (int channels : { 1, 2 })
    {
        const auto f = writeUncompressed (tmp.dir.getChildFile ("D" + juce::String (channels) + ".pfv1"), channels, 1000);
        EXPECT_EQ (f.getSize(), 1 + 2000 * channels);
        juce::ValueTree map ("samplemap");
        map.appendChild (sampleTree ("x", 0, 10), nullptr);
        ZorvMonolithInfo info (juce::Array<juce::File> { f });
        info.readSampleLayout (map);
        // The map's only sample is 10 frames long, so the 1000 can only come from the file's size:
        // (2001 - 1) / 2 for mono, (4001 - 1) / 4 for stereo.
        EXPECT_EQ (info.getDummyReader().lengthInSamples, 1000);
        EXPECT_EQ ((int) info.getDummyReader().numChannels, channels);
        EXPECT_EQ (info.getDummyReader().getFormatName(), "OVRA Monolith");
    }

    // Ten files, mono and stereo by turns: each keeps its own flag.
    juce::Array<juce::File> files;
    juce::ValueTree map ("samplemap");
    auto sample = sampleTree ("many", 0, 50);
    for (int i = 0; i < 10; ++i)
    {
        files.add (writeUncompressed (tmp.dir.getChildFile ("Many.pfv" + juce::String (i + 1)), i % 2 == 0 ? 1 : 2, 100));
        // One child per file, since the number of children sets the number of parts.
        sample.appendChild (juce::ValueTree ("file"), nullptr);
    }
    map.appendChild (sample, nullptr);

    ZorvMonolithInfo info (files);
    info.readSampleLayout (map);
    ASSERT_EQ (info.getNumParts(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (info.isMonoFile (i), i % 2 == 0) << i;
    // Sample 0 in part 9, the last file: its range of 50 frames fits into the file's 100.
    EXPECT_NE (info.createSubSectionReader (0, 9), nullptr);
}

TEST (ZorvMonolithInfo, LoadingErrorsNameTheSampleOrTheFile)
{
    ovra::test::ScopedTempDir tmp;
    const auto good = writeUncompressed (tmp.dir.getChildFile ("Err.pfv1"), 1, 1000);
    const auto empty = writeBytes (tmp.dir.getChildFile ("Err.pfv2"), {});
    // The first byte is the letter t, neither 0 nor 1, so the file isn't taken for raw frames and
    // its header gets checked. sizeof counts the terminating zero too.
    const char junk[] = "this is no codec stream at all";
    const auto broken = writeBytes (tmp.dir.getChildFile ("Broken.pfv1"), juce::MemoryBlock (junk, sizeof (junk)));

    // A FIFO under a monolith's name: opened, it would block the loader for ever.
    const auto fifo = tmp.dir.getChildFile ("Fifo.pfv1");
    // mkfifo returns 0 on success. Stopping here otherwise keeps the FIFO case from running
    // against a path that holds no FIFO.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A ValueTree is a handle to shared data, so the children are added to the caller's tree too.
    // Each call passes a freshly made one.
    auto twoMics = [] (juce::ValueTree s)
    {
        s.appendChild (juce::ValueTree ("file"), nullptr);
        s.appendChild (juce::ValueTree ("file"), nullptr);
        return s;
    };

    auto noOffset = sampleTree ("Piano C3", 0, 10);
    noOffset.removeProperty ("MonolithOffset", nullptr);
    // The map gets no MonolithSplitAmount, so it counts as having one file and index 3 is out of
    // range.
    auto badSplit = sampleTree ("Piano D3", 0, 10);
    badSplit.setProperty ("MonolithSplitIndex", 3, nullptr);

    struct Case
    {
        const char* what;
        juce::Array<juce::File> files;
        juce::ValueTree sample;
        // For an error in the map, fileName is the sample's name and the text starts with a line
        // break to follow it; for an error in a file, it is the full path.
        juce::String fileName, text;
    };

    // In the last case the map needs two parts but one file is passed. The error still names the
    // path the second part would have, with the extension counted up to pfv2.
    const Case cases[] = {
        { "no offset", { good }, noOffset, "Piano C3", "\nhas no monolith metadata (probably an export error)" },
        { "second file empty", { good, empty }, twoMics (sampleTree ("x", 0, 10)), empty.getFullPathName(), "File is corrupt" },
        { "not a codec stream", { broken }, sampleTree ("x", 0, 10), broken.getFullPathName(), "File is corrupt: the header's check word is wrong" },
        { "split index naming no file", { good }, badSplit, "Piano D3", "\nhas the monolith split index 3, but the map has 1 monolith file" },
        { "a FIFO", { fifo }, sampleTree ("x", 0, 10), fifo.getFullPathName(), "the file is not a regular file (a FIFO, a device or a socket)" },
        { "fewer files than parts", { good }, twoMics (sampleTree ("x", 0, 10)), tmp.dir.getChildFile ("Err.pfv2").getFullPathName(), "File is missing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree map ("samplemap");
        map.appendChild (sampleTree ("first", 0, 10), nullptr);
        // The sample under test comes second, after a well-formed one, so an error about the map
        // has to name the right sample and not simply the first.
        map.appendChild (c.sample, nullptr);
        // Gives the first sample two microphones as well, so that both samples describe the same
        // parts and only the files are at issue.
        if (c.sample.getNumChildren() > 0)
            map.getChild (0).copyPropertiesAndChildrenFrom (twoMics (sampleTree ("first", 0, 10)), nullptr);

        ZorvMonolithInfo info (c.files);
        try
        {
            info.readSampleLayout (map);
            // Reached only if nothing was thrown. It doesn't end the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "no loading error";
        }
        catch (const LoadingError& e)
        {
            EXPECT_EQ (e.fileName, c.fileName);
            EXPECT_EQ (e.errorDescription, c.text);
        }
    }
}

// A monolith file replaced by random bytes (behind the codec's own header or not) or cut short is
// refused when its map loads, naming the file, instead of playing noise or silence. Files whose
// first byte says "uncompressed" hold raw frames, which any bytes are, so the generator leaves
// those out.
TEST (ZorvMonolithInfo, RandomAndTruncatedMonolithsAreRefusedNamingTheFile)
{
    ovra::test::ScopedTempDir tmp;
    const auto& recs = samplerFixtures::recordings (2);
    const auto set = ovra::fixtures::writeMonolithSet (recs, tmp.dir, "Dmg/Set", MonolithLayout::onePart, true);
    ASSERT_EQ (set.files.size(), 1);
    // Without this check, a set that never loads would make every trial below pass for the wrong
    // reason.
    laidOut (set); // the intact set loads

    juce::MemoryBlock original;
    ASSERT_TRUE (set.files[0].loadFileAsData (original));
    const auto* bytes = static_cast<const juce::uint8*> (original.getData());

    // The header's length: version, check word, flags, block count, then the offset table.
    const auto numBlocks = (size_t) juce::ByteOrder::littleEndianInt (bytes + 7);
    const size_t headerBytes = 11 + 4 * numBlocks;
    ASSERT_GT (numBlocks, 2u);
    ASSERT_LT (headerBytes, original.getSize());

    // The fixed seed repeats the same damage on every run, so a failing trial number can be
    // reproduced.
    juce::Random random (254);
    // This is the path of the set's only file. Each trial overwrites it, and set.files then leads
    // the loader to the damaged bytes.
    const auto damaged = tmp.dir.getChildFile ("Dmg_Set.pfv1");

    for (int trial = 0; trial < 60; ++trial)
    {
        // A fresh copy for each trial, so damage doesn't add up. The original must stay untouched,
        // as bytes points into it and the block offsets are read from there.
        juce::MemoryBlock data (original);
        auto* d = static_cast<juce::uint8*> (data.getData());
        const char* what = "";

        // Sixty trials give twenty of each kind of damage.
        switch (trial % 3)
        {
            case 0: // random bytes throughout
                what = "random file";
                for (size_t b = 0; b < data.getSize(); ++b)
                    d[b] = (juce::uint8) random.nextInt (256);
                // Puts the first byte in the range 2 to 255, so it can't be 0 or 1, which would
                // mark raw frames.
                d[0] = (juce::uint8) (2 + random.nextInt (254));
                break;
            case 1: // the header kept, random bytes from a random block's start on
            {
                what = "random blocks";
                const auto block = (size_t) random.nextInt ((int) numBlocks);
                // Table entries count from the end of the header, hence the added headerBytes.
                // Blocks before the chosen one stay intact, so the loader has to notice damage
                // that begins late in the file.
                for (auto b = headerBytes + juce::ByteOrder::littleEndianInt (bytes + 11 + 4 * block); b < data.getSize(); ++b)
                    d[b] = (juce::uint8) random.nextInt (256);
                break;
            }
            default: // cut anywhere after the version byte
                what = "truncated";
                // The new size lies between 1 and the original size minus 2: for 1000 bytes,
                // nextInt (998) gives 0 to 997, so 1 to 998 bytes remain.
                data.setSize (1 + (size_t) random.nextInt ((int) original.getSize() - 2));
                break;
        }

        SCOPED_TRACE (juce::String (what) + " " + juce::String (trial));
        ASSERT_TRUE (damaged.replaceWithData (data.getData(), data.getSize()));

        ZorvMonolithInfo info (set.files);
        try
        {
            info.readSampleLayout (set.sampleMap);
            ADD_FAILURE() << "no loading error";
        }
        catch (const LoadingError& e)
        {
            EXPECT_EQ (e.fileName, damaged.getFullPathName());
            // Only the start of the text is fixed, because which check fails first depends on the
            // damage.
            EXPECT_TRUE (e.errorDescription.startsWith ("File is corrupt: ")) << e.errorDescription;
        }
    }
}

TEST (SamplePaths, SplitAtBothSeparators)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };

    // Both separators count on every platform, even mixed in one path. A dot in a folder name, as
    // in a.b or folder.d, must not be taken for the start of an extension.
    for (const auto& c : { Case { "/libs/Strings_Long.pfv1", "Strings_Long.pfv1", "pfv1", "Strings_Long" },
                           Case { "C:\\Libs\\Strings_Long.pfv1", "Strings_Long.pfv1", "pfv1", "Strings_Long" },
                           Case { "C:\\Libs/mixed\\a.b/Take", "Take", "", "Take" },
                           Case { "Piano.wav", "Piano.wav", "wav", "Piano" },
                           Case { "folder.d\\noext", "noext", "", "noext" } })
    {
        EXPECT_EQ (ovra::samplePaths::fileNamePart (c.path), c.name) << c.path;
        EXPECT_EQ (ovra::samplePaths::extensionPart (c.path), c.extension) << c.path;
        EXPECT_EQ (ovra::samplePaths::fileNameWithoutExtension (c.path), c.withoutExtension) << c.path;
    }

    // The id is there without readSampleLayout, and the test creates no such file: the name alone
    // is enough.
    ZorvMonolithInfo info (juce::Array<juce::File> { juce::File ("/libs/Strings_Long.pfv1") });
    EXPECT_EQ (info.getId().toString(), "Strings/Long");
}
} // namespace zorvMonolithInfoTest
