#include "codec/zstd/ZCompressor.h"
#include "docs/export/DatabaseCrawler.h"
#include "docs/export/DocumentationCache.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "tests/docs/export/DocumentationFixture.h"
#include "ui/buttons/PathFactory.h"

#include <gtest/gtest.h>

namespace DatabaseCrawlerTest
{
using ovra::DatabaseCrawler;
using ovra::MarkdownLink;
using namespace ovra::test::docs;
namespace Cache = ovra::DocumentationCache;

/** The items with (or without) an anchor, not counting what lies below a headline entry. */
int countItems (const juce::ValueTree& node, bool withAnchor)
{
    const auto isHeadline = MarkdownLink::createWithoutRoot (node["URL"].toString()).hasAnchor();
    int n = isHeadline == withAnchor ? 1 : 0;

    if (! isHeadline)
        for (const auto& c : node)
            n += countItems (c, withAnchor);

    return n;
}

juce::ValueTree findUrl (const juce::ValueTree& root, const juce::String& url)
{
    if (root["URL"].toString() == url)
        return root;

    for (const auto& c : root)
        if (auto found = findUrl (c, url); found.isValid())
            return found;

    return {};
}

// ------------------------------------------------------------------------------------ the walks

TEST (DatabaseCrawler, ContentTreeHoldsEveryPageOnceAndSkipsHeadlines)
{
    FixtureHolder holder;

    // A page hung under a headline entry: the walk does not go below headlines.
    holder.getDatabase().rootItem.callRecursive ([&] (ovra::MarkdownDataBase::Item& item) {
        if (item.url.toString (MarkdownLink::UrlAndAnchor) != "/guide/first#details")
            return false;

        ovra::MarkdownDataBase::Item below;
        below.url = MarkdownLink (holder.docs, "/guide/second");
        item.children.push_back (below);
        return true;
    });

    DatabaseCrawler crawler (holder);
    Log log;
    crawler.setLogger (&log);
    crawler.createContentTree();

    const auto& tree = crawler.getContentTree();
    ASSERT_TRUE (tree.isValid());

    // Every item that is no headline has its file path; those that resolved their text.
    std::function<void (const juce::ValueTree&)> check = [&] (const juce::ValueTree& node) {
        const auto url = node["URL"].toString();

        if (MarkdownLink::createWithoutRoot (url).hasAnchor())
        {
            EXPECT_FALSE (node.hasProperty ("FilePath")) << url;
            EXPECT_FALSE (node.hasProperty ("Content")) << url;
            return;
        }

        EXPECT_TRUE (node.hasProperty ("FilePath")) << url;
        EXPECT_EQ (node.hasProperty ("Content"), url != "/guide/gone") << url;

        for (const auto& c : node)
            check (c);
    };
    check (tree);

    const auto pages = countItems (tree, false);
    EXPECT_GE (countItems (tree, true), 2) << "the headlines are in the tree";
    EXPECT_EQ (crawler.getNumUnresolved(), 1) << "the page deleted after the build";
    EXPECT_EQ (crawler.getNumResolved() + crawler.getNumUnresolved(), pages);
    EXPECT_TRUE (log.contains ("Resolved URLs: " + juce::String (crawler.getNumResolved())));
    EXPECT_TRUE (log.contains ("unresolved URLs: 1"));
    EXPECT_TRUE (log.contains ("Can't resolve URL /guide/gone"));

    const auto first = findUrl (tree, "/guide/first");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first["Content"].toString(), holder.docs.getChildFile ("guide/first.md").loadFileAsString().replace ("\r\n", "\n"));
    EXPECT_EQ (first["FilePath"].toString(), juce::File::addTrailingSeparator ("guide") + "first.md");
    EXPECT_EQ ((int) first["LinkType"], (int) MarkdownLink::PageLink);

    const auto headline = findUrl (tree, "/guide/first#details");
    ASSERT_EQ (headline.getNumChildren(), 1);
    EXPECT_FALSE (headline.getChild (0).hasProperty ("FilePath")) << "not visited";
    EXPECT_FALSE (headline.getChild (0).hasProperty ("Content")) << "not visited";

    // A second call walks nothing: no resolver is asked again.
    const auto requests = crawler.getNumMessageLockRequests();
    const auto lines = log.size();
    crawler.createContentTree();
    EXPECT_EQ (crawler.getNumMessageLockRequests(), requests);
    EXPECT_EQ (log.size(), lines);
}

TEST (DatabaseCrawler, ImageTreeHoldsEachPictureOnce)
{
    FixtureHolder holder;
    DatabaseCrawler crawler (holder);
    addFixtureProviders (crawler, holder);
    crawler.createContentTree();
    crawler.createImageTree();

    const auto& images = crawler.getImageTree();
    ASSERT_TRUE (images.hasType (Cache::imagesRootType));
    juce::StringArray urls;

    for (const auto& c : images)
        urls.add (c["URL"].toString());

    EXPECT_EQ (urls, juce::StringArray ({ "/images/pic.png", "/images/shape.svg", "/images/icon_square" }))
        << "two pages show pic.png; it is stored once: " << urls.joinIntoString (", ");

    auto* png = images.getChildWithProperty ("URL", "/images/pic.png")["Data"].getBinaryData();
    ASSERT_NE (png, nullptr);
    const auto decoded = juce::ImageFileFormat::loadFrom (png->getData(), png->getSize());
    EXPECT_EQ (decoded.getBounds(), juce::Rectangle<int> (0, 0, 40, 20)) << "narrower than 1000: kept as it is";

    auto* svg = images.getChildWithProperty ("URL", "/images/shape.svg")["Data"].getBinaryData();
    ASSERT_NE (svg, nullptr);
    EXPECT_EQ (svg->toString(), juce::String (svgText)) << "an SVG is stored as its file's bytes";

    // A second call walks nothing.
    const auto requests = crawler.getNumMessageLockRequests();
    crawler.createImageTree();
    EXPECT_EQ (crawler.getNumMessageLockRequests(), requests);
}

// ------------------------------------------------------------------------------------ the cache

TEST (DatabaseCrawler, CacheFilesReadBackThroughResolverAndProvider)
{
    FixtureHolder holder;
    juce::ValueTree content;

    {
        DatabaseCrawler crawler (holder);
        addFixtureProviders (crawler, holder);
        crawler.createContentTree();
        crawler.createImageTree();
        ASSERT_TRUE (crawler.writeDataFiles (holder.cache).wasOk());
        content = crawler.getContentTree();
    }

    // What was written reads back as the same trees.
    juce::ValueTree back;
    ASSERT_TRUE (Cache::readTree (holder.cache.getChildFile (Cache::contentFileName), Cache::contentRootType, back).wasOk());
    EXPECT_TRUE (back.isEquivalentTo (content));

    DatabaseCrawler::Resolver resolver (holder.cache);

    for (const auto* url : { "/guide/first", "/guide/second", "/guide" })
    {
        const auto link = MarkdownLink::createWithoutRoot (url);
        EXPECT_EQ (resolver.getContent (link), findUrl (content, url)["Content"].toString()) << url;
        EXPECT_TRUE (resolver.getContent (link).isNotEmpty()) << url;
    }

    EXPECT_EQ (resolver.getContent (MarkdownLink::createWithoutRoot ("/guide/gone")), "");
    EXPECT_EQ (resolver.adjustLink (MarkdownLink::createWithoutRoot ("/guide")).getType(), MarkdownLink::FolderLink);
    EXPECT_EQ (resolver.adjustLink (MarkdownLink::createWithoutRoot ("/guide/first")).getType(), MarkdownLink::PageLink);
    EXPECT_EQ (resolver.adjustLink (MarkdownLink::createWithoutRoot ("/guide/nowhere")).getType(), MarkdownLink::UnresolvedLink);

    {
        // Another folder: the shared tree of the first answers.
        TempFolder other ("other-cache");
        DatabaseCrawler::Resolver second (other.folder);
        EXPECT_EQ (second.getContent (MarkdownLink::createWithoutRoot ("/guide/first")), findUrl (content, "/guide/first")["Content"].toString());
    }

    ovra::MarkdownParser parser ("");
    DatabaseCrawler::Provider provider (holder.cache, &parser);

    const auto half = provider.getImage (MarkdownLink::createWithoutRoot ("/images/pic.png"), 20.0f);
    ASSERT_TRUE (half.isValid());
    EXPECT_EQ (half.getBounds(), juce::Rectangle<int> (0, 0, 20, 10)) << "scaled down to the width";
    EXPECT_EQ (half.getPixelAt (10, 5), juce::Colour (fixtureRed));
    EXPECT_EQ (provider.getImage (MarkdownLink::createWithoutRoot ("/images/pic.png"), 500.0f).getWidth(), 40) << "never scaled up";

    const auto shape = provider.getImage (MarkdownLink::createWithoutRoot ("/images/shape.svg"), 200.0f);
    ASSERT_TRUE (shape.isValid());
    EXPECT_EQ (shape.getBounds(), juce::Rectangle<int> (0, 0, 200, 100)) << "rendered at the width";
    EXPECT_EQ (shape.getPixelAt (100, 50), juce::Colour (fixtureBlue));
    EXPECT_FALSE (provider.getImage (MarkdownLink::createWithoutRoot ("/images/unknown.png"), 200.0f).isValid());
}

TEST (DatabaseCrawler, LoadDataFilesWithoutCachesAddsSourcesThatAnswerNothing)
{
    FixtureHolder holder;
    DatabaseCrawler crawler (holder);
    Log log;
    crawler.setLogger (&log);
    const auto resolvers = crawler.linkResolvers.size();
    const auto providers = crawler.imageProviders.size();

    crawler.loadDataFiles (holder.cache);

    EXPECT_FALSE (crawler.getContentTree().isValid());
    EXPECT_FALSE (crawler.getImageTree().isValid());
    ASSERT_EQ (crawler.linkResolvers.size(), resolvers + 1);
    ASSERT_EQ (crawler.imageProviders.size(), providers + 1);
    EXPECT_EQ (crawler.linkResolvers.getLast()->getId(), juce::Identifier ("CompressedDatabaseResolver"));
    EXPECT_EQ (crawler.imageProviders.getLast()->getId(), juce::Identifier ("DatabaseImageProvider"));
    EXPECT_EQ (crawler.linkResolvers.getLast()->getContent (MarkdownLink::createWithoutRoot ("/guide/first")), "");
    EXPECT_FALSE (crawler.imageProviders.getLast()->getImage (MarkdownLink::createWithoutRoot ("/images/pic.png"), 100.0f).isValid());
    EXPECT_EQ (log.countContaining ("ERROR: "), 0) << "a missing cache is no error";
}

juce::uint32 crc32 (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffff;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

juce::MemoryBlock encode (juce::ImageFileFormat&& format, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colour (fixtureRed));
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A valid PNG whose header then claims other sides (with a correct checksum). */
juce::MemoryBlock pngClaiming (juce::uint32 w, juce::uint32 h)
{
    auto bytes = encode (juce::PNGImageFormat(), 4, 4);
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    const juce::uint32 sides[] = { juce::ByteOrder::swapIfLittleEndian (w), juce::ByteOrder::swapIfLittleEndian (h) };
    memcpy (b + 16, sides, 8);
    const auto crc = juce::ByteOrder::swapIfLittleEndian (crc32 (b + 12, 17));
    memcpy (b + 29, &crc, 4);
    return bytes;
}

/** Stored pictures reach the decoders only as bounded PNGs and bounded SVG texts. */
TEST (DatabaseCrawler, ProviderDecodesOnlyBoundedPicturesFromTheCache)
{
    juce::String deepSvg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">");
    deepSvg << juce::String::repeatedString ("<g>", 300) << "<rect width=\"10\" height=\"10\"/>"
            << juce::String::repeatedString ("</g>", 300) << "</svg>";
    auto largeSvg = juce::String (svgText).replace ("</svg>", "<!--" + juce::String::repeatedString (" ", 4 * 1024 * 1024) + "--></svg>");
    auto truncatedPng = encode (juce::PNGImageFormat(), 40, 20);
    truncatedPng.setSize (truncatedPng.getSize() - 20);

    const struct
    {
        const char* url;
        juce::MemoryBlock data;
        bool valid;
    } cases[] = {
        { "/images/fine.png", encode (juce::PNGImageFormat(), 40, 20), true },
        { "/images/fine.svg", juce::MemoryBlock (svgText, strlen (svgText)), true },
        { "/images/photo.jpg", encode (juce::JPEGImageFormat(), 40, 20), false },
        { "/images/huge.png", pngClaiming (100000, 100000), false },
        { "/images/truncated.png", truncatedPng, false },
        { "/images/deep.svg", juce::MemoryBlock (deepSvg.toRawUTF8(), deepSvg.getNumBytesAsUTF8()), false },
        { "/images/large.svg", juce::MemoryBlock (largeSvg.toRawUTF8(), largeSvg.getNumBytesAsUTF8()), false },
    };

    juce::ValueTree images (Cache::imagesRootType);

    for (const auto& c : cases)
    {
        juce::ValueTree node (Cache::imageType);
        node.setProperty ("URL", c.url, nullptr);
        node.setProperty ("Data", c.data, nullptr);
        images.appendChild (node, nullptr);
    }

    TempFolder folder ("pictures");
    ASSERT_TRUE (Cache::writeTree (images, folder.folder.getChildFile (Cache::imagesFileName)).wasOk());

    ovra::MarkdownParser parser ("");
    DatabaseCrawler::Provider provider (folder.folder, &parser);

    for (const auto& c : cases)
        EXPECT_EQ (provider.getImage (MarkdownLink::createWithoutRoot (c.url), 100.0f).isValid(), c.valid) << c.url;
}

/** Cache files that must be refused, each with the reason its tree stays invalid. */
TEST (DatabaseCrawler, HostileCacheFilesLeaveTheTreesInvalid)
{
    auto truncated = compressTree (deepTree (50));
    truncated.setSize (truncated.getSize() / 2);

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "a frame claiming 4 GB", frameClaimingBytes ((juce::uint64) 4 * 1024 * 1024 * 1024) },
        { "a tree 10,000 levels deep", compressBytes (deepTreeBytes (10000)) },
        { "truncated data", truncated },
        { "no zstd frame", juce::MemoryBlock ("plain text", 10) },
        { "a root of another type", compressTree (juce::ValueTree ("Images")) },
    };

    for (const auto& c : cases)
    {
        FixtureHolder holder;
        ASSERT_TRUE (holder.cache.getChildFile (Cache::contentFileName).replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        DatabaseCrawler crawler (holder);
        Log log;
        crawler.setLogger (&log);
        crawler.loadDataFiles (holder.cache);

        EXPECT_FALSE (crawler.getContentTree().isValid()) << c.name;
        EXPECT_EQ (log.countContaining ("ERROR: " + holder.cache.getChildFile (Cache::contentFileName).getFullPathName()), 1) << c.name;
        EXPECT_EQ (crawler.linkResolvers.getLast()->getContent (MarkdownLink::createWithoutRoot ("/")), "") << c.name;
    }

    // A FIFO in place of the file is not opened for reading (it would block).
    FixtureHolder holder;
    const auto fifo = holder.cache.getChildFile (Cache::imagesFileName);
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    DatabaseCrawler crawler (holder);
    Log log;
    crawler.setLogger (&log);
    crawler.loadDataFiles (holder.cache);
    EXPECT_FALSE (crawler.getImageTree().isValid());
    EXPECT_EQ (log.countContaining ("ERROR: " + fifo.getFullPathName()), 1);
}
} // namespace DatabaseCrawlerTest
