/*
 * Adapts the documentation crawler to the interface the updater works with. A cache build goes
 * through a builder that owns one crawler and forwards each call to it, while the crawler's
 * messages travel back through the builder to the updater's logger. The HTML export needs no
 * builder and uses a short-lived forwarder for its messages instead.
 */
#include "docs/browser/DocCacheTools.h"

#include "docs/export/DatabaseCrawler.h"

namespace ovra::DocCacheTools
{
namespace
{
/** The crawler for one cache build, passing its messages on to the updater. */
class CrawlerBuilder : public Builder,
                       public DatabaseCrawler::Logger
{
public:
    CrawlerBuilder (MarkdownDatabaseHolder& holder, DocCacheTools::Logger& l) : crawler (holder), target (l)
    {
        // Registered in the body, when the target reference is already bound, because a message
        // may arrive from now on.
        crawler.setLogger (this);
    }

    // Detaches the crawler before it is destroyed, so that it cannot call back into a builder that
    // is being taken apart.
    ~CrawlerBuilder() override { crawler.setLogger (nullptr); }

    MarkdownContentProcessor& getContentProcessor() override { return crawler; }
    void setProgressCounter (std::atomic<double>* counter) override { crawler.setProgressCounter (counter); }
    void createContentTree() override { crawler.createContentTree(); }
    void createImageTree() override { crawler.createImageTree(); }
    juce::Result writeFiles (const juce::File& folder) override { return crawler.writeDataFiles (folder); }

    void logMessage (const juce::String& message) override { target.logMessage (message); }

private:
    DatabaseCrawler crawler;
    // Not owned: the logger must outlive the builder. The name is qualified because plain Logger
    // means the crawler's base class in here.
    DocCacheTools::Logger& target;
};

/** Hands the export's messages to the updater for the length of one export. */
struct ExportLogger : public DatabaseCrawler::Logger
{
    explicit ExportLogger (DocCacheTools::Logger& l) : target (l) {}
    void logMessage (const juce::String& message) override { target.logMessage (message); }
    DocCacheTools::Logger& target;
};
} // namespace

std::unique_ptr<Builder> createBuilder (MarkdownDatabaseHolder& holder, Logger& logger)
{
    return std::make_unique<CrawlerBuilder> (holder, logger);
}

void addCacheReaders (MarkdownContentProcessor& processor, const juce::File& cacheFolder)
{
    processor.addLinkResolver (new DatabaseCrawler::Resolver (cacheFolder));
    processor.addImageProvider (new DatabaseCrawler::Provider (cacheFolder, nullptr));
}

juce::Result exportHtml (const juce::File& targetFolder, MarkdownDatabaseHolder& holder, Logger& logger,
                         std::atomic<double>* progress)
{
    // Lives on the stack, so it serves the two calls below and no longer. Both report to the same
    // progress counter, one after the other.
    ExportLogger forward (logger);
    DatabaseCrawler::createImagesInHtmlFolder (targetFolder, holder, &forward, progress);
    DatabaseCrawler::createHtmlFilesInHtmlFolder (targetFolder, holder, &forward, progress);
    return juce::Result::ok();
}
} // namespace ovra::DocCacheTools
