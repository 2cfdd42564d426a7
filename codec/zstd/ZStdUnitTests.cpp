/*
 * Sends freshly generated trees, texts and text files through the compressor and checks that what
 * comes back matches. The vocabulary is filled first, since random trees draw their names and
 * values from it; each round trip then begins a test, makes its input, runs both directions,
 * compares and calls finishTest. Temporary files belong to the test object, so a returned
 * juce::File is usable only until finishTest deletes what lies behind it.
 */
#include "codec/zstd/ZStdUnitTests.h"

#include "codec/zstd/ZCompressor.h"

namespace zstd
{
namespace
{
using Compressor = ZCompressor<NoDictionaryProvider<void>>;

juce::juce_wchar randomLetter (juce::Random& r)
{
    // nextInt (25) gives 0 to 24, so the letters run from 'a' to 'y'.
    return (juce::juce_wchar) ('a' + r.nextInt (25));
}
} // namespace

ZStdUnitTests::ZStdUnitTests() : juce::UnitTest ("Zstd Unit Tests", {})
{
    random.setSeedRandomly();
}

void ZStdUnitTests::createVocabulary()
{
    for (int i = 0; i < 16; ++i)
    {
        juce::String word;
        // Gives 4 to 17 letters; a word is never empty, so it can serve as a juce::Identifier.
        const auto length = random.nextInt (14) + 4;

        for (int c = 0; c < length; ++c)
            word << juce::String::charToString (randomLetter (random));

        // One value is added per word, so both lists have the same size; a further runTest appends
        // 16 more pairs rather than starting over.
        vocabularyWords.add (word);
        vocabularyValues.add (random.nextDouble());
    }
}

void ZStdUnitTests::createRandomValueTree (juce::ValueTree& tree, int depth)
{
    if (depth == -1)
        depth = 8;

    // The local generator decides the shape (counts and kinds), while the member generator picks
    // from the vocabulary.
    juce::Random local;
    local.setSeedRandomly();

    tree = juce::ValueTree (juce::Identifier (vocabularyWords[random.nextInt (vocabularyWords.size())]));

    const auto numProperties = local.nextInt (16);

    for (int i = 0; i < numProperties; ++i)
    {
        // Names can repeat, and a repeated name overwrites: 15 rounds that all take the else
        // branch leave a single "value" property.
        if (local.nextBool())
            tree.setProperty (juce::Identifier (vocabularyWords[random.nextInt (vocabularyWords.size())]),
                              vocabularyWords[random.nextInt (vocabularyWords.size())], nullptr);
        else
            tree.setProperty ("value", vocabularyValues[random.nextInt (vocabularyValues.size())], nullptr);
    }

    // nextInt needs a positive bound, hence the depth check. A root at 8 gets 0 to 7 children, a
    // node at 2 gets 0 or 1, and at 1 nextInt (1) is 0. Recursion therefore ends before the depth
    // reaches -1, which would be read as 8 again.
    const auto numChildren = depth > 0 ? local.nextInt (depth) : 0;

    for (int i = 0; i < numChildren; ++i)
    {
        juce::ValueTree child;
        createRandomValueTree (child, depth - 1);
        tree.appendChild (child, nullptr);
    }
}

juce::String ZStdUnitTests::createRandomText()
{
    juce::String text;
    text.preallocateBytes (2048);

    for (int i = 0; i < 2048; ++i)
        text << juce::String::charToString (randomLetter (random));

    return text;
}

juce::File ZStdUnitTests::createRandomTextFile()
{
    // Making a second source before finishTest would delete the first while the caller still holds
    // its path. As this calls expect, beginTest must have run already.
    expect (pendingSourceFile == nullptr, {});

    pendingSourceFile = std::make_unique<juce::TemporaryFile>();
    pendingSourceFile->getFile().replaceWithText (createRandomText(), false, false);
    return pendingSourceFile->getFile();
}

juce::File ZStdUnitTests::createTargetFile()
{
    // The list keeps each TemporaryFile alive, so a test may hold several targets at once. Only a
    // name is chosen here; the file appears when something is written to it.
    return targetFiles.add (new juce::TemporaryFile())->getFile();
}

void ZStdUnitTests::finishTest()
{
    // Destroying a TemporaryFile deletes its file, so this comes after the last comparison of a
    // test.
    pendingSourceFile.reset();
    targetFiles.clear();
}

bool ZStdUnitTests::filesAreEqual (const juce::File& first, const juce::File& second) const
{
    // A file that does not exist loads as an empty string, so a target that was never written
    // differs from a 2048-letter source.
    return first.loadFileAsString() == second.loadFileAsString();
}

bool ZStdUnitTests::treesAreEqual (const juce::ValueTree& first, const juce::ValueTree& second)
{
    if (first.getType() != second.getType() || first.getNumChildren() != second.getNumChildren())
        return false;

    for (int i = 0; i < first.getNumProperties(); ++i)
    {
        // Properties are matched by name, so their order is free, while children are compared by
        // position. hasProperty tells a missing property from one whose value is void.
        const auto name = first.getPropertyName (i);

        if (! second.hasProperty (name) || first[name] != second[name])
            return false;
    }

    for (int i = 0; i < first.getNumChildren(); ++i)
        if (! treesAreEqual (first.getChild (i), second.getChild (i)))
            return false;

    return true;
}

void ZStdUnitTests::testBufferedCompression()
{
    Compressor compressor;

    {
        beginTest ("Testing buffered compression");
        juce::ValueTree tree;
        createRandomValueTree (tree, 8);
        juce::MemoryBlock frame;
        expect (compressor.compress (tree, frame).wasOk(), "Compression failed");
        juce::ValueTree restored;
        // The comparison also covers a failed expansion: restored starts invalid and a generated
        // tree always has a type, so content that does not arrive makes them differ.
        compressor.expand (frame, restored);
        expect (treesAreEqual (tree, restored), "Not equal");
        finishTest();
    }

    {
        beginTest ("Testing buffered compression");
        const auto text = createRandomText();
        juce::MemoryBlock frame;
        expect (compressor.compress (text, frame).wasOk(), "Compression failed");
        juce::String restored;
        compressor.expand (frame, restored);
        expect (text == restored, "Not equal");
        finishTest();
    }

    {
        beginTest ("Testing buffered compression");
        const auto source = createRandomTextFile();
        juce::MemoryBlock frame;
        expect (compressor.compress (source, frame).wasOk(), "Compression failed");
        auto restored = createTargetFile();
        compressor.expand (frame, restored);
        expect (filesAreEqual (source, restored), "Not equal");
        finishTest();
    }
}

void ZStdUnitTests::testDirectCompression()
{
    Compressor compressor;

    {
        beginTest ("Testing direct compression");
        juce::ValueTree tree;
        createRandomValueTree (tree, 8);
        auto frameFile = createTargetFile();
        const auto compressed = compressor.compress (tree, frameFile);
        expect (compressed.wasOk(), "Compression failed");

        // A failed compression leaves no frame worth expanding, so it is reported once. finishTest
        // stays outside the branch to remove the files either way.
        if (compressed.wasOk())
        {
            juce::ValueTree restored;
            expect (compressor.expand (frameFile, restored).wasOk(), "Decompression failed");
            expect (treesAreEqual (tree, restored), "Not equal");
        }

        finishTest();
    }

    {
        beginTest ("Testing direct compression");
        const auto text = createRandomText();
        auto frameFile = createTargetFile();
        const auto compressed = compressor.compress (text, frameFile);
        expect (compressed.wasOk(), "Compression failed");

        if (compressed.wasOk())
        {
            juce::String restored;
            expect (compressor.expand (frameFile, restored).wasOk(), "Decompression failed");
            expect (text == restored, "Not equal");
        }

        finishTest();
    }

    {
        beginTest ("Testing direct compression");
        const auto source = createRandomTextFile();
        auto frameFile = createTargetFile();
        const auto compressed = compressor.compress (source, frameFile);
        expect (compressed.wasOk(), "Compression failed");

        if (compressed.wasOk())
        {
            auto restored = createTargetFile();
            expect (compressor.expand (frameFile, restored).wasOk(), "Decompression failed");
            expect (filesAreEqual (source, restored), "Not equal");
        }

        finishTest();
    }
}

void ZStdUnitTests::logSizes()
{
    juce::ValueTree tree;
    createRandomValueTree (tree, 8);

    juce::MemoryOutputStream plain;
    tree.writeToStream (plain);

    juce::MemoryOutputStream gzipped;

    {
        // The stream holds compressed data back, so it is flushed and destroyed before gzipped is
        // measured. It only refers to gzipped and does not own it.
        juce::GZIPCompressorOutputStream gzip (gzipped);
        tree.writeToStream (gzip);
        gzip.flush();
    }

    logMessage ("Uncompressed size: " + juce::String ((juce::int64) plain.getDataSize()) + " bytes");
    logMessage ("Gzip size: " + juce::String ((juce::int64) gzipped.getDataSize()) + " bytes");
}

void ZStdUnitTests::testConversion()
{
    Compressor compressor;

    // Converts start into a middle value and back into an end value; check compares start and end.
    auto roundTrip = [this, &compressor] (const auto& start, auto& middle, auto& end, auto&& check)
    {
        // The types of start and middle select the conversion, and the second call goes the
        // opposite way.
        const auto converted = compressor.convert (start, middle);
        expect (converted.wasOk(), "Conversion failed");

        if (converted.wasOk())
        {
            expect (compressor.convert (middle, end).wasOk(), "Deconversion failed");
            expect (check (start, end), "Not equal");
        }

        // The files are gone after this, so a case creates them before calling roundTrip and does
        // not use them afterwards.
        finishTest();
    };

    const auto sameTree = [] (const juce::ValueTree& a, const juce::ValueTree& b) { return treesAreEqual (a, b); };
    const auto sameText = [] (const juce::String& a, const juce::String& b) { return a == b; };
    const auto sameFile = [this] (const juce::File& a, const juce::File& b) { return filesAreEqual (a, b); };

    const juce::String name ("Testing conversion without compression");

    {
        beginTest (name);
        juce::ValueTree tree, restored;
        createRandomValueTree (tree, 8);
        auto file = createTargetFile();
        roundTrip (tree, file, restored, sameTree);
    }
    {
        beginTest (name);
        juce::String restored;
        auto file = createTargetFile();
        roundTrip (createRandomText(), file, restored, sameText);
    }
    {
        beginTest (name);
        const auto source = createRandomTextFile();
        auto middle = createTargetFile();
        auto end = createTargetFile();
        roundTrip (source, middle, end, sameFile);
    }
    {
        beginTest (name);
        const auto source = createRandomTextFile();
        juce::String middle;
        auto end = createTargetFile();
        roundTrip (source, middle, end, sameFile);
    }
    {
        beginTest (name);
        const auto source = createRandomTextFile();
        // The source holds plain letters, not a written-out tree, so this case expects a tree to
        // carry such text through unchanged.
        juce::ValueTree middle;
        auto end = createTargetFile();
        roundTrip (source, middle, end, sameFile);
    }
    {
        beginTest (name);
        juce::String middle, end;
        roundTrip (createRandomText(), middle, end, sameText);
    }
    {
        beginTest (name);
        juce::ValueTree tree, middle, end;
        createRandomValueTree (tree, 8);
        roundTrip (tree, middle, end, sameTree);
    }
}

void ZStdUnitTests::runTest()
{
    // Must come first: with an empty vocabulary, createRandomValueTree would call nextInt with a
    // bound of 0.
    createVocabulary();
    testBufferedCompression();
    testDirectCompression();
    logSizes();
    testConversion();
}
} // namespace zstd
