// The plug-in restores its four pools at start-up, from the streams it is given or from the pool
// data files in the application-data folder, and serves their items to references of any mode.
#include <gtest/gtest.h>

#include "frontend/FrontendProcessor.h"
#include "tests/pools/PoolTestHelpers.h"

namespace poolStartupTest
{
using namespace ovra;

// Loads one file into the pool and returns the pool's data as a block that a later start-up can
// restore from. Mode 1 keeps the entry listed without depending on a handle. The checks are
// EXPECT, since gtest's ASSERT macros return without a value and so can't be used in a function
// that returns a block.
template <class Pool>
juce::MemoryBlock writePool (Pool& pool, const PoolReference& r)
{
    auto handle = pool.loadFromReference (r, 1);
    EXPECT_NE (handle.get(), nullptr) << r.getReferenceString();
    juce::MemoryBlock block;
    // The stream writes straight into block, with false replacing old content rather than
    // appending. JUCE trims the block to the written length when the stream is flushed or
    // destroyed.
    EXPECT_TRUE (pool.getDataProvider()->writePoolData (new juce::MemoryOutputStream (block, false), nullptr).wasOk());
    return block;
}

TEST (PoolStartup, ThePluginRestoresItsFourPoolsAndServesTheirItemsToAbsoluteReferences)
{
    // Declared first, so it is destroyed last, after the processor that uses this home.
    test::ScopedHome home;
    const auto sources = home.temp.dir.getChildFile ("sources");
    const auto wav = test::writeWave (sources.getChildFile ("a.wav"), 1, 300);
    const auto png = test::writePng (sources.getChildFile ("i.png"), 20, 10);
    const auto map = test::writeSampleMap (sources.getChildFile ("M.xml"), 3, 0);
    const auto mid = test::writeMidi (sources.getChildFile ("m.mid"), 2);

    // The index is the pool kind, the same number given to PoolReference: 0 audio, 1 images, 2
    // sample maps, 3 MIDI.
    juce::MemoryBlock blocks[4];
    {
        // The controller and handler come before the pools because the pools hold pointers to them
        // and must be destroyed first.
        test::TestMainController writerController;
        test::FolderFileHandler handler (sources);
        AudioSampleBufferPool audio (&writerController, &handler);
        ImagePool images (&writerController, &handler);
        SampleMapPool maps (&writerController, &handler);
        MidiFilePool midis (&writerController, &handler);
        // An image taken through the shared cache isn't counted among a pool's own files, so the
        // cache is off to have it listed in the pool that writes it.
        images.setUseSharedCache (false);
        blocks[0] = writePool (audio, PoolReference (&writerController, wav.getFullPathName(), 0));
        blocks[1] = writePool (images, PoolReference (&writerController, png.getFullPathName(), 1));
        blocks[2] = writePool (maps, PoolReference (&writerController, map.getFullPathName(), 2));
        blocks[3] = writePool (midis, PoolReference (&writerController, mid.getFullPathName(), 3));
    }
    // With the sources gone, the loads below can succeed only from the restored data, though they
    // still use the old full paths.
    ASSERT_TRUE (sources.deleteRecursively());

    // Images come as a stream; the other three from their files in the application-data folder.
    ASSERT_TRUE (home.appData().createDirectory());
    ASSERT_TRUE (home.appData().getChildFile ("AudioResources.dat").replaceWithData (blocks[0].getData(), blocks[0].getSize()));
    ASSERT_TRUE (home.appData().getChildFile ("SampleMapResources.dat").replaceWithData (blocks[2].getData(), blocks[2].getSize()));
    ASSERT_TRUE (home.appData().getChildFile ("MidiFilesResources.dat").replaceWithData (blocks[3].getData(), blocks[3].getSize()));

    // The second argument is the image stream. The null ones after it make the plug-in turn to its
    // data files. The stream keeps its own copy of the block.
    FrontendProcessor p ({}, new juce::MemoryInputStream (blocks[1], true), nullptr, nullptr, nullptr, nullptr);
    auto& pools = *p.getFrontendHandler().getPoolCollection();

    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ (pools.getDataProvider (kind)->getEmbeddedHashCodes().size(), 1) << kind;

    const auto audio = pools.getAudioSampleBufferPool().loadFromReference (PoolReference (&p, wav.getFullPathName(), 0), 0);
    ASSERT_NE (audio.get(), nullptr);
    EXPECT_EQ (audio.getData()->getNumSamples(), 300);

    const auto image = pools.getImagePool().loadFromReference (PoolReference (&p, png.getFullPathName(), 1), 0);
    ASSERT_NE (image.get(), nullptr);
    EXPECT_EQ (image.getData()->getWidth(), 20);

    const auto sampleMap = pools.getSampleMapPool().loadFromReference (PoolReference (&p, map.getFullPathName(), 2), 0);
    ASSERT_NE (sampleMap.get(), nullptr);
    EXPECT_EQ (sampleMap.getData()->getNumChildren(), 3);

    const auto midi = pools.getMidiFilePool().loadFromReference (PoolReference (&p, mid.getFullPathName(), 3), 0);
    ASSERT_NE (midi.get(), nullptr);
    // Two notes were written, but writeMidi puts them all in one track.
    EXPECT_EQ (midi.getData()->getFile().getNumTracks(), 1);

    // A kind outside the four gives null, not an empty pool, so callers must check.
    EXPECT_EQ (pools.getPool (5), nullptr);
    EXPECT_EQ (pools.getAdditionalFilePool(), nullptr);
}

TEST (PoolStartup, AMissingPoolFileIsReported)
{
    test::ScopedHome home;
    // Only the image stream is null and the fresh home has no image file, so the message can name
    // just that one.
    FrontendProcessor p ({}, nullptr, new juce::MemoryInputStream (createSampleMapPoolData ({}), true),
                         new juce::MemoryInputStream (createSampleMapPoolData ({}), true),
                         new juce::MemoryInputStream (createSampleMapPoolData ({}), true), nullptr);

    EXPECT_EQ (p.getCurrentOverlayMessage(),
               "The file " + home.appData().getChildFile ("ImageResources.dat").getFullPathName() + " can't be found.");
}
} // namespace poolStartupTest
