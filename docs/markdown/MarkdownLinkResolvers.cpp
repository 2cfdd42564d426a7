#include "docs/markdown/MarkdownLinkResolvers.h"

#include "vq_core/util/SafeFiles.h"

namespace ovra
{
juce::String MarkdownParser::FileLinkResolver::getContent (const MarkdownLink& link)
{
    // The link's own file lookup confines to the root and reads regular files only.
    return link.toString (MarkdownLink::FileContent, root);
}

juce::String MarkdownParser::FolderTocCreator::getContent (const MarkdownLink& link)
{
    if (link.getType() != MarkdownLink::FolderLink)
        return {};

    const auto readme = link.getMarkdownFile (root);

    // A folder's own page is a page file like any other (a NUL byte in it must not end it).
    if (readme.getFileName() == "Readme.md" && SafeFiles::isRegularFile (readme))
        return readPageFile (readme);

    const auto folder = link.getDirectory (root);

    // The link confines its folder to the root; the empty file it gives otherwise is no folder.
    if (folder == juce::File() || ! folder.isDirectory() || folder.isSymbolicLink())
        return {};

    auto children = SafeFiles::findChildFiles (folder, juce::File::findFilesAndDirectories, false, "*");
    std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    juce::String toc;
    toc << "## Content of " << link.getPrettyName() << "  \n";

    for (const auto& child : children)
    {
        if (child.getFileNameWithoutExtension().toLowerCase() == "readme")
            continue;

        const MarkdownLink childLink (link.getRoot(), child.getRelativePathFrom (root).replaceCharacter ('\\', '/'));
        toc << childLink.toString (MarkdownLink::MarkdownLinkText) << "  \n";
    }

    return toc;
}
} // namespace ovra
