#pragma once

#include "docs/markdown/MarkdownParser.h"

namespace ovra
{
/** Turns one page into an HTML file of the static web site: the header text, the HTML of every
    element with its link placeholders filled in, the footer text. Made for one page by the
    export, on the export's thread; it parses at once. */
class Markdown2HtmlConverter : public MarkdownParser
{
public:
    /** How the elements' links are written. */
    enum LinkMode
    {
        leaveLinks = 0,     ///< the elements' links as they are
        relativeToBase = 1, ///< links re-made on the link base (a folder)
        exportLinks = 2     ///< every element maps its links for the export; no base
    };

    /** Parses the text with the holder's database behind it and a footer after the page. */
    Markdown2HtmlConverter (const juce::String& markdownText, MarkdownDatabaseHolder* holderToUse);
    ~Markdown2HtmlConverter() override;

    /** Gives every element the export's form of its links (prepareLinksForHtmlExport). Throws the
        text of the first link that does not resolve, as the elements do. */
    void prepareLinksForHtmlExport();

    /** The page as it is written: header, elements, footer, every line ending in "\r\n". */
    juce::String generateHtml() const;

    /** Writes generateHtml through a temporary file beside the target, creating its folder; false
        when the old file was left as it was. */
    bool writeToFile (const juce::File& file) const;

    void setCurrentLink (const MarkdownLink& link) { currentLink = link; }

    // Fields in their order.
    int linkMode = leaveLinks;
    juce::String linkBase;
    juce::String header;
    juce::String footer;
};
} // namespace ovra
