#include "docs/browser/DocCacheTools.h"

namespace ovra::DocCacheTools
{
bool isAvailable()
{
    return false;
}

std::unique_ptr<Builder> createBuilder (MarkdownDatabaseHolder& holder, Logger& logger)
{
    juce::ignoreUnused (holder, logger);
    return nullptr;
}

void addCacheReaders (MarkdownContentProcessor& processor, const juce::File& cacheFolder)
{
    juce::ignoreUnused (processor, cacheFolder);
}

juce::Result exportHtml (const juce::File& targetFolder, MarkdownDatabaseHolder& holder, Logger& logger,
                         std::atomic<double>* progress)
{
    juce::ignoreUnused (targetFolder, holder, logger, progress);
    return juce::Result::fail ("The HTML export is not part of this build");
}
} // namespace ovra::DocCacheTools
