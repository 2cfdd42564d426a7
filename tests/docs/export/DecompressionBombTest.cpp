// Real decompression bombs fed to every reader of the engine that expands outside data: zstd
// frames of RLE blocks (a few bytes for each 128 kB of content) that declare 2 GB or 40 GB, or
// declare nothing and go on for 2 GB, and a zlib stream of 256 MB of zeros. Each reader must
// refuse with a reason, without taking memory beyond its budget (the process's peak resident size
// and its largest single allocation are measured around each read) and without throwing.
#include "codec/zstd/Base64ZstdString.h"
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "codec/zstd/ZstdInputStream.h"
#include "docs/export/DocumentationCache.h"
#include "docs/markdown/MarkdownDataBase.h"
#include "pools/PoolBase.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/ZstdBombs.h"
#include "tests/support/TestPaths.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_modules/midi_processors/OvraMidiSequence.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace DecompressionBombTest
{
using namespace ovra;

constexpr juce::uint64 MB = 1024 * 1024;

/** A zlib stream of many zeros, written a megabyte at a time. */
juce::MemoryBlock zlibZeros (juce::uint64 size)
{
    juce::MemoryBlock compressed;

    {
        juce::GZIPCompressorOutputStream zipper (new juce::MemoryOutputStream (compressed, false), 9, true);
        juce::HeapBlock<char> zeros (MB, true);

        for (juce::uint64 written = 0; written < size; written += MB)
            zipper.write (zeros.get(), MB);
    }

    return compressed;
}

/** The console of the engine's readers for one read. */
struct CapturedConsole : juce::Logger
{
    CapturedConsole() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturedConsole() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
    juce::StringArray lines;
};

struct Reader
{
    const char* name;
    size_t budget;
    // Reads the frame; the failure's text is the reason it gives (result or console).
    std::function<juce::Result (const juce::MemoryBlock&, const juce::File& folder)> read;
};

juce::Result caught (const std::function<juce::Result()>& f)
{
    try
    {
        return f();
    }
    catch (const juce::String& error)
    {
        return juce::Result::fail (error);
    }
}

/** What the console said, as a failure, or ok when it said nothing. */
juce::Result fromConsole (const CapturedConsole& console)
{
    return console.lines.isEmpty() ? juce::Result::ok() : juce::Result::fail (console.lines.joinIntoString ("\n"));
}

std::vector<Reader> zstdReaders()
{
    using Plain = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

    return {
        { "compressor into a block", zstd::Budgets::standard, [] (const juce::MemoryBlock& frame, const juce::File&) {
             juce::MemoryBlock target;
             return Plain().expand (frame, target);
         } },
        { "compressor into a tree", zstd::Budgets::standard, [] (const juce::MemoryBlock& frame, const juce::File&) {
             juce::ValueTree target;
             return Plain().expand (frame, target);
         } },
        { "compressor into a text", zstd::Budgets::standard, [] (const juce::MemoryBlock& frame, const juce::File&) {
             juce::String target;
             return Plain().expand (frame, target);
         } },
        { "compressor from a file into a file", zstd::Budgets::standard, [] (const juce::MemoryBlock& frame, const juce::File& folder) {
             const auto source = folder.getChildFile ("bomb.zst");
             const auto target = folder.getChildFile ("kept.bin");
             source.replaceWithData (frame.getData(), frame.getSize());
             target.replaceWithText ("old");
             auto t = target;
             const auto r = Plain().expand (source, t);
             EXPECT_EQ (target.loadFileAsString(), "old");
             return r;
         } },
        { "expansion in place", zstd::Budgets::midiSequence, [] (const juce::MemoryBlock& frame, const juce::File&) {
             auto block = frame;
             const auto r = Plain (zstd::Budgets::midiSequence).expandInPlace (block);
             EXPECT_EQ (block, frame);
             return r;
         } },
        { "expansion of a block", zstd::Budgets::standard, [] (const juce::MemoryBlock& frame, const juce::File&) {
             return caught ([&] {
                 Plain().expandBlock (frame);
                 return juce::Result::ok();
             });
         } },
        { "sample-map compressor", zstd::Budgets::sampleMap, [] (const juce::MemoryBlock& frame, const juce::File&) {
             using Provider = zstd::ZCompressor<SampleMapDictionaryProvider>;
             juce::ValueTree target;
             return Provider (zstd::Budgets::sampleMap).expand (frame, target);
         } },
        { "streamed read", zstd::Budgets::stream, [] (const juce::MemoryBlock& frame, const juce::File&) {
             return caught ([&] {
                 zstd::ZstdInputStream in (new juce::MemoryInputStream (frame, false));
                 juce::MemoryBlock content;
                 in.readIntoMemoryBlock (content);
                 return juce::Result::ok();
             });
         } },
        { "documentation content.dat", zstd::Budgets::cacheFile, [] (const juce::MemoryBlock& frame, const juce::File& folder) {
             const auto file = folder.getChildFile (DocumentationCache::contentFileName);
             file.replaceWithData (frame.getData(), frame.getSize());
             juce::ValueTree tree;
             return DocumentationCache::readTree (file, DocumentationCache::contentRootType, tree);
         } },
        { "documentation images.dat", zstd::Budgets::cacheFile, [] (const juce::MemoryBlock& frame, const juce::File& folder) {
             const auto file = folder.getChildFile (DocumentationCache::imagesFileName);
             file.replaceWithData (frame.getData(), frame.getSize());
             juce::ValueTree tree;
             return DocumentationCache::readTree (file, DocumentationCache::imagesRootType, tree);
         } },
        { "table of contents from its cache", zstd::Budgets::cacheFile, [] (const juce::MemoryBlock& frame, const juce::File& folder) {
             folder.getChildFile ("content.dat").replaceWithData (frame.getData(), frame.getSize());
             CapturedConsole console;
             MarkdownDataBase db;
             db.setRoot (folder);
             db.buildDataBase (true);
             EXPECT_FALSE (db.wasLoadedFromCache());
             return fromConsole (console);
         } },
        { "animation text", zstd::Budgets::animation, [] (const juce::MemoryBlock& frame, const juce::File&) {
             juce::String text;
             return decodeBase64ZstdString (frame.toBase64Encoding(), text);
         } },
        { "MIDI file of a player's state", zstd::Budgets::midiSequence, [] (const juce::MemoryBlock& frame, const juce::File&) {
             OvraMidiSequence::Ptr sequence (new OvraMidiSequence());
             juce::ValueTree state ("MidiFile");
             state.setProperty ("ID", "Bomb", nullptr);
             state.setProperty ("Data", frame.toBase64Encoding(), nullptr);
             sequence->restoreFromValueTree (state);
             const auto& warnings = sequence->getLoadWarnings();
             return warnings.isEmpty() ? juce::Result::ok() : juce::Result::fail (warnings.joinIntoString ("\n"));
         } },
        { "pooled sample map", zstd::Budgets::sampleMap, [] (const juce::MemoryBlock& frame, const juce::File&) {
             CapturedConsole console;
             PoolBase::DataProvider::Compressor codec;
             juce::ValueTree tree;
             codec.readValueTree (new juce::MemoryInputStream (frame, true), tree);
             EXPECT_FALSE (tree.isValid());
             return fromConsole (console);
         } },
    };
}

/** Runs one reader over one input: refused with a reason that names the cause, within the
    reader's budget plus 64 MB of the process's memory. */
void expectRefusedWithinBudget (const Reader& reader, const juce::MemoryBlock& input, const juce::String& reason,
                                const juce::File& folder)
{
    SCOPED_TRACE (reader.name);
    folder.deleteRecursively();
    folder.createDirectory();

    juce::Result result = juce::Result::ok();
    juce::int64 peak = 0;
    size_t largest = 0;

    {
        test::PeakMemoryGrowth growth;
        test::ScopedLargestAllocation allocation;
        EXPECT_NO_THROW (result = reader.read (input, folder));
        peak = growth.get();
        largest = allocation.get();
    }

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (reason)) << result.getErrorMessage();

    const auto allowed = (juce::int64) reader.budget + (juce::int64) (64 * MB);
    EXPECT_LT ((juce::int64) largest, allowed);
    EXPECT_GE (peak, 0) << "the peak memory could not be measured";
    EXPECT_LT (peak, allowed);
}

TEST (DecompressionBombs, EveryZstdReaderRefusesWithinItsBudget)
{
    test::ScopedTempDir temp;
    const auto folder = temp.dir.getChildFile ("reader");

    // The frames are what they claim: a small one of the same making expands in full.
    const auto small = test::rleFrame (3 * MB + 5, true);
    juce::MemoryBlock expanded;
    ASSERT_TRUE (zstd::ZCompressor<zstd::NoDictionaryProvider<void>>().expand (small, expanded).wasOk());
    EXPECT_EQ (expanded, juce::MemoryBlock (3 * MB + 5, true));

    const auto twoGigabytes = test::rleFrame (2048 * MB, true);
    const auto fortyGigabytes = test::rleFrame (40960 * MB, true);
    const auto undeclared = test::rleFrame (2048 * MB, false);
    ASSERT_LT (twoGigabytes.getSize(), (size_t) 65 * 1024);
    ASSERT_LT (fortyGigabytes.getSize(), (size_t) 1400 * 1024);

    struct Bomb
    {
        const char* name;
        const juce::MemoryBlock& frame;
    };

    for (const auto& bomb : { Bomb { "64 kB declaring 2 GB", twoGigabytes }, Bomb { "1.3 MB declaring 40 GB", fortyGigabytes },
                              Bomb { "64 kB of 2 GB that declares no size", undeclared } })
    {
        SCOPED_TRACE (bomb.name);

        for (const auto& reader : zstdReaders())
        {
            // A frame without a size is expanded only by the streamed reader, which stops at its
            // budget; the one-call readers refuse it at its header.
            const auto streamed = juce::String (reader.name) == "streamed read";
            const auto reason = &bomb.frame != &undeclared || streamed ? zstd::Messages::contentSizeAboveLimit
                                                                       : zstd::Messages::cantResolveContentSize;
            expectRefusedWithinBudget (reader, bomb.frame, reason, folder);
        }
    }
}

TEST (DecompressionBombs, ZlibReadersRefuseWithinTheirBudget)
{
    test::ScopedTempDir temp;
    const auto bomb = zlibZeros (256 * MB);
    ASSERT_LT (bomb.getSize(), (size_t) MB);
    const auto text = bomb.toBase64Encoding();
    const auto budget = ovra::BoundedTreeReader::Limits::maxBytes;

    const std::vector<Reader> readers {
        { "compressed tree text", budget, [&] (const juce::MemoryBlock&, const juce::File&) {
             auto result = juce::Result::ok();
             ovra::BoundedTreeReader::readCompressedText (text, result);
             return result;
         } },
        { "compressed script", budget, [&] (const juce::MemoryBlock&, const juce::File&) {
             CapturedConsole console;
             EXPECT_TRUE (JavascriptProcessor::decompressScriptText (text).isEmpty());
             return fromConsole (console);
         } },
    };

    for (const auto& reader : readers)
        expectRefusedWithinBudget (reader, bomb, "inflates to more than 64 MB", temp.dir.getChildFile ("reader"));
}
} // namespace DecompressionBombTest
