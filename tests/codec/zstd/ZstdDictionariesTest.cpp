/*
 * Checks four compression dictionaries against files in the source tree and against the zstd
 * command line tool. kinds() turns the provider types into a table of plain function pointers, so
 * one loop body serves all four. The first test ties the embedded bytes to the .dict files, and
 * the last one leans on that link when it hands such a file to the tool.
 */
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <zstd.h>

namespace
{
struct Kind
{
    // Also the stem of the files on disk: "preset" leads to preset.dict, preset.zst and
    // preset.raw, so a new name needs matching files.
    const char* name;
    juce::MemoryBlock (*dictionary)();
    juce::Result (*compress) (const juce::MemoryBlock&, juce::MemoryBlock&);
    juce::Result (*expand) (const juce::MemoryBlock&, juce::MemoryBlock&);
};

template <class Provider>
Kind kind (const char* name)
{
    // The lambdas capture nothing, which lets them convert to function pointers. Each call builds
    // its own provider or compressor, so nothing held in those objects passes from one call to the
    // next.
    return { name, [] { return Provider().createDictionaryData(); },
             [] (const juce::MemoryBlock& in, juce::MemoryBlock& out) { return zstd::ZCompressor<Provider>().compress (in, out); },
             [] (const juce::MemoryBlock& in, juce::MemoryBlock& out) { return zstd::ZCompressor<Provider>().expand (in, out); } };
}

std::vector<Kind> kinds()
{
    return { kind<ovra::PresetDictionaryProvider> ("preset"), kind<ovra::JavascriptDictionaryProvider> ("javascript"),
             kind<ovra::UserPresetDictionaryProvider> ("userpreset"), kind<ovra::SampleMapDictionaryProvider> ("samplemap") };
}

juce::File fixtures() { return ovra::test::sourceDir().getChildFile ("tests/codec/fixtures/zstd"); }

juce::MemoryBlock load (const juce::File& file)
{
    juce::MemoryBlock block;
    // EXPECT, because the ASSERT macros return without a value and can't be used in a function
    // that returns one. After a failed load the caller still gets the block.
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return block;
}

juce::String runTool (const juce::StringArray& arguments)
{
    juce::String output;
    EXPECT_EQ (ovra::test::runToEnd (arguments, output, 300000), 0) << arguments.joinIntoString (" ") << ": " << output;
    return output;
}

TEST (ZstdDictionaries, ShippedDictionariesAreTheEmbeddedOnesAndDistinct)
{
    std::set<unsigned> ids;

    for (const auto& k : kinds())
    {
        SCOPED_TRACE (k.name);
        const auto bytes = k.dictionary();
        // The magic and the dictionary ID take four bytes each, so the reads below need eight. A
        // shorter block ends the test here.
        ASSERT_GE (bytes.getSize(), 8u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes.getData()), 0xEC30A437u) << "zstd dictionary magic";
        ids.insert (ZSTD_getDictID_fromDict (bytes.getData(), bytes.getSize()));

        const auto shipped = load (ovra::test::sourceDir().getChildFile ("codec/dictionaries").getChildFile (juce::String (k.name) + ".dict"));
        EXPECT_EQ (bytes, shipped) << "rebuild after retraining";
    }

    // The set drops duplicates, so two dictionaries sharing an ID would leave three entries. zstd
    // reports ID 0 for data that isn't a conformant dictionary, hence the next check.
    EXPECT_EQ (ids.size(), 4u);
    EXPECT_EQ (ids.count (0u), 0u);
}

TEST (ZstdDictionaries, StoredFixturesExpandAndDictionariesEarnTheirKeep)
{
    // Each fixture was compressed by the zstd tool with the shipped dictionary; retraining without
    // recompressing stored data breaks this.
    for (const auto& k : kinds())
    {
        SCOPED_TRACE (k.name);
        const auto frame = load (fixtures().getChildFile (juce::String (k.name) + ".zst"));
        const auto raw = load (fixtures().getChildFile (juce::String (k.name) + ".raw"));

        juce::MemoryBlock expanded;
        const auto result = k.expand (frame, expanded);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (expanded, raw);

        juce::MemoryBlock withDictionary, without;
        ASSERT_TRUE (k.compress (raw, withDictionary).wasOk());
        ASSERT_TRUE (zstd::ZCompressor<zstd::NoDictionaryProvider<void>>().compress (raw, without).wasOk());
        EXPECT_LT (withDictionary.getSize(), without.getSize());
    }

    // The sample-map fixture is a binary tree stream: it expands straight into a tree.
    zstd::ZCompressor<ovra::SampleMapDictionaryProvider> compressor;
    juce::ValueTree map;
    ASSERT_TRUE (compressor.expand (fixtures().getChildFile ("samplemap.zst"), map).wasOk());
    EXPECT_EQ (map.getType().toString(), "samplemap");
    EXPECT_GT (map.getNumChildren(), 0);
}

TEST (ZstdDictionaries, FramesDecodeWithTheCommandLineTool)
{
    ovra::test::ScopedTempDir temp;
    const juce::String text = "Content.makeFrontInterface(600, 500);\nconst var Knob1 = Content.addKnob(\"Knob1\", 0, 0);\n";

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> plain;
    auto plainFrame = temp.dir.getChildFile ("plain.zst");
    ASSERT_TRUE (plain.compress (text, plainFrame).wasOk());
    // -c sends the content to standard output, and -q keeps the tool's own notices quiet so that
    // the output can be compared with the text.
    EXPECT_EQ (runTool ({ "zstd", "-d", "-q", "-c", plainFrame.getFullPathName() }), text);

    zstd::ZCompressor<ovra::JavascriptDictionaryProvider> withDictionary;
    auto dictionaryFrame = temp.dir.getChildFile ("script.zst");
    ASSERT_TRUE (withDictionary.compress (text, dictionaryFrame).wasOk());
    const auto dictionary = ovra::test::sourceDir().getChildFile ("codec/dictionaries/javascript.dict");
    // A frame made with a dictionary decodes only with that same dictionary, so the tool gets it
    // through -D.
    EXPECT_EQ (runTool ({ "zstd", "-d", "-q", "-c", "-D", dictionary.getFullPathName(), dictionaryFrame.getFullPathName() }), text);
}
} // namespace
