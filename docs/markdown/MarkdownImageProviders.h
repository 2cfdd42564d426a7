#pragma once

#include "docs/markdown/MarkdownParser.h"

#include <atomic>

namespace ovra
{
class PathFactory;

/** A PNG from bytes held in memory (a cache's stored picture), decoded only when the bytes are at
    most as large as a picture file may be and pass the same checks as a PNG file's (sides within
    maxImageSide, readable data). Null for anything else, other formats included. Any thread. */
juce::Image decodeDocumentationPicture (const juce::MemoryBlock& bytes);

/** Pictures from image and SVG files under a root folder, read only when they are regular files
    inside the root once links are resolved. The link's size hint lowers the width first; bitmaps
    are scaled with resizeImageToWidth, SVG files (at most maxSvgBytes, nested at most maxSvgDepth)
    drawn at the width. Any thread that parses (the image cache is JUCE's). */
class MarkdownParser::FileBasedImageProvider : public MarkdownParser::ImageProvider
{
public:
    FileBasedImageProvider (MarkdownParser* parentToUse, const juce::File& rootToUse);

    int getPriority() const override { return 1; }
    juce::Image getImage (const MarkdownLink& link, float width) override;
    ImageProvider* clone (MarkdownParser* newParent) const override { return new FileBasedImageProvider (newParent, root); }
    juce::Identifier getId() const override { return "FileBasedImageProvider"; }

    const juce::File root;
};

/** Web pictures, kept as files in an image folder: a web link whose address begins with "http://"
    or "https://" is looked up at the folder's child named by its path, and downloaded there when
    that file is missing. A path that would leave the folder ("..", a link) is refused. The download
    goes to a temporary file beside it on a thread of its own while the caller waits, asking every
    pollIntervalMs and giving up after downloadTimeoutMs; only a complete answer of status 2xx that
    is at most maxDownloadBytes and decodes as a picture is moved into place, so a failed download
    leaves no file and the next call tries again. Blocks its caller for up to about 5.5 s (the
    thread that parses; never the audio thread). */
class MarkdownParser::URLImageProvider : public MarkdownParser::ImageProvider
{
public:
    /** Creates the folder when it is no existing folder. */
    URLImageProvider (const juce::File& imageDirectoryToUse, MarkdownParser* parentToUse);

    int getPriority() const override { return 3; }
    juce::Image getImage (const MarkdownLink& link, float width) override;
    ImageProvider* clone (MarkdownParser* newParent) const override { return new URLImageProvider (imageDirectory, newParent); }
    juce::Identifier getId() const override { return "URLImageProvider"; }

    static constexpr int downloadTimeoutMs = 5000;
    static constexpr int pollIntervalMs = 500;
    static constexpr juce::int64 maxDownloadBytes = (juce::int64) 32 * 1024 * 1024;

    /** What the last getImage did. */
    enum class Outcome
    {
        nothingAsked,
        notAWebLink,   ///< another link type, or an address that is not http or https
        pathRefused,   ///< the link's path leaves the image folder
        fromFile,      ///< the kept file was read
        downloaded,    ///< fetched, checked and moved into place
        downloadFailed,///< no connection, an error status, an incomplete, oversize or undecodable body
        timedOut       ///< not finished within downloadTimeoutMs
    };

    Outcome getLastOutcome() const noexcept { return lastOutcome.load(); }

    /** The file a web link is kept in, or the empty file when its path leaves the folder. */
    juce::File getLocalFile (const MarkdownLink& link) const;

    const juce::File imageDirectory;

private:
    std::atomic<Outcome> lastOutcome { Outcome::nothingAsked };
};

/** Icons by name from the path factories that every global path provider of the process shares
    (created with the first provider, deleted with the last). An icon link ("/images/icon_" + name)
    is asked of the factories in the order they were added; the first non-empty path is scaled to
    fit a square of max (10, width) (after the size hint, at most maxImageSide) and filled in the
    parser's text colour, white without a parser. Any other link, or a name no factory knows, gives
    null. The shared list is guarded by a spin lock; any thread. */
class MarkdownParser::GlobalPathProvider : public MarkdownParser::ImageProvider
{
public:
    explicit GlobalPathProvider (MarkdownParser* parentToUse);
    ~GlobalPathProvider() override;

    int getPriority() const override { return 5; }
    juce::Image getImage (const MarkdownLink& link, float width) override;
    ImageProvider* clone (MarkdownParser* newParent) const override { return new GlobalPathProvider (newParent); }
    juce::Identifier getId() const override { return "GlobalPathProvider"; }

    /** Hands a factory to the shared list (it lives as long as the list); one whose id is listed
        already, and null, are deleted instead. */
    void addPathFactory (PathFactory* factory);

    int getNumPathFactories() const;

    /** The shared factory at that index (null outside), valid while any provider lives; the ids of
        all, in the order they were added. Message thread. */
    PathFactory* getPathFactory (int index) const;
    juce::StringArray getPathFactoryIds() const;

    /** The first non-empty path of that name among the shared factories; empty when none has it. */
    juce::Path findPath (const juce::String& name) const;

    struct SharedFactories;

private:
    SharedFactories* shared;
};
} // namespace ovra
