#pragma once

#include "docs/markdown/MarkdownParser.h"

namespace ovra
{
/** Pages from markdown files under a root folder: the file's text (its header kept, line ends
    "\n"), read only when it is a regular file inside the root once links are resolved. Never takes
    a click. Any thread that parses. */
class MarkdownParser::FileLinkResolver : public MarkdownParser::LinkResolver
{
public:
    explicit FileLinkResolver (const juce::File& rootToUse) : root (rootToUse) {}

    juce::String getContent (const MarkdownLink& link) override;
    LinkResolver* clone (MarkdownParser*) const override { return new FileLinkResolver (root); }
    juce::Identifier getId() const override { return "FileLinkResolver"; }
    int getPriority() const override { return 1; }

    const juce::File root;
};

/** Folder links under a root folder: the folder's "Readme.md" when it has one, else a table of
    contents: "## Content of " + the folder's pretty name, then a markdown link to every direct
    child (files and folders, sorted by path ignoring case, symbolic links neither listed nor
    followed) except those named "readme" in any case, each line ending in two blanks and a line
    break. Any other link, and a folder outside the root, give nothing. */
class MarkdownParser::FolderTocCreator : public MarkdownParser::LinkResolver
{
public:
    explicit FolderTocCreator (const juce::File& rootToUse) : root (rootToUse) {}

    juce::String getContent (const MarkdownLink& link) override;
    LinkResolver* clone (MarkdownParser*) const override { return new FolderTocCreator (root); }
    juce::Identifier getId() const override { return "FolderTocCreator"; }
    int getPriority() const override { return 1; }

    const juce::File root;
};
} // namespace ovra
