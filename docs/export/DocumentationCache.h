#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** The two files a documentation can be shipped as instead of its markdown folder: "content.dat",
    the table-of-contents tree with every page's text, and "images.dat", every picture the pages
    show. Each file is one zstd frame (level 19, no dictionary) holding one value tree in JUCE's
    binary form.

    The files are downloaded, so reading treats them as hostile: only a regular file of at most
    maxFileBytes is read, the frame's declared size and the tree pass the bounded readers, and the
    root must have the type of its file. Writing goes through a temporary file beside the target,
    so a failed write keeps the old file.

    Any thread but the audio thread; nothing throws. */
namespace DocumentationCache
{
inline constexpr const char* contentFileName = "content.dat";
inline constexpr const char* imagesFileName = "images.dat";

/** The root types of the two files: the database's items, and the picture list. */
inline const juce::Identifier contentRootType { "Item" };
inline const juce::Identifier imagesRootType { "Images" };
inline const juce::Identifier imageType { "Image" };

/** Compressed files larger than this are not read. */
inline constexpr juce::int64 maxFileBytes = (juce::int64) 48 * 1024 * 1024;

/** Content trees with more nodes than this are refused: no documentation comes near it. */
inline constexpr int maxContentNodes = 200000;

/** Reads one cache file. A missing file leaves the tree invalid and says so; a file that is no
    regular file, too large, no frame, no bounded tree, of another root type or (for content) with
    too many nodes leaves it invalid and names the reason. */
juce::Result readTree (const juce::File& file, const juce::Identifier& rootType, juce::ValueTree& tree);

/** Writes one tree as a cache file (through a temporary file). */
juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file);

/** Writes both files into the folder; the first failure is returned. */
juce::Result writeFiles (const juce::ValueTree& contentTree, const juce::ValueTree& imageTree, const juce::File& folder);
} // namespace DocumentationCache
} // namespace ovra
