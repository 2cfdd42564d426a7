#include "docs/markdown/MarkdownImageProviders.h"

#include "docs/markdown/BoundedDownload.h"

#include "pools/CheckedImageReader.h"
#include "ui/buttons/PathFactory.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>

namespace ovra
{
// ------------------------------------------------------------------------------------ pictures

juce::Image MarkdownParser::renderDrawableToImage (const juce::Drawable* drawable, float width)
{
    if (drawable == nullptr || ! std::isfinite (width))
        return {};

    const auto bounds = drawable->getDrawableBounds();

    if (! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f) || ! bounds.isFinite())
        return {};

    double w = std::max (10.0, (double) width);
    double h = w * ((double) bounds.getHeight() / (double) bounds.getWidth());

    // A page may ask for any width and an SVG may be a hair line: neither side passes the largest
    // picture, the other shrinks with it.
    const auto longest = std::max (w, h);

    if (longest > (double) maxImageSide)
    {
        w *= (double) maxImageSide / longest;
        h *= (double) maxImageSide / longest;
    }

    juce::Image image (juce::Image::ARGB, juce::jlimit (1, (int) maxImageSide, (int) w), juce::jlimit (1, (int) maxImageSide, (int) h), true);
    juce::Graphics g (image);
    drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

int MarkdownParser::getXmlDepth (const juce::String& xml, int limit)
{
    const auto* p = xml.toRawUTF8();
    const auto* end = p + xml.getNumBytesAsUTF8();
    int depth = 0, deepest = 0;

    auto startsWith = [&] (const char* at, const char* text)
    {
        for (; *text != 0; ++at, ++text)
            if (at >= end || *at != *text)
                return false;

        return true;
    };

    auto skipPast = [&] (const char* from, const char* terminator) -> const char*
    {
        const auto length = strlen (terminator);

        for (auto* q = from; q + length <= end; ++q)
            if (startsWith (q, terminator))
                return q + length;

        return end;
    };

    while (p < end)
    {
        if (*p++ != '<')
            continue;

        if (startsWith (p, "!--"))
            p = skipPast (p + 3, "-->");
        else if (startsWith (p, "![CDATA["))
            p = skipPast (p + 8, "]]>");
        else if (p < end && (*p == '?' || *p == '!'))
            p = skipPast (p, ">");
        else if (p < end && *p == '/')
        {
            depth = std::max (0, depth - 1);
            p = skipPast (p, ">");
        }
        else
        {
            // An opening tag: up to its ">" outside quoted attribute values.
            char quote = 0;
            char last = 0;

            for (; p < end; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '>')
                    break;

                if (! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) *p))
                    last = *p;
            }

            if (p < end)
                ++p;

            // A self-closing element counts as a level of its own without staying open.
            deepest = std::max (deepest, depth + 1);

            if (last != '/')
                ++depth;

            if (deepest > limit)
                return deepest;
        }
    }

    return deepest;
}

std::unique_ptr<juce::Drawable> MarkdownParser::parseSvg (const juce::String& svgText)
{
    // JUCE's XML reader and the SVG builder recurse once per level: the depth is bounded before
    // either sees the text.
    if (svgText.getNumBytesAsUTF8() > (size_t) maxSvgBytes || getXmlDepth (svgText) > maxSvgDepth)
        return {};

    if (auto xml = juce::XmlDocument::parse (svgText))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

MarkdownParser::GlobalPathProvider* MarkdownParser::getGlobalPathProvider() const noexcept
{
    for (const auto& p : imageProviders)
        if (auto* g = dynamic_cast<GlobalPathProvider*> (p.get()))
            return g;

    return nullptr;
}

// ------------------------------------------------------------------------------------ files

namespace
{
/** A bitmap file is decoded only when it is a regular file of at most this size. */
constexpr juce::int64 maxBitmapFileBytes = MarkdownParser::URLImageProvider::maxDownloadBytes;

/** Whether a PNG file is one libpng reads without raising an error. JUCE as Debian builds it hands
    libpng an error handler that returns, which libpng does not survive: a damaged PNG would end the
    program. So the file is checked first: every chunk whole with its CRC, a valid header of at most
    maxImageSide on a side, a palette where one is needed, the image data inflating to at least
    every row of every pass with a valid filter byte, and an end chunk. Reads the file once;
    inflates without keeping the pixels. */
bool isReadablePng (const juce::MemoryBlock& bytes)
{
    static const juce::uint8 signature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size < 8 || memcmp (data, signature, 8) != 0)
        return false;

    juce::uint32 width = 0, height = 0;
    int bitDepth = 0, colourType = -1, interlace = 0;
    bool seenHeader = false, seenPalette = false, seenEnd = false, dataDone = false;
    juce::MemoryOutputStream imageData;

    for (size_t at = 8; at < size && ! seenEnd;)
    {
        if (size - at < 12)
            return false;

        const auto length = juce::ByteOrder::bigEndianInt (data + at);

        if (length > 0x7fffffffu || (size_t) length > size - at - 12)
            return false;

        const auto* type = data + at + 4;
        const auto* body = data + at + 8;

        if (BoundedDownload::crc32 (type, (size_t) length + 4) != juce::ByteOrder::bigEndianInt (body + length))
            return false;

        const juce::String name (reinterpret_cast<const char*> (type), 4);

        if (! seenHeader && name != "IHDR")
            return false;

        if (name == "IHDR")
        {
            if (seenHeader || length != 13)
                return false;

            seenHeader = true;
            width = juce::ByteOrder::bigEndianInt (body);
            height = juce::ByteOrder::bigEndianInt (body + 4);
            bitDepth = body[8];
            colourType = body[9];
            interlace = body[12];

            const bool depthOk = (colourType == 0 && (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16))
                                 || (colourType == 3 && (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8))
                                 || ((colourType == 2 || colourType == 4 || colourType == 6) && (bitDepth == 8 || bitDepth == 16));

            if (width == 0 || height == 0 || width > (juce::uint32) MarkdownParser::maxImageSide
                || height > (juce::uint32) MarkdownParser::maxImageSide || ! depthOk || body[10] != 0 || body[11] != 0 || interlace > 1)
                return false;
        }
        else if (name == "PLTE")
        {
            if (length == 0 || length % 3 != 0 || length > 768)
                return false;

            seenPalette = true;
        }
        else if (name == "IDAT")
        {
            if (dataDone)
                return false; // image data must be consecutive

            imageData.write (body, length);
        }
        else if (name == "IEND")
        {
            seenEnd = true;
        }

        if (name != "IDAT" && imageData.getDataSize() > 0)
            dataDone = true;

        at += (size_t) length + 12;
    }

    if (! seenEnd || imageData.getDataSize() == 0 || (colourType == 3 && ! seenPalette))
        return false;

    // The rows of every pass (one pass without interlacing), each a filter byte and its pixels.
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const auto bitsPerPixel = (juce::uint64) channels * (juce::uint64) bitDepth;
    struct Pass { juce::uint32 x0, y0, dx, dy; };
    static const Pass adam7[] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    static const Pass whole[] = { { 0, 0, 1, 1 } };

    juce::MemoryInputStream compressed (imageData.getData(), imageData.getDataSize(), false);
    juce::GZIPDecompressorInputStream inflated (&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::HeapBlock<juce::uint8> row;

    const auto* passes = interlace == 1 ? adam7 : whole;
    const int numPasses = interlace == 1 ? 7 : 1;

    for (int p = 0; p < numPasses; ++p)
    {
        const auto& pass = passes[p];
        const auto passWidth = (width + pass.dx - 1 - pass.x0) / pass.dx;
        const auto passHeight = (height + pass.dy - 1 - pass.y0) / pass.dy;

        if (width <= pass.x0 || height <= pass.y0 || passWidth == 0 || passHeight == 0)
            continue;

        const auto rowBytes = (size_t) ((passWidth * bitsPerPixel + 7) / 8) + 1;
        row.realloc (rowBytes);

        for (juce::uint32 y = 0; y < passHeight; ++y)
        {
            size_t got = 0;

            while (got < rowBytes)
            {
                const auto n = inflated.read (row.get() + got, (int) (rowBytes - got));

                if (n <= 0)
                    return false;

                got += (size_t) n;
            }

            if (row[0] > 4)
                return false;
        }
    }

    return true;
}

/** The bytes of a regular file of at most the size limit, when they are a readable PNG or another
    format; false for anything else. */
bool readPictureFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    if (! SafeFiles::isRegularFile (file) || file.getSize() > maxBitmapFileBytes)
        return false;

    if (SafeFiles::readBytes (file, bytes, maxBitmapFileBytes).failed())
        return false;

    static const juce::uint8 pngStart[4] = { 0x89, 'P', 'N', 'G' };

    if (bytes.getSize() >= 4 && memcmp (bytes.getData(), pngStart, 4) == 0)
        return isReadablePng (bytes);

    return true;
}

/** Decodes through the one checked reader of pictures from outside: every format it reads (PNG,
    JPEG, GIF) has its declared size checked before a pixel is allocated, and anything else is
    refused. JUCE's own readers believed a JPEG or GIF header of 65500 x 65500. A refusal says why
    on the console. */
juce::Image decodeChecked (const juce::MemoryBlock& bytes, const juce::String& name)
{
    juce::String problem;
    auto image = CheckedImageReader::read (bytes.getData(), bytes.getSize(), problem);

    if (! image.isValid())
        juce::Logger::writeToLog ("Markdown: the picture " + name + " is not shown: " + problem);

    return image;
}

/** The picture of a regular file, kept in JUCE's image cache by its path and time; null for
    anything else. */
juce::Image loadBitmap (const juce::File& file)
{
    const auto hash = file.getFullPathName().hashCode64() + file.getLastModificationTime().toMilliseconds();

    if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
        return cached;

    juce::MemoryBlock bytes;

    if (! readPictureFile (file, bytes))
        return {};

    auto image = decodeChecked (bytes, file.getFullPathName());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, hash);

    return image;
}

/** The same checks, decoding without the cache (a download is judged before it is kept). */
bool decodesAsPicture (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return readPictureFile (file, bytes) && decodeChecked (bytes, file.getFullPathName()).isValid();
}

bool isHttpAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}
} // namespace

juce::Image decodeDocumentationPicture (const juce::MemoryBlock& bytes)
{
    // Stored pictures come from downloaded caches, which hold PNG alone: the same bounds as a PNG
    // file on disk, so that no header can make a decoder allocate a picture of gigabytes.
    static const juce::uint8 pngStart[4] = { 0x89, 'P', 'N', 'G' };

    if (bytes.getSize() < 4 || (juce::int64) bytes.getSize() > maxBitmapFileBytes
        || memcmp (bytes.getData(), pngStart, 4) != 0 || ! isReadablePng (bytes))
        return {};

    juce::String problem;
    return CheckedImageReader::read (bytes.getData(), bytes.getSize(), problem);
}

MarkdownParser::FileBasedImageProvider::FileBasedImageProvider (MarkdownParser* parentToUse, const juce::File& rootToUse)
    : ImageProvider (parentToUse), root (rootToUse)
{
}

juce::Image MarkdownParser::FileBasedImageProvider::getImage (const MarkdownLink& link, float width)
{
    link.applyImageSize (width);

    if (! link.fileExists (root))
        return {};

    const auto file = link.getImageFile (root);

    if (! SafeFiles::isRegularFile (file))
        return {};

    if (link.getType() == MarkdownLink::SvgImage)
    {
        juce::String text;

        // Read only up to the size the SVG reader takes: a larger file is refused unread.
        if (SafeFiles::readText (file, text, maxSvgBytes).failed())
            return {};

        const auto drawable = parseSvg (text);
        return renderDrawableToImage (drawable.get(), width);
    }

    return resizeImageToWidth (loadBitmap (file), width);
}

// ------------------------------------------------------------------------------------ the web


MarkdownParser::URLImageProvider::URLImageProvider (const juce::File& imageDirectoryToUse, MarkdownParser* parentToUse)
    : ImageProvider (parentToUse), imageDirectory (imageDirectoryToUse)
{
    if (imageDirectory != juce::File() && ! imageDirectory.isDirectory())
        imageDirectory.createDirectory();
}

juce::File MarkdownParser::URLImageProvider::getLocalFile (const MarkdownLink& link) const
{
    const auto subPath = link.toString (MarkdownLink::WebPath);

    if (imageDirectory == juce::File() || subPath.isEmpty() || juce::File::isAbsolutePath (subPath))
        return {};

    const auto f = imageDirectory.getChildFile (subPath);
    return SafeFiles::isInside (f, imageDirectory) ? f : juce::File();
}

juce::Image MarkdownParser::URLImageProvider::getImage (const MarkdownLink& link, float width)
{
    const auto address = link.toString (MarkdownLink::UrlAndAnchor);

    if (link.getType() != MarkdownLink::WebLink || ! isHttpAddress (address))
    {
        lastOutcome = Outcome::notAWebLink;
        return {};
    }

    const auto file = getLocalFile (link);

    if (file == juce::File())
    {
        lastOutcome = Outcome::pathRefused;
        return {};
    }

    if (SafeFiles::isRegularFile (file))
    {
        if (auto kept = loadBitmap (file); kept.isValid())
        {
            lastOutcome = Outcome::fromFile;
            return resizeImageToWidth (kept, width);
        }
    }

    if (! file.getParentDirectory().createDirectory())
    {
        lastOutcome = Outcome::downloadFailed;
        return {};
    }

    // The temporary file lies beside the target, so that keeping it is a rename; it is deleted
    // whenever it is not kept.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    bool finished = false;
    bool succeeded = false;
    bool outOfTime = false;

    {
        BoundedDownload job ("Markdown image download", juce::URL (address), downloadTimeoutMs, maxDownloadBytes,
                             temporary.getFile());
        job.startThread();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (;;)
        {
            if (job.done.wait (pollIntervalMs))
            {
                finished = true;
                break;
            }

            if (juce::Time::getMillisecondCounterHiRes() - start > (double) downloadTimeoutMs)
                break;
        }

        job.cancel();
        job.stopThread (-1);
        succeeded = finished && job.succeeded;

        // The stream's own connection time-out is the same time: on a busy machine it may end
        // the download just before this loop looks, and that is the same give-up.
        outOfTime = juce::Time::getMillisecondCounterHiRes() - start >= (double) downloadTimeoutMs;
    }

    if (! finished || ! succeeded || ! decodesAsPicture (temporary.getFile()) || ! temporary.overwriteTargetFileWithTemporary())
    {
        temporary.deleteTemporaryFile();
        lastOutcome = (finished && ! outOfTime) ? Outcome::downloadFailed : Outcome::timedOut;
        return {};
    }

    lastOutcome = Outcome::downloaded;
    return resizeImageToWidth (loadBitmap (file), width);
}

// ------------------------------------------------------------------------------------ icons

struct MarkdownParser::GlobalPathProvider::SharedFactories
{
    juce::OwnedArray<PathFactory> factories;
    int numProviders = 0;
};

namespace
{
juce::SpinLock& sharedFactoryLock()
{
    static juce::SpinLock lock;
    return lock;
}

MarkdownParser::GlobalPathProvider::SharedFactories*& sharedFactoryList()
{
    static MarkdownParser::GlobalPathProvider::SharedFactories* list = nullptr;
    return list;
}
} // namespace

MarkdownParser::GlobalPathProvider::GlobalPathProvider (MarkdownParser* parentToUse) : ImageProvider (parentToUse)
{
    const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());
    auto*& list = sharedFactoryList();

    if (list == nullptr)
        list = new SharedFactories();

    ++list->numProviders;
    shared = list;
}

MarkdownParser::GlobalPathProvider::~GlobalPathProvider()
{
    SharedFactories* toDelete = nullptr;

    {
        const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());

        if (--shared->numProviders == 0)
        {
            toDelete = shared;
            sharedFactoryList() = nullptr;
        }
    }

    // Outside the lock: the factories' destructors may take their time.
    delete toDelete;
}

void MarkdownParser::GlobalPathProvider::addPathFactory (PathFactory* factory)
{
    std::unique_ptr<PathFactory> owned (factory);

    if (owned == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());

    for (auto* existing : shared->factories)
        if (existing->getId() == owned->getId())
            return;

    shared->factories.add (owned.release());
}

int MarkdownParser::GlobalPathProvider::getNumPathFactories() const
{
    const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());
    return shared->factories.size();
}

PathFactory* MarkdownParser::GlobalPathProvider::getPathFactory (int index) const
{
    const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());
    return shared->factories[index];
}

juce::StringArray MarkdownParser::GlobalPathProvider::getPathFactoryIds() const
{
    const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());
    juce::StringArray ids;

    for (auto* f : shared->factories)
        ids.add (f->getId());

    return ids;
}

juce::Path MarkdownParser::GlobalPathProvider::findPath (const juce::String& name) const
{
    const juce::SpinLock::ScopedLockType sl (sharedFactoryLock());

    for (auto* f : shared->factories)
    {
        auto p = f->createPath (name);

        if (! p.isEmpty())
            return p;
    }

    return {};
}

juce::Image MarkdownParser::GlobalPathProvider::getImage (const MarkdownLink& link, float width)
{
    if (link.getType() != MarkdownLink::IconPath)
        return {};

    link.applyImageSize (width);

    if (! std::isfinite (width))
        return {};

    const auto path = findPath (link.toString (MarkdownLink::IconName));

    if (path.isEmpty() || path.getBounds().isEmpty())
        return {};

    const auto side = juce::jlimit (10, (int) maxImageSide, (int) std::max (10.0f, std::min (width, (float) maxImageSide)));
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    g.setColour (parent != nullptr ? parent->getStyleData().textColour : juce::Colour (0xffffffff));
    g.fillPath (path, path.getTransformToScaleToFit (image.getBounds().toFloat(), true));
    return image;
}
} // namespace ovra
