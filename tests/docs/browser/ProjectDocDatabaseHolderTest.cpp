// The project's documentation holder: its folders in the application-data folder, the readers it
// hands a content processor, and the main controller that makes it once and reads its cache once.
#include "codec/zstd/ZCompressor.h"
#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/markdown/MarkdownContentProcessor.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

namespace ProjectDocDatabaseHolderTest
{
using namespace ovra;

juce::MemoryBlock cacheWithOnePage()
{
    juce::ValueTree root ("Item");
    juce::ValueTree page ("Item");
    page.setProperty ("TocString", "Cached page", nullptr);
    page.setProperty ("URL", "/cached", nullptr);
    root.appendChild (page, nullptr);

    juce::MemoryBlock frame;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    EXPECT_TRUE (compressor.compress (root, frame).wasOk());
    return frame;
}

struct Processor : MarkdownContentProcessor
{
    using MarkdownContentProcessor::MarkdownContentProcessor;
};

TEST (ProjectDocDatabaseHolder, ServesTheCacheFolderInApplicationDataAsItsRoot)
{
    test::ScopedHome home;
    ProjectDocDatabaseHolder holder (nullptr);

    const auto folder = home.appData().getChildFile ("Documentation");
    EXPECT_EQ (holder.getCachedDocFolder(), folder);
    EXPECT_EQ (holder.getDatabaseRootDirectory(), holder.getCachedDocFolder());
    EXPECT_TRUE (holder.shouldUseCachedData());
    EXPECT_TRUE (holder.isCacheForced());
    EXPECT_TRUE (holder.getBaseURL().isEmpty()) << "no server until the panel names one";
}

TEST (ProjectDocDatabaseHolder, AProcessorGetsTheDefaultResolverThenTheCacheReaders)
{
    test::ScopedHome home;
    ProjectDocDatabaseHolder holder (nullptr);
    Processor processor (holder);
    holder.addContentProcessor (&processor);

    juce::StringArray resolvers, providers;

    for (auto* r : processor.linkResolvers)
        resolvers.add (r->getId().toString());

    for (auto* p : processor.imageProviders)
        providers.add (p->getId().toString());

    EXPECT_EQ (resolvers, juce::StringArray ({ "DefaultLinkResolver", "CompressedDatabaseResolver" }));
    EXPECT_EQ (providers, juce::StringArray ({ "DatabaseImageProvider" }));

    // Registering again hands out a fresh set, not a second copy.
    holder.addContentProcessor (&processor);
    EXPECT_EQ (processor.linkResolvers.size(), resolvers.size());
    holder.removeContentProcessor (&processor);
}

TEST (ProjectDocDatabaseHolder, TheControllerMakesItOnceAndReadsItsCacheOnce)
{
    test::ScopedHome home;
    test::TestMainController mc;

    auto* holder = mc.getProjectDocHolder();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getMainController(), &mc);
    EXPECT_TRUE (holder->isCacheForced());
    EXPECT_TRUE (holder->isCacheMissing()) << "the first call read the (empty) cache";

    // A cache that arrives later is not read by a second call: the holder is made and read once.
    const auto frame = cacheWithOnePage();
    ASSERT_TRUE (holder->getCachedDocFolder().createDirectory().wasOk());
    ASSERT_TRUE (holder->getCachedDocFolder().getChildFile ("content.dat").replaceWithData (frame.getData(), frame.getSize()));

    EXPECT_EQ (mc.getProjectDocHolder(), holder);
    EXPECT_TRUE (holder->isCacheMissing());
    EXPECT_TRUE (holder->getDatabase().getRootItem().children.empty());

    // The same cache is what a new controller's holder reads at once.
    test::TestMainController second;
    auto* other = second.getProjectDocHolder();
    ASSERT_NE (other, holder);
    EXPECT_FALSE (other->isCacheMissing());
    ASSERT_EQ (other->getDatabase().getRootItem().children.size(), (size_t) 1);
}
} // namespace ProjectDocDatabaseHolderTest
