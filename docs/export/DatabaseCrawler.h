#pragma once

#include "docs/markdown/MarkdownContentProcessor.h"
#include "ui/markdown/MarkdownLayout.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ovra
{
/** Walks a documentation's database to build the two cache trees (DocumentationCache.h): the
    content tree (every item with its page text) and the image tree (every distinct picture the
    pages show), loads them back from the cache files, and exports them as a static web site.

    A crawler is made for one job and deleted after it; it registers with its holder for its life.
    The walks run on the documentation updater's thread (or the message thread): every resolver
    query, picture query, parse and database read takes the message-manager lock in the form that
    gives up when the thread is asked to stop, and every walk ends early, leaving its tree partly
    filled, when it is. */
class DatabaseCrawler : public MarkdownContentProcessor
{
public:
    /** Receives the crawler's messages (the updater shows them). Held by weak reference. */
    class Logger
    {
    public:
        virtual ~Logger() = default;

        /** Called on the thread that runs the walk. */
        virtual void logMessage (const juce::String& message) { juce::ignoreUnused (message); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Logger)
    };

    /** Pages from the process-wide content tree loaded from the first "content.dat" any resolver
        was made for; the tree lives while any such resolver does. */
    class Resolver : public MarkdownParser::LinkResolver
    {
    public:
        /** Loads folder/"content.dat" into the shared tree when that holds none yet. */
        explicit Resolver (const juce::File& rootFolder);
        ~Resolver() override;

        /** The "Content" of the first node (depth first) whose "URL" is the link's url. */
        juce::String getContent (const MarkdownLink& link) override;

        /** A copy whose type is the stored "LinkType" of the link's node, when there is one. */
        MarkdownLink adjustLink (const MarkdownLink& link) const override;

        LinkResolver* clone (MarkdownParser*) const override { return new Resolver (root); }
        juce::Identifier getId() const override { return "CompressedDatabaseResolver"; }
        int getPriority() const override { return 4; }

        const juce::File root;

    private:
        juce::ValueTree findNode (const MarkdownLink& link) const;
    };

    /** Pictures from the process-wide image tree loaded from the first "images.dat" any provider
        was made for: bitmaps decoded through the bounded picture reader, SVG data drawn at the
        width through the bounded SVG reader; scaled down to the width. */
    class Provider : public MarkdownParser::ImageProvider
    {
    public:
        /** Loads folder/"images.dat" into the shared tree when that holds none yet. */
        Provider (const juce::File& rootFolder, MarkdownParser* parentToUse);
        ~Provider() override;

        juce::Image getImage (const MarkdownLink& link, float width) override;
        ImageProvider* clone (MarkdownParser* newParent) const override { return new Provider (root, newParent); }
        juce::Identifier getId() const override { return "DatabaseImageProvider"; }
        int getPriority() const override { return 4; }

        const juce::File root;
    };

    /** The width pictures are stored at; readers only scale them down. */
    static constexpr float storedImageWidth = 1000.0f;

    /** Registers with the holder; its own resolvers are a folder-content and a file resolver on the
        holder's source folder, its own provider the icon provider. */
    explicit DatabaseCrawler (MarkdownDatabaseHolder& holder);
    ~DatabaseCrawler() override;

    /** Builds the content tree from the database and the resolvers; nothing when it is valid. */
    void createContentTree();

    /** Builds the image tree from the content tree's pages; nothing when it is valid. */
    void createImageTree();

    /** Loads the invalid ones of the two trees from the folder's cache files (a refused file is
        logged and leaves its tree invalid), then appends a cache resolver and a cache provider on
        the folder. */
    void loadDataFiles (const juce::File& folder);

    /** Writes both trees as cache files into the folder (for tools and tests). */
    juce::Result writeDataFiles (const juce::File& folder) const;

    // --- The static web site ---------------------------------------------------------------------

    /** "template/scripts/toc.json" ("var rootDb = " + the table of contents + ";\n") and
        "template/scripts/search.json" (the search entries) under the export folder. */
    void createJavascriptDatabase (const juce::File& exportFolder);

    /** One HTML file per page of the content tree (not the root, not headline entries): header,
        the page's HTML, footer, with "\r\n" line ends. A page whose links do not all resolve is
        logged with "ERROR: " and written anyway; one whose file would lie outside the export
        folder, or whose file cannot be written, is logged with "ERROR: " and skipped. */
    void createHtmlFiles (const juce::File& exportFolder);

    /** Rebuilds the image tree in the export's colours (dark on light) and writes every picture
        inside the export folder: PNG, or an SVG file's own bytes. */
    void writeImagesToSubDirectory (const juce::File& exportFolder);

    /** The pages, after loading the holder's cache folder; the crawler lives for the call. */
    static void createHtmlFilesInHtmlFolder (const juce::File& exportFolder, MarkdownDatabaseHolder& holder,
                                             Logger* logger, std::atomic<double>* progress);

    /** The pictures, after loading the holder's cache folder; the crawler lives for the call. */
    static void createImagesInHtmlFolder (const juce::File& exportFolder, MarkdownDatabaseHolder& holder,
                                          Logger* logger, std::atomic<double>* progress);

    // --- Messages and progress -------------------------------------------------------------------

    /** To the own (silent) logger, then to the external one while it lives. */
    void logMessage (const juce::String& message);

    void setLogger (Logger* newLogger) { logger = newLogger; }

    /** Where the walks report 0 .. 1; null for nowhere. Not owned: the owner resets it to null
        before the value goes. */
    void setProgressCounter (std::atomic<double>* newProgress) noexcept { progress = newProgress; }

    void setStyleData (const MarkdownLayout::StyleData& newStyle) { styleData = newStyle; }

    const juce::ValueTree& getContentTree() const noexcept { return contentTree; }
    const juce::ValueTree& getImageTree() const noexcept { return imageTree; }
    int getNumResolved() const noexcept { return numResolved; }
    int getNumUnresolved() const noexcept { return numUnresolved; }

    /** How often a walk has asked for the message-manager lock (each query, parse and deletion). */
    int getNumMessageLockRequests() const noexcept { return numLockRequests.load(); }

    /** The export's picture colours. */
    static MarkdownLayout::StyleData createExportStyle();

private:
    class WalkLock;

    void addContentToValueTree (juce::ValueTree node);
    void addImagesFromContent (const juce::ValueTree& node, float width);
    void createHtmlFile (const juce::ValueTree& node, const juce::String& headerText, const juce::String& footerText);
    void setProgress (double value);
    bool confinedToExport (const juce::File& file, const juce::String& url);

    // Fields in their order.
    std::atomic<double>* progress = nullptr;
    int total = 0;
    int counter = 0;
    MarkdownLayout::StyleData styleData;
    juce::File rootFolder;
    juce::WeakReference<Logger> logger;
    Logger ownLogger;
    juce::ValueTree contentTree;
    juce::ValueTree imageTree;
    // The addresses imageTree holds, so that each picture is looked up once in linear time.
    std::unordered_set<std::string> imageKeys;
    // SVG bytes of a stored "images.dat" by address, for pages whose files are not on disk.
    std::unordered_map<std::string, juce::MemoryBlock> storedSvgs;
    int numResolved = 0;
    int numUnresolved = 0;
    std::atomic<int> numLockRequests { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DatabaseCrawler)
};
} // namespace ovra
