// The product blocks compiled into the plug-in: their numbering, their forms and the streams over them.
#include <gtest/gtest.h>

#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "frontend/embedded/EmbeddedResources.h"

namespace embeddedResourcesTest
{

using ovra::getEmbeddedResourceStream;

namespace
{
// A type without a stream gives an empty block, so the null pointer is never dereferenced and the
// caller's own checks have to notice the missing data.
juce::MemoryBlock readAll (unsigned int type)
{
    auto stream = getEmbeddedResourceStream (type);
    juce::MemoryBlock block;
    if (stream != nullptr)
        stream->readIntoMemoryBlock (block);
    return block;
}

// The provider type picks the dictionary at compile time. A failed expand is recorded as a
// non-fatal failure naming the block, and the tree is returned whatever its state, so callers
// still check its type.
template <class Provider>
juce::ValueTree expandBlock (unsigned int type)
{
    zstd::ZCompressor<Provider> compressor;
    juce::ValueTree tree;
    const auto result = compressor.expand (readAll (type), tree);
    EXPECT_TRUE (result.wasOk()) << "block " << type << ": " << result.getErrorMessage();
    return tree;
}

/** The pool index of a pool block: length, then a frame without dictionary. */
juce::ValueTree readPoolIndex (const juce::MemoryBlock& block, juce::int64& indexLength)
{
    // The stream reads the block's memory in place (false means no copy), so the block has to
    // outlive it.
    juce::MemoryInputStream in (block, false);
    // Reading the length moves the stream on by 8 bytes, to the first byte of the frame.
    indexLength = in.readInt64();
    juce::MemoryBlock frame;
    in.readIntoMemoryBlock (frame, (ssize_t) indexLength);

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::ValueTree index;
    // The result is not looked at here: a frame that did not expand shows in the callers' check
    // for the PoolData type.
    compressor.expand (frame, index);
    return index;
}
} // namespace

TEST (EmbeddedResources, OnlyTheSevenBlocksExist)
{
    // The numbers left free between and just after the used ones, then far larger ones up to the
    // highest an unsigned int holds.
    for (unsigned int type : { 5u, 7u, 9u, 10u, 255u, 0xffffffffu })
        EXPECT_EQ (getEmbeddedResourceStream (type), nullptr) << type;

    for (unsigned int type : { 0u, 1u, 2u, 3u, 4u, 6u, 8u })
    {
        auto stream = getEmbeddedResourceStream (type);
        // Fatal, because the next lines dereference the stream.
        ASSERT_NE (stream, nullptr) << type;
        EXPECT_EQ (stream->getPosition(), 0);
        EXPECT_GT (stream->getTotalLength(), 0) << type;
    }
}

TEST (EmbeddedResources, StreamsAreIndependentViewsOfTheSameBytes)
{
    auto a = getEmbeddedResourceStream (8);
    auto b = getEmbeddedResourceStream (8);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a.get(), b.get());

    // No copy: both read the compiled-in bytes in place.
    EXPECT_EQ (a->getData(), b->getData());

    // Only a moves on: b still stands at 0 and so reads the first byte of the shared data.
    a->skipNextBytes (5);
    EXPECT_EQ (a->getPosition(), 5);
    EXPECT_EQ (b->getPosition(), 0);
    EXPECT_EQ (b->readByte(), static_cast<const char*> (a->getData())[0]);
}

TEST (EmbeddedResources, EmptyPoolsAreTwentyEightBytesWithoutItems)
{
    for (unsigned int type : { 0u, 3u })
    {
        const auto block = readAll (type);
        // 8 bytes of length and a 20 byte frame make 28, so nothing follows the index.
        EXPECT_EQ (block.getSize(), 28u) << type;

        juce::int64 indexLength = 0;
        const auto index = readPoolIndex (block, indexLength);
        EXPECT_EQ (indexLength, 20);
        EXPECT_TRUE (index.hasType ("PoolData")) << type;
        EXPECT_EQ (index.getNumChildren(), 0);
        EXPECT_EQ (index.getNumProperties(), 0);
    }

    // The image and sample-map pools have the same form, whatever they hold.
    for (unsigned int type : { 1u, 2u })
    {
        const auto block = readAll (type);
        juce::int64 indexLength = 0;
        EXPECT_TRUE (readPoolIndex (block, indexLength).hasType ("PoolData")) << type;
        // The length and the frame have to fit in the block. Reading the frame would not show a
        // length that is too large, since the read just stops at the end of the stream.
        EXPECT_LE (8 + indexLength, (juce::int64) block.getSize());
    }
}

TEST (EmbeddedResources, TreesExpandWithTheirOwnDictionary)
{
    const auto preset = expandBlock<ovra::PresetDictionaryProvider> (8);
    EXPECT_TRUE (preset.hasType ("Processor"));
    EXPECT_EQ (preset["Type"].toString(), "SynthChain");
    EXPECT_EQ (preset["ID"].toString(), "Orvenilde3");

    const auto external = expandBlock<ovra::JavascriptDictionaryProvider> (6);
    for (auto* child : { "ExternalScripts", "CustomFonts", "MarkdownDocs" })
        EXPECT_TRUE (external.getChildWithName (child).isValid()) << child;

    const auto presets = expandBlock<ovra::UserPresetDictionaryProvider> (4);
    ASSERT_TRUE (presets.hasType ("QuenthalPresets"));
    // Only the first child of each level is followed. With no child there, getChild returns an
    // invalid tree, which fails the type check instead of crashing.
    const auto bank = presets.getChild (0);
    EXPECT_TRUE (bank.hasType ("Bank"));
    EXPECT_TRUE ((bool) bank["isDirectory"]);
    const auto category = bank.getChild (0);
    EXPECT_TRUE (category.hasType ("Category"));
    const auto file = category.getChild (0);
    EXPECT_TRUE (file.hasType ("PresetFile"));
    // This also holds when the property is absent, as a missing value converts to false.
    EXPECT_FALSE ((bool) file["isDirectory"]);
    EXPECT_TRUE (file.getChild (0).hasType ("Preset"));

    // A frame made with one dictionary does not expand with another.
    zstd::ZCompressor<ovra::UserPresetDictionaryProvider> wrong;
    juce::ValueTree tree;
    // Block 8 expanded with its own dictionary at the start of this test, so the failure here
    // comes from the dictionary and not from the data.
    EXPECT_TRUE (wrong.expand (readAll (8), tree).failed());
}
} // namespace embeddedResourcesTest
