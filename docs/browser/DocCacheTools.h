#pragma once

#include "docs/markdown/MarkdownContentProcessor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
/** What the documentation updater and the project holder ask of the cache builder: building the
    content and image trees from a holder's pages, readers that serve pages and pictures straight
    from a cache folder's "content.dat" and "images.dat", and the pictures, index files and pages
    of the HTML export, all made by the documentation crawler (docs/export). Everything the
    updater does besides lives in the updater. */
namespace DocCacheTools
{
/** Receives the builder's progress texts (the updater shows them in its status line). */
class Logger
{
public:
    virtual ~Logger() = default;
    virtual void logMessage (const juce::String& message) = 0;
};

/** A cache builder over one holder, for one job. */
class Builder
{
public:
    virtual ~Builder() = default;

    /** The builder as a content processor, which the updater registers with the holder so that
        it reads the holder's own sources. */
    virtual MarkdownContentProcessor& getContentProcessor() = 0;

    /** Where the builder reports progress, 0 to 1; null for nowhere. */
    virtual void setProgressCounter (std::atomic<double>* counter) = 0;

    virtual void createContentTree() = 0;
    virtual void createImageTree() = 0;

    /** Writes the trees made as "content.dat" and "images.dat" into the folder. */
    virtual juce::Result writeFiles (const juce::File& folder) = 0;
};

/** A builder over the holder that logs to the logger (kept for the builder's life). */
std::unique_ptr<Builder> createBuilder (MarkdownDatabaseHolder& holder, Logger& logger);

/** Appends the cache's page reader and then its picture reader over the folder. */
void addCacheReaders (MarkdownContentProcessor& processor, const juce::File& cacheFolder);

/** Writes the pictures, then the index files and the pages of the holder's cached documentation
    into the folder. */
juce::Result exportHtml (const juce::File& targetFolder, MarkdownDatabaseHolder& holder, Logger& logger,
                         std::atomic<double>* progress);
} // namespace DocCacheTools
} // namespace ovra
