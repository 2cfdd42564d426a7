/*
 * Tests compression, expansion and plain conversion between text, value trees, memory blocks and
 * files, along with the error texts and the state of the target after a failure. Most tests
 * compress known content into a frame, expand it with the same compressor and compare. Others
 * damage a frame, append bytes to it or claim impossible sizes, and expect a refusal or just the
 * first frame's content. The last test builds frames with four dictionaries and tries each of them
 * with every expander. Tests that need files work in the fixture's temporary folder.
 */
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <sys/resource.h>
#include <csignal>

namespace
{
using Plain = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

// The size is passed separately so that zero bytes can be part of the content: size 4 for "abc"
// includes the terminator.
juce::MemoryBlock bytesOf (const char* text, size_t size) { return { text, size }; }

// The same size and seed always give the same bytes, so a test can call this again to get the
// expected content instead of keeping a copy. Random bytes also do not shrink when compressed.
juce::MemoryBlock noise (size_t size, juce::int64 seed)
{
    juce::MemoryBlock block (size);
    juce::Random r (seed);
    r.fillBitsRandomly (block.getData(), size);
    return block;
}

// Mixes string, double, int and bool properties with child trees, so the different value types
// pass through the binary tree form. Each call builds a new tree, and comparisons therefore need
// isEquivalentTo: the == of ValueTree only tells whether two handles share the same data.
juce::ValueTree sampleTree()
{
    juce::ValueTree tree ("Processor");
    tree.setProperty ("Type", "SynthChain", nullptr);
    tree.setProperty ("Gain", 0.5, nullptr);
    tree.setProperty ("VoiceLimit", 256, nullptr);
    tree.setProperty ("Bypassed", false, nullptr);

    for (int i = 0; i < 20; ++i)
    {
        juce::ValueTree child ("sample");
        child.setProperty ("Root", i + 40, nullptr);
        child.setProperty ("FileName", "{PROJECT_FOLDER}Piano_" + juce::String (i) + ".wav", nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

// Reads the size from the frame header without expanding anything. For a missing size or an
// invalid header zstd returns special, very large values.
juce::uint64 contentSizeOf (const juce::MemoryBlock& frame)
{
    return ZSTD_getFrameContentSize (frame.getData(), frame.getSize());
}

// Compresses source into the frame holder, expands it into a fresh target, and returns both results.
template <class Source, class Holder, class Target>
void roundTrip (const Source& source, Holder frameHolder, Target& restored)
{
    // The holder is taken by value: a copied File still names the same file, and a copied block
    // stays local. A failed ASSERT leaves only this function, so the caller goes on to its own
    // comparison.
    Plain compressor;
    ASSERT_TRUE (compressor.compress (source, frameHolder).wasOk());
    const auto expanded = compressor.expand (frameHolder, restored);
    ASSERT_TRUE (expanded.wasOk()) << expanded.getErrorMessage();
}

class ZCompressorTest : public ::testing::Test
{
protected:
    ovra::test::ScopedTempDir temp;
    juce::File file (const juce::String& name) const { return temp.dir.getChildFile (name); }
};

TEST_F (ZCompressorTest, EverySourceRoundTripsThroughEveryFrameHolder)
{
    // Some letters here take two bytes in UTF-8, so a mix-up of character count and byte count
    // would show.
    const juce::String text ("Grüße, Orvenilde");
    const auto tree = sampleTree();
    const auto block = noise (5000, 1);
    auto sourceFile = file ("source.txt");
    ASSERT_TRUE (sourceFile.replaceWithText ("some text in a file\nwith two lines"));

    for (const auto& holderName : { "memory", "file" })
    {
        SCOPED_TRACE (holderName);
        const bool inFile = juce::String (holderName) == "file";
        auto frameFile = file ("frame.zst");
        juce::MemoryBlock frameBlock;

        // The holder is chosen at run time but has a different type in each branch, so both
        // branches are compiled for every pair of source and target.
        auto check = [&] (const auto& source, auto& restored)
        {
            if (inFile)
                roundTrip (source, frameFile, restored);
            else
                roundTrip (source, frameBlock, restored);
        };

        juce::String restoredText;
        check (text, restoredText);
        EXPECT_EQ (restoredText, text);

        juce::ValueTree restoredTree;
        check (tree, restoredTree);
        EXPECT_TRUE (restoredTree.isEquivalentTo (tree));

        juce::MemoryBlock restoredBlock;
        check (block, restoredBlock);
        EXPECT_EQ (restoredBlock, block);

        // The test does not create the folder "nested", so the expansion has to do it.
        auto restoredFile = file (juce::String ("nested/restored-") + holderName + ".txt");
        check (sourceFile, restoredFile);
        EXPECT_EQ (restoredFile.loadFileAsString(), sourceFile.loadFileAsString());

        // A text frame expands into the bytes of the text (UTF-8 and one zero byte).
        check (text, restoredBlock);
        // The block still holds the 5000 noise bytes from above, so this also shows that old
        // content is replaced, not appended to.
        EXPECT_EQ (restoredBlock, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1));
    }
}

TEST_F (ZCompressorTest, ConvertsBetweenTypesWithoutCompressing)
{
    Plain compressor;

    auto abcFile = file ("abc.bin");
    ASSERT_TRUE (compressor.convert (juce::String ("abc"), abcFile).wasOk());
    juce::MemoryBlock abcBytes;
    abcFile.loadFileAsData (abcBytes);
    // Three letters and the zero byte: a converted text has the same bytes as the content of a
    // compressed one.
    EXPECT_EQ (abcBytes, bytesOf ("abc", 4));

    juce::String back;
    ASSERT_TRUE (compressor.convert (abcFile, back).wasOk());
    EXPECT_EQ (back, "abc");

    juce::MemoryBlock treeBytes;
    ASSERT_TRUE (compressor.convert (sampleTree(), treeBytes).wasOk());
    juce::ValueTree tree;
    ASSERT_TRUE (compressor.convert (treeBytes, tree).wasOk());
    EXPECT_TRUE (tree.isEquivalentTo (sampleTree()));

    // Between two files nothing is copied: the target names the source.
    auto target = file ("never-written.bin");
    ASSERT_TRUE (compressor.convert (abcFile, target).wasOk());
    // The File object itself was changed and now names abc.bin. Later writes through it would go
    // to the source.
    EXPECT_EQ (target, abcFile);
    EXPECT_FALSE (file ("never-written.bin").exists());
}

bool same (const juce::String& a, const juce::String& b) { return a == b; }
bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b) { return a == b; }
bool same (const juce::ValueTree& a, const juce::ValueTree& b) { return a.isEquivalentTo (b); }
// Compares contents, not paths, because source and target usually have different names. A file
// that cannot be loaded counts as different.
bool same (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock first, second;
    return a.loadFileAsData (first) && b.loadFileAsData (second) && first == second;
}

TEST_F (ZCompressorTest, ConvertsEveryPairOfTypes)
{
    // The same content in each of the types that can hold it; every conversion between them keeps it.
    int fileCount = 0;
    // The counter gives each conversion a new path, so no result can come from an earlier one.
    auto newFile = [&] { return file ("convert-" + juce::String (++fileCount)); };
    auto fileWith = [&] (const juce::MemoryBlock& bytes)
    {
        auto f = newFile();
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    };

    // The two nested folds pair every value with every other and with itself: three values make
    // nine conversions.
    auto checkAll = [&] (const auto&... values)
    {
        auto from = [&] (const auto& source)
        {
            auto to = [&] (const auto& expected)
            {
                // Other targets start out empty, but a File must name a path before something can
                // be written to it. From file to file the target then changes to name the source,
                // which still passes because same() compares contents.
                std::decay_t<decltype (expected)> target;
                if constexpr (std::is_same_v<std::decay_t<decltype (expected)>, juce::File>)
                    target = newFile();

                Plain compressor;
                const auto result = compressor.convert (source, target);
                ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
                EXPECT_TRUE (same (target, expected));
            };
            (to (values), ...);
        };
        (from (values), ...);
    };

    const juce::MemoryBlock textBytes ("abc", 4);
    checkAll (juce::String ("abc"), textBytes, fileWith (textBytes));

    juce::MemoryOutputStream treeStream;
    // The tree's stream bytes serve as its block and file form, so all three values describe the
    // same tree.
    sampleTree().writeToStream (treeStream);
    checkAll (sampleTree(), treeStream.getMemoryBlock(), fileWith (treeStream.getMemoryBlock()));
}

TEST_F (ZCompressorTest, StringAbcIsStoredWithItsZeroByte)
{
    Plain compressor;
    juce::MemoryBlock frame;
    ASSERT_TRUE (compressor.compress (juce::String ("abc"), frame).wasOk());
    EXPECT_EQ (contentSizeOf (frame), 4u);

    juce::MemoryBlock content;
    ASSERT_TRUE (compressor.expand (frame, content).wasOk());
    EXPECT_EQ (content, bytesOf ("abc", 4));

    juce::String text;
    ASSERT_TRUE (compressor.expand (frame, text).wasOk());
    EXPECT_EQ (text, "abc");
}

TEST_F (ZCompressorTest, EmptyContent)
{
    Plain compressor;
    juce::MemoryBlock frame;
    ASSERT_TRUE (compressor.compress (juce::MemoryBlock(), frame).wasOk());
    // A size of 0 is stored in the header. That is different from a frame whose size is unknown.
    EXPECT_EQ (contentSizeOf (frame), 0u);

    // The old bytes make sure that the empty result comes from the expansion and was not there
    // from the start.
    juce::MemoryBlock block = bytesOf ("old", 3);
    ASSERT_TRUE (compressor.expand (frame, block).wasOk());
    EXPECT_TRUE (block.isEmpty());

    // A stored text has at least its zero byte and a stored tree at least a type name, so zero
    // bytes are neither, and both targets refuse them.
    juce::String text;
    EXPECT_EQ (compressor.expand (frame, text).getErrorMessage(), "Creation from memory failed");
    juce::ValueTree tree;
    EXPECT_EQ (compressor.expand (frame, tree).getErrorMessage(), "Creation from memory failed");

    // Zero bytes into a file delete it.
    auto existing = file ("existing.txt");
    ASSERT_TRUE (existing.replaceWithText ("content"));
    ASSERT_TRUE (compressor.expand (frame, existing).wasOk());
    EXPECT_FALSE (existing.exists());

    // A missing source file counts as empty.
    juce::MemoryBlock fromMissing;
    ASSERT_TRUE (compressor.compress (file ("missing.txt"), fromMissing).wasOk());
    EXPECT_EQ (contentSizeOf (fromMissing), 0u);
}

TEST_F (ZCompressorTest, FailuresReportTheirTexts)
{
    Plain compressor;
    juce::String stringTarget;
    juce::ValueTree treeTarget;
    juce::MemoryBlock blockTarget;

    juce::MemoryBlock textFrame;
    ASSERT_TRUE (compressor.compress (juce::String ("text"), textFrame).wasOk());
    juce::MemoryBlock noTreeFrame;
    // The leading zero byte reads as an empty type name, which does not make a valid tree.
    ASSERT_TRUE (compressor.compress (bytesOf ("\0abc", 4), noTreeFrame).wasOk());
    juce::MemoryBlock invalidUtf8Frame;
    // The bytes 0xff and 0xfe never occur in valid UTF-8.
    ASSERT_TRUE (compressor.compress (bytesOf ("ab\xff\xfe", 4), invalidUtf8Frame).wasOk());
    // Only the last byte is missing, so the header still gives the content size. The error
    // therefore comes from zstd's decompression and not from the size lookup.
    const auto truncated = juce::MemoryBlock (textFrame.getData(), textFrame.getSize() - 1);

    // A frame header claiming a terabyte of content from a few bytes.
    const unsigned char hugeHeader[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xe0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0 };
    const juce::MemoryBlock hugeFrame (hugeHeader, sizeof (hugeHeader));

    // The calls run while this array is initialised, from top to bottom, on one compressor and the
    // shared targets. blockTarget is empty here and also serves as the source of several compress
    // calls. A new case that fills it would change the ones after it.
    const struct
    {
        const char* name;
        juce::Result result;
        juce::String expected;
    } cases[] = {
        { "compress into String", compressor.compress (blockTarget, stringTarget), "Can't use String as target for compression" },
        { "compress into Value", compressor.compress (blockTarget, treeTarget), "Can't use Value as target for compression" },
        { "compress missing file into String", compressor.compress (file ("missing"), stringTarget), "Can't use String as target for compression" },
        { "compress missing file into Value", compressor.compress (file ("missing"), treeTarget), "Can't use Value as target for compression" },
        { "convert Value into String", compressor.convert (sampleTree(), stringTarget), "Can't use String as target for Value" },
        { "unreadable source", compressor.compress (temp.dir, blockTarget), "Writing to memory failed" },
        { "no tree into Value", compressor.expand (noTreeFrame, treeTarget), "Creation from memory failed" },
        { "broken UTF-8 into String", compressor.expand (invalidUtf8Frame, stringTarget), "Creation from memory failed" },
        { "folder as file target", compressor.compress (blockTarget, temp.dir), "Creation from memory failed" },
        { "expand empty block", compressor.expand (juce::MemoryBlock(), blockTarget), "Can't resolve content size" },
        { "expand plain text", compressor.expand (bytesOf ("plain text, no frame", 20), blockTarget), "Can't resolve content size" },
        { "expand truncated frame", compressor.expand (truncated, blockTarget), ZSTD_getErrorString (ZSTD_error_srcSize_wrong) },
        { "impossible content size", compressor.expand (hugeFrame, blockTarget), "Data corruption detected" },
    };

    // The calls are already done, so the loop only compares the stored results and reports each
    // mismatch under its case name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (c.result.failed());
        EXPECT_EQ (c.result.getErrorMessage(), c.expected);
    }

    // The compressor stays usable after every failure.
    juce::String text;
    ASSERT_TRUE (compressor.expand (textFrame, text).wasOk());
    EXPECT_EQ (text, "text");
}

TEST_F (ZCompressorTest, IncompressibleInputAlwaysFitsItsFrame)
{
    // Noise gains nothing from compression, so a frame ends up larger than its input and an output
    // buffer of the input's size would be too small. The largest size also needs several zstd
    // blocks, which hold at most 128 KiB each.
    for (size_t size : { (size_t) 100, (size_t) 10000, (size_t) 300000 })
    {
        SCOPED_TRACE (size);
        Plain compressor;
        const auto input = noise (size, (juce::int64) size);
        juce::MemoryBlock frame, restored;
        const auto compressed = compressor.compress (input, frame);
        ASSERT_TRUE (compressed.wasOk()) << compressed.getErrorMessage();
        ASSERT_TRUE (compressor.expand (frame, restored).wasOk());
        EXPECT_EQ (restored, input);
    }
}

TEST_F (ZCompressorTest, SmallExpansionAfterLargeOneKeepsOnlyItsOwnBytes)
{
    Plain compressor;
    juce::MemoryBlock large, small, content;
    ASSERT_TRUE (compressor.compress (noise (1000, 7), large).wasOk());
    ASSERT_TRUE (compressor.compress (noise (10, 8), small).wasOk());
    ASSERT_TRUE (compressor.expand (large, content).wasOk());
    // The target still holds 1000 bytes. It has to shrink to 10, or the end of the earlier content
    // would remain behind the new one.
    ASSERT_TRUE (compressor.expand (small, content).wasOk());
    EXPECT_EQ (content, noise (10, 8));
}

TEST_F (ZCompressorTest, OnlyTheFirstFrameOfTheBytesIsExpanded)
{
    Plain compressor;
    const auto content = noise (3000, 11);
    juce::MemoryBlock frame, second, empty;
    ASSERT_TRUE (compressor.compress (content, frame).wasOk());
    ASSERT_TRUE (compressor.compress (noise (500, 12), second).wasOk());
    ASSERT_TRUE (compressor.compress (juce::MemoryBlock(), empty).wasOk());

    // zstd's one-call decompression goes on to a frame that follows and fails on bytes that are no
    // frame. Given the whole block, it would not produce just the first frame's content.
    const std::pair<const char*, juce::MemoryBlock> behind[] = {
        { "garbage", bytesOf ("not a frame", 11) }, { "another frame", second }, { "an empty frame", empty } };

    for (const auto& [what, extra] : behind)
    {
        SCOPED_TRACE (what);
        // Works on a copy, so each round appends to the bare frame and not to the result of the
        // round before.
        auto bytes = frame;
        bytes.append (extra.getData(), extra.getSize());

        juce::MemoryBlock target ("old", 3);
        ASSERT_TRUE (compressor.expand (bytes, target).wasOk());
        EXPECT_EQ (target, content);

        // The same bytes are expanded in place as well, where the block is both source and target.
        ASSERT_TRUE (compressor.expandInPlace (bytes).wasOk());
        EXPECT_EQ (bytes, content);
    }
}

TEST_F (ZCompressorTest, InplaceOperationsLeaveTheBlockAloneOnFailure)
{
    Plain compressor;
    auto block = noise (2000, 3);
    const auto original = block;
    ASSERT_TRUE (compressor.compressInPlace (block).wasOk());
    EXPECT_NE (block, original);
    ASSERT_TRUE (compressor.expandInPlace (block).wasOk());
    EXPECT_EQ (block, original);

    // The block now holds expanded noise again, which is no frame, so this call must fail without
    // touching it.
    const auto failed = compressor.expandInPlace (block);
    EXPECT_EQ (failed.getErrorMessage(), "Can't resolve content size");
    EXPECT_EQ (block, original);
}

TEST_F (ZCompressorTest, InPlaceExpansionRefusesContentAboveTheLimit)
{
    Plain compressor;
    juce::MemoryBlock block (2 * 1024 * 1024, true); // zeros: a tiny frame claiming 2 MiB
    ASSERT_TRUE (compressor.compressInPlace (block).wasOk());
    ASSERT_LT (block.getSize(), (size_t) 1024);
    // Kept for the comparison after the refusal, which must leave the compressed bytes as they
    // are.
    const auto frame = block;

    // The frame takes less than 1024 bytes, so the limit has to be applied to the content size and
    // not to the size of the block.
    const auto refused = compressor.expandInPlace (block, 1024 * 1024);
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (refused.getErrorMessage(), "Content size above limit");
    EXPECT_EQ (block, frame);

    // The content is exactly as large as this limit, so the limit itself is still allowed.
    ASSERT_TRUE (compressor.expandInPlace (block, 2 * 1024 * 1024).wasOk());
    EXPECT_EQ (block, juce::MemoryBlock (2 * 1024 * 1024, true));
}

TEST_F (ZCompressorTest, InPlaceExpansionOfACutFrameReportsZstdsText)
{
    zstd::ZCompressor<ovra::PresetDictionaryProvider> compressor;
    // Noise has little in common with a dictionary, so the round trip does not depend on content
    // that resembles it.
    auto block = noise (5000, 11);
    const auto original = block;
    ASSERT_TRUE (compressor.compressInPlace (block).wasOk());
    ASSERT_TRUE (compressor.expandInPlace (block).wasOk());
    EXPECT_EQ (block, original); // byte for byte, with a dictionary too

    ASSERT_TRUE (compressor.compressInPlace (block).wasOk());
    block.setSize (block.getSize() - 16); // a cut frame: its header still gives the content size
    const auto damaged = block;

    const auto failed = compressor.expandInPlace (block);
    EXPECT_TRUE (failed.failed());
    EXPECT_FALSE (failed.getErrorMessage().isEmpty());
    // This message would mean that the header could not be read. Here the size is known and the
    // failure comes later, while the content is being expanded.
    EXPECT_NE (failed.getErrorMessage(), "Can't resolve content size");
    EXPECT_EQ (block, damaged);
}

TEST_F (ZCompressorTest, FailedFileWriteKeepsTheOldFile)
{
    // A file-size limit makes the write of the new content fail half-way, as a full disk would.
    auto target = file ("preset.bin");
    ASSERT_TRUE (target.replaceWithText ("old content"));

    Plain compressor;
    juce::MemoryBlock frame;
    // The frame expands to 200000 bytes, four times the limit set below, so the write has to break
    // off part-way.
    ASSERT_TRUE (compressor.compress (noise (200000, 9), frame).wasOk());

    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the compressor can report.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limited.rlim_cur = 50000;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto result = compressor.expand (frame, target);

    // Limit and handler are restored before the first check, because they apply to the whole
    // process and would affect every later file write.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (result.getErrorMessage(), "Creation from memory failed");
    EXPECT_EQ (target.loadFileAsString(), "old content");
    // The frame is in memory, so the target must be the only entry in the folder.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "temporary file left behind";

    // Without the limit the same write replaces the file.
    ASSERT_TRUE (compressor.expand (frame, target).wasOk());
    EXPECT_EQ (target.getSize(), 200000);
}

TEST_F (ZCompressorTest, MalformedTreeStreamsAreRefusedQuickly)
{
    // Streams whose counts claim far more than the data holds, or that nest without end, would make
    // the tree parser allocate gigabytes, loop for billions of elements or overflow the stack.
    auto withCount = [] (const char* prefix, size_t prefixSize, juce::uint32 count)
    {
        // The prefix "a" with size 2 is a type name and its zero byte. The count that follows
        // stands where a tree stores its number of properties, and hardly any data comes after it.
        juce::MemoryOutputStream out;
        out.write (prefix, prefixSize);
        out.writeCompressedInt ((int) count);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    };

    juce::MemoryOutputStream deep;
    // Each round writes a type name, no properties and one child, so every tree contains the next:
    // 200000 levels for a parser that calls itself once per level.
    for (int i = 0; i < 200000; ++i)
    {
        deep.write ("a", 2);
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (1);
    }

    juce::MemoryOutputStream hugeBinary;
    hugeBinary.write ("a", 2);
    hugeBinary.writeCompressedInt (1);
    hugeBinary.write ("p", 2);
    // The length of the value claims almost 2 GiB, but the stream ends right after the type byte
    // that follows.
    hugeBinary.writeCompressedInt (0x7ffffff0);
    hugeBinary.writeByte (8);

    juce::MemoryOutputStream hugeArray;
    hugeArray.write ("a", 2);
    hugeArray.writeCompressedInt (1);
    hugeArray.write ("p", 2);
    hugeArray.writeCompressedInt (5);
    hugeArray.writeByte (7);
    // Here the value's own length is small, and the huge number is the element count inside it. A
    // check of the length alone would let it through.
    hugeArray.writeCompressedInt (0x7ffffff0);

    const struct
    {
        const char* name;
        juce::MemoryBlock stream;
    } cases[] = {
        { "properties", withCount ("a", 2, 0x7ffffff0) },
        { "children", [] { juce::MemoryOutputStream o; o.write ("a", 2); o.writeCompressedInt (0); o.writeCompressedInt (0x7ffffff0); return o.getMemoryBlock(); }() },
        { "nesting", deep.getMemoryBlock() },
        { "binary length", hugeBinary.getMemoryBlock() },
        { "array length", hugeArray.getMemoryBlock() },
    };

    Plain compressor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock frame;
        // Compressing a block does not look at what the bytes mean, so malformed trees get this
        // far and are refused only on expansion.
        ASSERT_TRUE (compressor.compress (c.stream, frame).wasOk());
        // Starts as a valid tree, so the check below shows that a failed expansion clears the
        // target and does not leave the old tree in it.
        juce::ValueTree tree ("previous");
        EXPECT_EQ (compressor.expand (frame, tree).getErrorMessage(), "Creation from memory failed");
        EXPECT_FALSE (tree.isValid());
    }

    // Text read as a tree is what the tree reader makes of it: a tree whose type is the text.
    juce::ValueTree fromText;
    // The text's bytes end after the type name and its zero byte. The counts that should follow
    // read as 0, which gives a tree without properties or children.
    ASSERT_TRUE (compressor.convert (juce::String ("plain"), fromText).wasOk());
    EXPECT_EQ (fromText.getType().toString(), "plain");
}

// One frame per provider, and which compressors can expand it.
template <class Provider>
juce::MemoryBlock frameWith (const juce::ValueTree& tree)
{
    // Compression is checked with EXPECT because the function returns a value, which a gtest
    // ASSERT does not allow.
    zstd::ZCompressor<Provider> compressor;
    juce::MemoryBlock frame;
    EXPECT_TRUE (compressor.compress (tree, frame).wasOk());
    return frame;
}

template <class Provider>
juce::Result expandWith (const juce::MemoryBlock& frame, juce::ValueTree& tree)
{
    // A new compressor for each call, so no state from making the frame can help to expand it.
    zstd::ZCompressor<Provider> compressor;
    return compressor.expand (frame, tree);
}

TEST_F (ZCompressorTest, AFrameExpandsOnlyWithItsOwnDictionary)
{
    using namespace ovra;
    const auto tree = sampleTree();
    const juce::MemoryBlock frames[] = { frameWith<PresetDictionaryProvider> (tree), frameWith<JavascriptDictionaryProvider> (tree),
                                         frameWith<UserPresetDictionaryProvider> (tree), frameWith<SampleMapDictionaryProvider> (tree) };
    using Expander = juce::Result (*) (const juce::MemoryBlock&, juce::ValueTree&);
    // Function pointers let a run-time index choose the provider type. This list must keep the
    // order of the frames above, since equal indices mean equal dictionaries.
    const Expander expanders[] = { expandWith<PresetDictionaryProvider>, expandWith<JavascriptDictionaryProvider>,
                                   expandWith<UserPresetDictionaryProvider>, expandWith<SampleMapDictionaryProvider> };

    for (int made = 0; made < 4; ++made)
    {
        // The frame header carries the ID of its dictionary, and 0 would mean that none is named.
        // The ID lets a wrong dictionary be recognised from the header.
        EXPECT_NE (ZSTD_getDictID_fromFrame (frames[made].getData(), frames[made].getSize()), 0u);
        EXPECT_NE (contentSizeOf (frames[made]), ZSTD_CONTENTSIZE_UNKNOWN);

        for (int used = 0; used < 4; ++used)
        {
            SCOPED_TRACE (juce::String (made) + " expanded with " + juce::String (used));
            juce::ValueTree restored;
            const auto result = expanders[used] (frames[made], restored);

            if (made == used)
            {
                ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
                EXPECT_TRUE (restored.isEquivalentTo (tree));
            }
            else
            {
                EXPECT_EQ (result.getErrorMessage(), "Dictionary mismatch");
            }
        }

        juce::ValueTree restored;
        // A compressor without a dictionary must give the same message as one with the wrong
        // dictionary.
        EXPECT_EQ (expandWith<zstd::NoDictionaryProvider<void>> (frames[made], restored).getErrorMessage(), "Dictionary mismatch");
    }
}
} // namespace
