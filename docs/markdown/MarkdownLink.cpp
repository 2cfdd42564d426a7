#include "docs/markdown/MarkdownLink.h"

#include "docs/markdown/MarkdownParser.h"
#include "ui/markdown/MarkdownUrl.h"
#include "vq_core/util/OutsideText.h"
#include "vq_core/util/SafeFiles.h"

#include <cmath>
#include <string>

namespace ovra
{
namespace
{
/** The text with each character mapped; upperAt says which characters are upper-cased, the rest
    are lower-cased (lowerRest) or kept. */
template <typename UpperAt>
juce::String mapCase (const juce::String& text, UpperAt&& upperAt, bool lowerRest)
{
    std::basic_string<juce::juce_wchar> result;
    result.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result += upperAt (c) ? MarkdownUrl::toUpper (c) : (lowerRest ? MarkdownUrl::toLower (c) : c);
    }

    return juce::String (juce::CharPointer_UTF32 (result.c_str()));
}

/** The text up to its first ":" (all of it when there is none). */
juce::String beforeColon (const juce::String& text) { return text.upToFirstOccurrenceOf (":", false, false); }

bool hasImageExtension (const juce::String& path)
{
    for (auto* extension : { ".jpg", ".JPG", ".gif", ".GIF", ".png", ".PNG" })
        if (path.endsWith (extension))
            return true;

    return false;
}

/** Whether a file lies in the root or is the root, once ".." and symbolic links are resolved. An
    empty root holds nothing: JUCE would put its children at the file-system root. */
bool liesInside (const juce::File& f, const juce::File& root)
{
    if (root == juce::File() || f == juce::File())
        return false;

    return SafeFiles::canonical (f) == SafeFiles::canonical (root) || SafeFiles::isInside (f, root);
}

/** The file when it lies inside the root, else the empty file (which exists nowhere and which no
    writer can create). */
juce::File confined (const juce::File& f, const juce::File& root) { return liesInside (f, root) ? f : juce::File(); }

/** The root's child at a relative path when it lies inside the root. A path longer than the system
    takes names no file; it is refused before it reaches the file system, where resolving a
    megabyte of names one folder at a time would take very long. */
juce::File childOf (const juce::File& root, const juce::String& relativePath)
{
    constexpr size_t longestPath = 4096; // Linux's PATH_MAX

    if (root == juce::File() || relativePath.getNumBytesAsUTF8() > longestPath)
        return {};

    return confined (root.getChildFile (relativePath), root);
}
} // namespace

// --- URL normalisation --------------------------------------------------------------------------

juce::String MarkdownLink::removeNumberPrefixes (const juce::String& text)
{
    return MarkdownUrl::removeNumberPrefixes (text);
}

bool MarkdownLink::isKnownType (int value) noexcept
{
    switch (value)
    {
        case EmptyLink:
        case UnresolvedLink:
        case PageLink:
        case FolderLink:
        case AnchorLink:
        case WebLink:
        case IconPath:
        case BitmapImage:
        case SvgImage: return true;
        default: return false;
    }
}

juce::String MarkdownLink::getSanitizedUrl (const juce::String& text)
{
    return MarkdownUrl::getSanitizedUrl (text);
}

juce::String MarkdownLink::createUrl (const juce::String& text)
{
    const auto url = getSanitizedUrl (text);
    return url.startsWithChar ('/') ? url : "/" + url;
}

juce::String MarkdownLink::extractExtraString (const juce::String& text)
{
    return text.fromFirstOccurrenceOf (":", false, false);
}

juce::File MarkdownLink::findFileForUrl (const juce::File& root, const juce::String& url, int mode)
{
    const auto f = childOf (root, url.startsWithChar ('/') ? url.substring (1) : url);

    if (f == juce::File())
        return {};

    // Each further name is checked again: "Readme.md" or "page.md" may be a link out of the root.
    if (f.isDirectory())
        return mode == folderMode ? f : confined (f.getChildFile ("Readme.md"), root);

    if (! f.existsAsFile())
        return confined (f.withFileExtension (".md"), root);

    return f;
}

// --- Construction -------------------------------------------------------------------------------

MarkdownLink::MarkdownLink (const juce::File& r, const juce::String& outsideLinkText)
    : root (r), sourceText (OutsideText::repaired (outsideLinkText))
{
    // Link text can come from bytes never decoded as text (a percent-decoded URL): broken UTF-8
    // is repaired first, or the walks over it below read past its end.
    const auto& linkText = sourceText;

    if (linkText.isEmpty())
    {
        type = EmptyLink;
        return;
    }

    if (linkText.startsWithChar ('#'))
    {
        anchor = linkText;
        type = AnchorLink;
        return;
    }

    if (linkText.startsWith ("http"))
    {
        // The scheme's colon belongs to the address; a second one starts the extra text, so a port
        // number goes there with the rest of the address.
        const auto prefix = linkText.upToFirstOccurrenceOf (":", true, false);
        const auto rest = linkText.substring (prefix.length());
        url = prefix + beforeColon (rest);
        extraString = extractExtraString (rest);
        type = WebLink;
        return;
    }

    if (linkText.startsWith ("/images/icon_"))
    {
        url = createUrl (beforeColon (linkText));
        extraString = extractExtraString (linkText);
        type = IconPath;
        return;
    }

    extraString = extractExtraString (linkText);
    const auto withAnchorPart = createUrl (beforeColon (linkText));
    anchor = withAnchorPart.fromFirstOccurrenceOf ("#", true, false);
    url = createUrl (withAnchorPart.upToFirstOccurrenceOf ("#", false, false));

    const bool rootExists = root.isDirectory();

    // The extension is told from the text as written: the url is lower-cased, and only the six
    // spellings count (".Png" is a page name).
    if (linkText.contains (".svg") || hasImageExtension (beforeColon (linkText).upToFirstOccurrenceOf ("#", false, false)))
    {
        type = linkText.contains (".svg") ? SvgImage : BitmapImage;

        if (rootExists)
            file = findFileForUrl (root, url, folderAsReadmeMode).getFullPathName();

        return;
    }

    if (! rootExists)
    {
        type = UnresolvedLink;
        return;
    }

    const auto f = findFileForUrl (root, url, folderMode);

    if (f.isDirectory())
    {
        file = f.getFullPathName();
        type = FolderLink;
    }
    else if (! f.existsAsFile())
        type = UnresolvedLink;
    else
    {
        file = findFileForUrl (root, url, folderAsReadmeMode).getFullPathName();
        type = PageLink;
    }
}

MarkdownLink MarkdownLink::createWithoutRoot (const juce::String& linkText) { return { {}, linkText }; }

// --- Text functions -----------------------------------------------------------------------------

juce::String MarkdownLink::getHeaderText (const juce::String& text)
{
    if (! text.contains ("---"))
        return {};

    if (! text.contains ("---\n"))
        return text;

    return text.upToLastOccurrenceOf ("---\n", true, false);
}

juce::String MarkdownLink::removeHeaderText (const juce::String& text)
{
    return text.fromLastOccurrenceOf ("---\n", false, false);
}

double MarkdownLink::parseSizeText (const juce::String& text)
{
    if (text.containsChar ('%'))
        return OutsideText::toDouble (text.upToFirstOccurrenceOf ("%", false, false)) / -100.0;

    if (text.contains ("px"))
        return OutsideText::toDouble (text.upToFirstOccurrenceOf ("px", false, false));

    return OutsideText::toDouble (text);
}

// --- Conversions --------------------------------------------------------------------------------

juce::File MarkdownLink::rootOr (const juce::File& rootToUse) const
{
    return rootToUse.isDirectory() ? rootToUse : root;
}

juce::String MarkdownLink::toString (Format format, const juce::File& rootToUse) const
{
    switch (format)
    {
        case FullText: return url + anchor + (extraString.isNotEmpty() ? ":" + extraString : juce::String());
        case UrlAndAnchor: return url + anchor;
        case LastUrlPart: return url.fromLastOccurrenceOf ("/", false, false);
        case UrlOnly: return url;
        case WebPath: return juce::URL (url).getSubPath();
        case AnchorWithHash: return anchor;
        case AnchorText: return anchor.substring (1);
        case HtmlPath: return getHtmlPath();
        case IconName: return url.fromFirstOccurrenceOf ("/images/icon_", false, false);

        case FileContent:
        {
            if (! fileExists (rootToUse))
                return {};

            return MarkdownUrl::replaceAll (MarkdownParser::readPageFile (toFile (MarkdownFile, rootToUse)), "\r\n", "\n");
        }

        case FileBody: return removeHeaderText (toString (FileContent, rootToUse));
        case FileHeader: return getHeaderText (toString (FileContent, rootToUse));

        case MarkdownLinkText: return "[" + getTitle() + "](" + toString (UrlAndAnchor) + ")";
        case MarkdownImageText: return "!" + toString (MarkdownLinkText);
        default: return {};
    }
}

juce::File MarkdownLink::toFile (FileType fileType, const juce::File& rootToUse) const
{
    if (file.isNotEmpty() && rootToUse.getFullPathName() == root.getFullPathName())
    {
        const juce::File resolved (file);

        // The file was confined when the link was made, but a copy given another root keeps it.
        if (resolved.existsAsFile() && liesInside (resolved, root))
            return resolved;
    }

    const auto r = rootOr (rootToUse);

    switch (fileType)
    {
        case HtmlFile: return childOf (r, getHtmlPath().upToFirstOccurrenceOf ("#", false, false));

        case MarkdownFile:
        {
            const auto f = findFileForUrl (r, url, folderAsReadmeMode);

            if (f.existsAsFile())
                return f;

            const auto folder = findFileForUrl (r, url, folderMode);
            return folder.isDirectory() ? confined (folder.getChildFile ("Readme.md"), r) : f;
        }

        case Directory: return childOf (r, url.substring (1));
        case ImageFile: return childOf (r, (url.startsWithChar ('/') ? url.substring (1) : url) + (type == IconPath ? ".png" : ""));
        default: return {};
    }
}

juce::String MarkdownLink::getHtmlPath() const
{
    if (type == WebLink)
        return url;

    auto path = url;

    if (type == PageLink)
        path << ".html";
    else if (type == FolderLink)
        path << "/index.html";
    else if (type == IconPath)
        path << ".png";

    if (anchor.isNotEmpty() && anchor != "#")
        path << anchor;

    return path.substring (1);
}

bool MarkdownLink::fileExists (const juce::File& rootToUse) const
{
    if (type == WebLink || type == IconPath)
        return false;

    // A FIFO or device named by a page would block its reader: only regular files are pages.
    return SafeFiles::isRegularFile (toFile (MarkdownFile, rootToUse));
}

juce::String MarkdownLink::getPrettyName() const { return prettifyName (toString (LastUrlPart)); }

YamlHeader MarkdownLink::getHeaderFromFile (const juce::File& rootToUse) const
{
    MarkdownParser parser (toString (FileHeader, rootToUse));
    parser.parse();
    return parser.getHeader();
}

juce::String MarkdownLink::getTitle() const
{
    if (root.isDirectory())
    {
        const auto keyword = getHeaderFromFile (root).getFirstKeyword();

        if (keyword.isNotEmpty())
            return keyword;
    }

    return getPrettyName();
}

bool MarkdownLink::hasAnchor() const { return anchor.substring (1).isNotEmpty(); }

void MarkdownLink::applyImageSize (float& width) const
{
    if (extraString.isEmpty())
        return;

    // An available width that is no number or negative leaves nothing to fill.
    if (! (width > 0.0f))
    {
        width = 0.0f;
        return;
    }

    const auto v = parseSizeText (extraString);

    // "nan" reads as a number that is none: the hint says nothing.
    if (std::isnan (v))
        return;

    const auto size = v > 0.0 ? v : (v == 0.0 ? 0.0 : (double) width * -v);
    width = (float) juce::jmin (size, (double) width);
}

// --- Comparisons --------------------------------------------------------------------------------

bool MarkdownLink::isSamePage (const MarkdownLink& other) const { return url == other.url; }

bool MarkdownLink::operator== (const MarkdownLink& other) const { return toString (FullText) == other.toString (FullText); }

bool MarkdownLink::isChildOf (const MarkdownLink& folderLink) const
{
    if (folderLink.type != FolderLink && folderLink.type != UnresolvedLink)
        return false;

    return url.startsWith (folderLink.url);
}

// --- Derived links ------------------------------------------------------------------------------

MarkdownLink MarkdownLink::withAnchor (const juce::String& newAnchor) const
{
    auto copy = *this;
    copy.anchor = newAnchor.isNotEmpty() && ! newAnchor.startsWithChar ('#') ? "#" + newAnchor : newAnchor;
    return copy;
}

MarkdownLink MarkdownLink::withExtraString (const juce::String& newExtraString) const
{
    auto copy = *this;
    copy.extraString = newExtraString.startsWithChar (':') ? newExtraString.substring (1) : newExtraString;
    return copy;
}

MarkdownLink MarkdownLink::withAuxText (const juce::String& newAuxText) const
{
    auto copy = *this;
    copy.auxText = newAuxText;
    return copy;
}

MarkdownLink MarkdownLink::withRoot (const juce::File& newRoot, bool parseAgain) const
{
    if (! parseAgain)
    {
        auto copy = *this;
        copy.root = newRoot;
        return copy;
    }

    MarkdownLink parsed (newRoot, toString (FullText));
    parsed.auxText = auxText;
    return parsed;
}

MarkdownLink MarkdownLink::getChildUrl (const juce::String& childName, bool parseFirst) const
{
    if (parseFirst)
        return MarkdownLink (root, toString (UrlAndAnchor)).getChildUrl (childName, false);

    return { root, toString (UrlAndAnchor) + "/" + childName };
}

// --- Names --------------------------------------------------------------------------------------

juce::String prettifyName (const juce::String& name)
{
    bool startOfWord = true;

    return mapCase (name.replaceCharacter ('-', ' '), [&startOfWord] (juce::juce_wchar c)
                    {
                        const auto upper = startOfWord;
                        startOfWord = c == ' ';
                        return upper;
                    },
                    false);
}
} // namespace ovra
