#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** Preset collections: many user presets carried at once as one compressed value tree
    ("PresetCollection", one child per preset with its "FilePath" relative to the root folder),
    either as clipboard text between "[START_PRESETS]" and "[END_PRESETS]" or as a ".vkd" archive
    (exactly the zlib stream of the tree's binary form).

    The preset browser hands every operation its root folder and its current category folder
    (which may be empty or missing). Questions, file choices and results go through the modal seam
    (vq_core/util/ModalDialogs.h). Collection data from outside is inflated with a bound on the
    output and passes the bounded tree reader before it becomes a tree; a preset is written only
    to a ".kvx" path inside the destination, through a temporary file moved into place.

    Message thread only (the questions run modal loops); no lock is taken. */
struct PresetCollections
{
    static constexpr const char* startTag = "[START_PRESETS]";
    static constexpr const char* endTag = "[END_PRESETS]";
    static constexpr const char* archiveExtension = ".vkd";

    /** Reads the clipboard text and imports the collection it holds. */
    static void importFromClipboard (const juce::File& root, const juce::File& category);

    /** Asks for a ".vkd" file and imports the collection it holds. */
    static void importFromArchive (const juce::File& root, const juce::File& category);

    /** Collects the presets and puts the collection text on the clipboard. */
    static void exportToClipboard (const juce::File& root, const juce::File& category);

    /** Collects the presets, asks for a destination and writes the archive there (with the
        extension ".vkd" whatever the chosen one). */
    static void exportToArchive (const juce::File& root, const juce::File& category);

    /** Asks whether to export, then builds the collection of the category folder (when it is an
        existing folder) or of the whole root. Invalid on "NO" or when a preset does not read
        (which is shown). */
    static juce::ValueTree collectPresets (const juce::File& root, const juce::File& category);

    /** The preset files below a folder at any depth, by path: hidden files, names beginning with
        "." and extensions other than exactly ".kvx" are left out. */
    static juce::Array<juce::File> getPresetFiles (const juce::File& folder);

    /** Asks whether to import and whether to replace existing presets, writes the presets of the
        tree (into the category folder, flattened, when it is an existing folder, else below the
        root at their "FilePath") and shows the counts. An invalid tree stops after the first
        question. */
    static void importCollection (const juce::File& root, const juce::File& category, const juce::ValueTree& collection);

    /** The collection in compressed bytes (an archive's content): inflated to at most the bounded
        reader's size, checked against the stream's own check value (a cut stream is refused) and
        read through the bounded tree reader. Invalid and the reason when refused. */
    static juce::ValueTree readCompressedCollection (const void* data, size_t numBytes, juce::Result& result);

    /** The collection in clipboard text: the text between the tags, as JUCE's base64 of the
        compressed bytes. Invalid and the reason when the tags are missing or the data is refused. */
    static juce::ValueTree readClipboardText (const juce::String& text, juce::Result& result);

    /** Whether a "FilePath" may name a preset: relative ("\" read as "/"), every part a plain
        name (no "..", ".", empty or control characters) and ending in ".kvx". */
    static bool isAcceptedFilePath (const juce::String& filePath);
};

/** Writes the tree's binary form as a zlib stream (level 9, 15-bit window) to the file, creating
    missing parent folders, through a temporary file moved into place: a failed write keeps the old
    file and leaves no temporary file. */
juce::Result writeGzipCompressedFile (const juce::ValueTree& tree, const juce::File& file);
} // namespace ovra
