#pragma once

#include "docs/markdown/YamlHeader.h"

#include <juce_core/juce_core.h>

namespace ovra
{
/** The target of a documentation link: the text written between the parentheses of a markdown link,
    split into its parts and classified against a root folder.

    A value type. Construction looks at the file system only for pages, folders and images. Every
    file a link hands out (its lookup, its markdown, HTML, folder and image file) lies inside the
    root it was asked for once symbolic links are resolved: a url that would leave the root through
    "..", an absolute part or a link gives a non-existent file, so that readers find nothing and
    writers are refused.

    Any thread but the audio thread (most members touch the file system); nothing throws. */
class MarkdownLink
{
public:
    /** What a link points to; the numbers are stored in the documentation cache (1 is never made). */
    enum Type
    {
        EmptyLink = 0,
        UnresolvedLink = 2,
        PageLink = 3,
        FolderLink = 4,
        AnchorLink = 5,
        WebLink = 6,
        IconPath = 7,
        BitmapImage = 8,
        SvgImage = 9
    };

    /** Whether a number from outside (a stored tree) names one of the types above. */
    static bool isKnownType (int value) noexcept;

    /** The texts toString makes. The type is fixed so that a number from outside that names no
        text is a valid value, which toString answers with an empty text. */
    enum Format : int
    {
        FullText = 0,
        UrlAndAnchor,
        LastUrlPart,
        UrlOnly,
        WebPath,
        AnchorWithHash,
        AnchorText,
        HtmlPath,
        MarkdownLinkText,
        MarkdownImageText,
        IconName,
        FileContent,
        FileBody,
        FileHeader
    };

    /** The files toFile finds. The type is fixed so that a number from outside that names no
        file type is a valid value, for which toFile finds no file. */
    enum FileType : int
    {
        HtmlFile = 0,
        MarkdownFile,
        Directory,
        ImageFile
    };

    /** The modes of findFileForUrl: a folder as itself, or as its "Readme.md". */
    static constexpr int folderMode = 1;
    static constexpr int folderAsReadmeMode = 2;

    /** An empty link: no root, type EmptyLink, empty texts. */
    MarkdownLink() = default;

    /** Splits the text and classifies it under the root (which may be an empty file). */
    MarkdownLink (const juce::File& root, const juce::String& linkText);

    // --- URL normalisation --------------------------------------------------------------------

    /** The local url form of a link text: a text beginning with "http" unchanged; otherwise the
        number prefixes go (removeNumberPrefixes), then the characters "():,;?", a trailing "/",
        every ".md"; blanks become "-" and the whole is lower-cased. Linear in the text's length. */
    static juce::String getSanitizedUrl (const juce::String& text);

    /** "\" becomes "/", leading digits and blanks are trimmed, "()[]" are removed, and every text
        matching "/", two digits and a blank becomes "/" (each match replaced everywhere, in match
        order). */
    static juce::String removeNumberPrefixes (const juce::String& text);

    /** getSanitizedUrl of the text with a "/" in front when it does not begin with one. */
    static juce::String createUrl (const juce::String& text);

    /** The text after the first ":", or empty when there is none. */
    static juce::String extractExtraString (const juce::String& text);

    /** The file of a url under a root: one leading "/" dropped, the rest a path under the root; an
        existing folder is returned itself (folderMode) or as its "Readme.md" (folderAsReadmeMode); a
        path naming no existing file gets the extension ".md". A path that leaves the root gives the
        empty file. */
    static juce::File findFileForUrl (const juce::File& root, const juce::String& url, int mode);

    /** The link parsed with an empty root: pages and folders are UnresolvedLink. */
    static MarkdownLink createWithoutRoot (const juce::String& linkText);

    /** The front matter of a page text: up to and including its last "---\n"; empty without any
        "---"; the whole text when it holds "---" but no "---\n". */
    static juce::String getHeaderText (const juce::String& text);

    /** The body of a page text: after its last "---\n" (all of it when there is none). */
    static juce::String removeHeaderText (const juce::String& text);

    /** A size hint: "50%" gives -0.5 (a fraction of the width is negative), "64px" gives 64, any
        other text its number. */
    static double parseSizeText (const juce::String& text);

    // --- Conversions ----------------------------------------------------------------------------
    // Where a root is taken, an empty file or a path that is no existing folder stands for the
    // link's own root.

    /** The text of a format. MarkdownLinkText ("[" + title + "](" + url and anchor + ")") and
        MarkdownImageText ("!" and that) read the title against the link's own root. */
    juce::String toString (Format format, const juce::File& rootToUse = {}) const;

    /** The file of a file type under a root; the empty file for any other type and for a path that
        leaves the root. */
    juce::File toFile (FileType fileType, const juce::File& rootToUse = {}) const;

    juce::File getMarkdownFile (const juce::File& rootToUse = {}) const { return toFile (MarkdownFile, rootToUse); }
    juce::File getDirectory (const juce::File& rootToUse = {}) const { return toFile (Directory, rootToUse); }
    juce::File getImageFile (const juce::File& rootToUse = {}) const { return toFile (ImageFile, rootToUse); }

    /** The page's HTML file relative to the export folder: the url with ".html", "/index.html" or
        ".png" for pages, folders and icons, then a real anchor, without the leading "/"; a web link's
        address unchanged. */
    juce::String getHtmlPath() const;

    /** Whether the link's markdown file exists as a regular file (never for web links and icons). */
    bool fileExists (const juce::File& rootToUse = {}) const;

    /** The last url part with its dashes as blanks and its words capitalised. */
    juce::String getPrettyName() const;

    /** The header of the page's file under the root (its FileHeader text parsed); empty when the
        file holds none. */
    YamlHeader getHeaderFromFile (const juce::File& rootToUse = {}) const;

    /** The page's first keyword when the link's own root is a folder and the header names one,
        else getPrettyName. */
    juce::String getTitle() const;

    Type getType() const noexcept { return type; }
    const juce::String& getExtraString() const noexcept { return extraString; }
    const juce::File& getRoot() const noexcept { return root; }

    /** True when the anchor has a character after its "#". */
    bool hasAnchor() const;

    /** Applies the image size hint in extraString to the available width ("50%" of it, "200px", a
        plain number of pixels): the result never exceeds the width it had and is never negative. An
        empty hint leaves it unchanged. */
    void applyImageSize (float& width) const;

    // --- Comparisons ----------------------------------------------------------------------------

    /** Same url (exact). */
    bool isSamePage (const MarkdownLink& other) const;

    /** Same FullText (exact). */
    bool operator== (const MarkdownLink& other) const;
    bool operator!= (const MarkdownLink& other) const { return ! (*this == other); }

    /** True when the other is a folder (or unresolved) link whose url begins this link's url. */
    bool isChildOf (const MarkdownLink& folderLink) const;

    // --- Derived links (the link itself is unchanged) -------------------------------------------

    /** A copy with the anchor; a "#" is put in front of a text that lacks it. */
    MarkdownLink withAnchor (const juce::String& newAnchor) const;

    /** A copy with the extra text; a leading ":" is dropped. */
    MarkdownLink withExtraString (const juce::String& newExtraString) const;

    MarkdownLink withAuxText (const juce::String& newAuxText) const;

    /** Parsed anew from FullText under the new root (keeping auxText), or a copy with just the root. */
    MarkdownLink withRoot (const juce::File& newRoot, bool parseAgain) const;

    /** The link of UrlAndAnchor + "/" + child under this root; with parseFirst this link is made anew
        from its UrlAndAnchor first. */
    MarkdownLink getChildUrl (const juce::String& childName, bool parseFirst = false) const;

    // Fields in their stored order.
    juce::File root;
    Type type = EmptyLink;
    juce::String sourceText;
    juce::String url;
    juce::String anchor;
    juce::String extraString;
    juce::String auxText;
    juce::String file;

private:
    juce::File rootOr (const juce::File& rootToUse) const;

    JUCE_LEAK_DETECTOR (MarkdownLink)
};

/** Every "-" becomes a blank; the first character and every character after a blank are upper-cased
    (JUCE's character rules, non-ASCII letters included); everything else stays. */
juce::String prettifyName (const juce::String& name);
} // namespace ovra
