/*
 * Turns value trees into compressed files and back, keeping no state between calls. Reading runs
 * from bounded bytes through the expanded tree to the checks on its root type and node count, and
 * hands the tree over only at the end. Writing checks that there is a tree and lets a compressor
 * made for that call fill the target.
 */
#include "docs/export/DocumentationCache.h"

#include "codec/zstd/ZCompressor.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra::DocumentationCache
{
namespace
{
using Compressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

// Walks with its own list instead of recursion, so a deeply nested tree cannot exhaust the call
// stack. Children are counted before they are visited: with a limit of 2, a root with 3 children
// gives 1 + 3 = 4 and returns at once. Above the limit the result is therefore only a lower bound.
int countNodesUpTo (const juce::ValueTree& root, int limit)
{
    int numNodes = 1;
    juce::Array<juce::ValueTree> toVisit { root };

    while (! toVisit.isEmpty())
    {
        const auto node = toVisit.removeAndReturn (toVisit.size() - 1);

        if ((numNodes += node.getNumChildren()) > limit)
            return numNodes;

        for (const auto& c : node)
            toVisit.add (c);
    }

    return numNodes;
}
} // namespace

juce::Result readTree (const juce::File& file, const juce::Identifier& rootType, juce::ValueTree& tree)
{
    tree = {};

    if (! file.exists())
        return juce::Result::fail ("no file " + file.getFullPathName());

    juce::MemoryBlock frame;
    const auto read = SafeFiles::readBytes (file, frame, maxFileBytes);

    if (read.failed())
        return read;

    juce::ValueTree loaded;
    Compressor compressor (zstd::Budgets::cacheFile);
    const auto expanded = compressor.expand (frame, loaded);

    if (expanded.failed())
        return juce::Result::fail ("not a compressed tree (" + expanded.getErrorMessage() + ")");

    if (! loaded.hasType (rootType))
        return juce::Result::fail ("root is not of type " + rootType.toString());

    // Only content trees are counted; exactly maxContentNodes nodes still pass.
    if (rootType == contentRootType && countNodesUpTo (loaded, maxContentNodes) > maxContentNodes)
        return juce::Result::fail ("more than " + juce::String (maxContentNodes) + " items");

    tree = loaded;
    return juce::Result::ok();
}

juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file)
{
    if (! tree.isValid())
        return juce::Result::fail ("no tree to write to " + file.getFullPathName());

    auto target = file;
    Compressor compressor;
    // The files are downloaded: the checksum lets every reader refuse a copy damaged on the way.
    compressor.setContentChecksum (true);
    const auto written = compressor.compress (tree, target);

    if (written.failed())
        return juce::Result::fail ("could not write " + file.getFullPathName() + " (" + written.getErrorMessage() + ")");

    return written;
}

juce::Result writeFiles (const juce::ValueTree& contentTree, const juce::ValueTree& imageTree, const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("could not create " + folder.getFullPathName());

    // Both writes run before either result is looked at, so a failed content file does not stop
    // the images. If both fail, the content error is returned.
    const auto content = writeTree (contentTree, folder.getChildFile (contentFileName));
    const auto images = writeTree (imageTree, folder.getChildFile (imagesFileName));
    return content.failed() ? content : images;
}
} // namespace ovra::DocumentationCache
