#pragma once

// A documentation of any number of pages for the export's tests and benchmark: every page links
// to others through links side by side (in a paragraph, on consecutive lines, in a list item and
// in a table cell) and shows an SVG picture; each link's text names the page it points to, so a
// parser of the exported HTML can check every address.

#include "docs/export/DatabaseCrawler.h"
#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "tests/docs/export/DocumentationFixture.h"

#include <map>

namespace ovra::test::docs
{
/** The pages "guide/page<i>.md" under a folder of their own, built into the database. */
struct GeneratedHolder : MarkdownDatabaseHolder
{
    explicit GeneratedHolder (int numPagesToWrite) : docsFolder ("generated"), cacheFolder ("generated-cache"), numPages (numPagesToWrite)
    {
        docs = docsFolder.folder;
        cache = cacheFolder.folder;
        docs.getChildFile ("guide").createDirectory();
        docs.getChildFile ("images/shape.svg").create();
        docs.getChildFile ("images/shape.svg").replaceWithText (svgText, false, false, "\n");

        for (int i = 0; i < numPages; ++i)
            docs.getChildFile ("guide/page" + juce::String (i) + ".md").replaceWithText (pageText (i), false, false, "\n");

        setCacheForced (false);
    }

    /** Crawls the pages and their pictures into the two cache files in the folder (the own cache
        folder by default), as the export reads them. */
    juce::Result writeCache (const juce::File& folder = {})
    {
        DatabaseCrawler crawler (*this);
        crawler.addImageProvider (new MarkdownParser::FileBasedImageProvider (nullptr, docs));
        crawler.createContentTree();
        crawler.createImageTree();
        return crawler.writeDataFiles (folder == juce::File() ? cache : folder);
    }

    /** The page a link of page i with the given number points to. */
    int target (int page, int link) const { return (page + link) % numPages; }

    /** The link texts of page i and the page each one points to. */
    std::map<juce::String, int> linksOf (int page) const
    {
        std::map<juce::String, int> links;

        for (int k = 1; k <= 10; ++k)
            links["L" + juce::String (page) + "x" + juce::String (k) + "to" + juce::String (target (page, k))] = target (page, k);

        return links;
    }

    juce::String pageText (int page) const
    {
        juce::StringArray link;

        for (const auto& [text, to] : linksOf (page))
            link.add ("[" + text + "](/guide/page" + juce::String (to) + ")");

        // linksOf is sorted by text; the order of the links in the page does not matter.
        juce::String s;
        s << "---\nkeywords: Page " << page << "\n---\n# Page " << page << "\n\n";
        s << link[0] << link[1] << " and then " << link[2] << "\n" << link[3] << "\n" << link[4] << "\n" << link[5] << "\n\n";
        s << "- " << link[6] << link[7] << "\n\n";
        s << "| Head |\n| --- |\n| " << link[8] << link[9] << " |\n\n";
        s << "![Shape](/images/shape.svg)\n";
        return s;
    }

    void installResolvers (MarkdownContentProcessor& p) override
    {
        p.addLinkResolver (new MarkdownParser::FileLinkResolver (docs));
        p.addImageProvider (new MarkdownParser::FileBasedImageProvider (nullptr, docs));
    }

    void createItemGenerators (MarkdownDataBase& target) override
    {
        target.addItemGenerator (new MarkdownDataBase::DirectoryItemGenerator (docs.getChildFile ("guide"), juce::Colour (0xff345678)));
    }

    juce::File getCachedDocFolder() const override { return cache; }
    juce::File getDatabaseRootDirectory() const override { return docs; }

    TempFolder docsFolder, cacheFolder;
    juce::File docs, cache;
    const int numPages;
};

/** Every anchor of an HTML text: its text (tags inside it dropped) and its href. */
inline std::vector<std::pair<juce::String, juce::String>> anchorsOf (const juce::String& html)
{
    std::vector<std::pair<juce::String, juce::String>> anchors;
    const std::string text (html.toRawUTF8());

    for (auto at = text.find ("<a "); at != std::string::npos; at = text.find ("<a ", at + 1))
    {
        const auto tagEnd = text.find ('>', at);
        const auto close = text.find ("</a>", at);

        if (tagEnd == std::string::npos || close == std::string::npos)
            break;

        const auto tag = text.substr (at, tagEnd - at);
        const auto hrefAt = tag.find ("href=\"");
        const auto href = hrefAt == std::string::npos ? std::string() : tag.substr (hrefAt + 6, tag.find ('"', hrefAt + 6) - hrefAt - 6);

        std::string inner;
        bool inTag = false;

        for (auto i = tagEnd + 1; i < close; ++i)
        {
            if (text[i] == '<')
                inTag = true;
            else if (text[i] == '>')
                inTag = false;
            else if (! inTag)
                inner += text[i];
        }

        anchors.emplace_back (juce::String (inner).trim(), juce::String (href));
    }

    return anchors;
}
} // namespace ovra::test::docs
