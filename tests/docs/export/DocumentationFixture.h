#pragma once

// A small documentation for the crawler and export tests: a "guide" folder with a readme (one
// headline), two pages that show the same PNG (one with a code listing), one page that also shows
// an SVG and an icon, links to a page that exists and one that does not, and a page that is
// deleted after the database was built (so that nothing can resolve it).
#include "codec/zstd/ZCompressor.h"
#include "docs/export/DatabaseCrawler.h"
#include "docs/markdown/MarkdownContentProcessor.h"
#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "tests/support/TestPaths.h"
#include "ui/buttons/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>

namespace ovra::test::docs
{
inline constexpr juce::uint32 fixtureRed = 0xffff0000;
inline constexpr juce::uint32 fixtureBlue = 0xff0000ff;

inline const char* const svgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
                                   "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#0000ff\"/></svg>\n";

struct TempFolder
{
    explicit TempFolder (const juce::String& name)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("ovra-export-" + name + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** Knows one icon: a full square. */
struct SquareIcons : PathFactory
{
    juce::String getId() const override { return "Export Test Squares"; }
    juce::Path createPath (const juce::String& id) override
    {
        juce::Path p;

        if (id == "square")
            p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

        return p;
    }
};

inline void writePng (const juce::File& file, int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The fixture's sources under docs, an empty cache folder, the database built from the sources. */
struct FixtureHolder : MarkdownDatabaseHolder
{
    FixtureHolder() : docsFolder ("docs"), cacheFolder ("cache"), docs (docsFolder.folder), cache (cacheFolder.folder)
    {
        auto write = [this] (const char* path, const juce::String& text) {
            const auto f = docs.getChildFile (path);
            f.getParentDirectory().createDirectory();
            f.replaceWithText (text, false, false, "\n");
        };

        write ("guide/Readme.md", "---\nkeywords: Guide\n---\n## Intro\n\nThe guide, starting with [the first page](/guide/first).\n");
        write ("guide/first.md", "---\nkeywords: First\n---\n# First\n\nPictures:\n\n![Picture](/images/pic.png)\n\n"
                                 "![Shape](/images/shape.svg)\n\n![Icon](/images/icon_square)\n\n"
                                 "A [missing page](/guide/nowhere) and [the second](/guide/second).\n\n## Details\n\nMore text.\n");
        write ("guide/second.md", "---\nkeywords: Second\n---\n# Second\n\n![Again](/images/pic.png)\n\n```cpp\nint a = b < c;\n```\n");
        write ("guide/gone.md", "---\nkeywords: Gone\n---\n# Gone\n");
        write ("images/shape.svg", svgText);
        writePng (docs.getChildFile ("images/pic.png"), 40, 20, juce::Colour (fixtureRed));

        icons.addPathFactory (new SquareIcons());
        setCacheForced (false); // builds from the sources
        docs.getChildFile ("guide/gone.md").deleteFile();
    }

    void installResolvers (MarkdownContentProcessor& p) override
    {
        p.addLinkResolver (new MarkdownParser::FileLinkResolver (docs));
        p.addImageProvider (new MarkdownParser::FileBasedImageProvider (nullptr, docs));
    }

    void createItemGenerators (MarkdownDataBase& target) override
    {
        target.addItemGenerator (new MarkdownDataBase::DirectoryItemGenerator (docs.getChildFile ("guide"), juce::Colour (0xff123456)));
    }

    juce::File getCachedDocFolder() const override { return cache; }
    juce::File getDatabaseRootDirectory() const override { return docs; }

    TempFolder docsFolder, cacheFolder;
    juce::File docs, cache;

    /** Keeps the shared icon list (and its square) alive for the crawlers the tests make. */
    MarkdownParser::GlobalPathProvider icons { nullptr };
};

/** The fixture's pictures from files, as the holder's own sources give them. */
inline void addFixtureProviders (DatabaseCrawler& crawler, FixtureHolder& holder)
{
    crawler.addImageProvider (new MarkdownParser::FileBasedImageProvider (nullptr, holder.docs));
}

/** Writes the two cache files of the fixture into its cache folder. */
inline void writeFixtureCache (FixtureHolder& holder)
{
    DatabaseCrawler crawler (holder);
    addFixtureProviders (crawler, holder);
    crawler.createContentTree();
    crawler.createImageTree();
    crawler.writeDataFiles (holder.cache);
}

/** The crawler's messages, from whichever thread logs them. */
struct Log : DatabaseCrawler::Logger
{
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return lines.size();
    }

    int countContaining (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;

        for (const auto& l : lines)
            n += l.contains (text) ? 1 : 0;

        return n;
    }

    bool contains (const juce::String& line) const
    {
        const juce::ScopedLock sl (lock);
        return lines.contains (line);
    }

    juce::String all() const
    {
        const juce::ScopedLock sl (lock);
        return lines.joinIntoString ("\n");
    }

    juce::CriticalSection lock;
    juce::StringArray lines;
};

// --- hostile cache files -------------------------------------------------------------------------

inline juce::MemoryBlock compressBytes (const juce::MemoryBlock& bytes)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock out;
    compressor.compress (bytes, out);
    return out;
}

inline juce::MemoryBlock compressTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return compressBytes (out.getMemoryBlock());
}

inline juce::ValueTree deepTree (int levels)
{
    juce::ValueTree root ("Item"), node = root;

    for (int i = 1; i < levels; ++i)
    {
        juce::ValueTree child ("Item");
        child.setProperty ("URL", "/level" + juce::String (i), nullptr);
        node.appendChild (child, nullptr);
        node = child;
    }

    return root;
}

/** JUCE's binary tree form written by hand (JUCE's own writer would recurse once per level):
    "Item", no properties, one child, down to a leaf. */
inline juce::MemoryBlock deepTreeBytes (int levels)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < levels; ++i)
    {
        out.write ("Item", 5);
        out.writeByte (0);         // no properties
        const bool leaf = i == levels - 1;
        out.writeByte (leaf ? 0 : 1); // a compressed int: 0, or one byte holding 1
        if (! leaf)
            out.writeByte (1);
    }

    return out.getMemoryBlock();
}

/** A zstd frame whose header claims the size and which holds one empty raw block. */
inline juce::MemoryBlock frameClaimingBytes (juce::uint64 size)
{
    juce::MemoryOutputStream out;
    const juce::uint8 magic[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xe0 }; // 8-byte content size, one segment
    out.write (magic, sizeof (magic));
    out.writeInt64 ((juce::int64) size); // little-endian
    const juce::uint8 lastEmptyRawBlock[] = { 0x01, 0x00, 0x00 };
    out.write (lastEmptyRawBlock, sizeof (lastEmptyRawBlock));
    return out.getMemoryBlock();
}
} // namespace ovra::test::docs
