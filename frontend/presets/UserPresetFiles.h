#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class MainController;
class ModulatorSynthChain;

/** User preset files (".kvx"): XML documents of a "Preset" tree, and the tree in which banks,
    categories and presets travel as one value tree (root "QuenthalPresets"; folders are nodes with
    "isDirectory" true and a "FileName", preset files are "PresetFile" nodes whose only child is
    the preset tree). Every function runs on the caller's thread (never the audio thread) and takes
    no lock. */
namespace UserPresetFiles
{
constexpr const char* extension = ".kvx";
constexpr const char* wildcard = "*.kvx";

/** The longest name, in UTF-8 bytes, that a file system takes with the preset extension after it
    (255 bytes a path component, the most common limit). */
constexpr int maxNameBytes = 255 - 4;

/** Whether a name may become a file or folder name that the browser lists: one path component,
    nothing that leaves its folder, nothing hidden, within the length a file system takes. Ok, or
    the reason the user reads ("", ".", "..", "/", "\\", control characters, a leading "." and more
    than maxNameBytes are refused). */
juce::Result checkName (const juce::String& name);

/** checkName (name).wasOk(). */
bool isSafeFileName (const juce::String& name);

/** The document every preset file holds: the tree as XML with the UTF-8 declaration, lines ended
    by CR LF. */
juce::String createDocument (const juce::ValueTree& preset);

/** Writes text as UTF-8 to a hidden temporary file next to target and moves it into place: a
    failed write leaves an existing file as it was, leaves no temporary file and is reported. */
juce::Result replaceFileWithText (const juce::File& target, const juce::String& text);

/** The whole text of a preset file, read only when it is a regular file within the preset
    reader's size bound; the reason when it is missing, too large or unreadable. */
juce::Result readPresetText (const juce::File& file, juce::String& text);

/** The preset tree of a ".kvx" file, read through the bounded validator; invalid with the reason
    when the file is missing, too large, refused or no XML. */
juce::ValueTree readPresetFile (const juce::File& file, juce::Result& result);

/** What stepping through presets needs of a preset file without loading it: whether it reads as
    a preset (and why not), and the names its "RequiredExpansions" give (the text scan of
    PresetMetadata::getRequiredExpansionNames). */
struct PresetFileInfo
{
    /** What the path named at this call (never kept). */
    bool exists = false, isFolder = false;

    bool readable = false;
    juce::String error;
    juce::StringArray requiredExpansions;
};

/** The info of a preset file, read once and kept (for the whole process) until the file's
    modification time or size changes, so that listing and stepping through a folder of many
    presets reads none of them again; one look at the file per call. Any thread but the audio
    thread. */
PresetFileInfo readPresetFileInfo (const juce::File& file);

/** A "PresetFile" node ("FileName" = the name without its last extension, "isDirectory" false,
    the parsed preset as only child), or an invalid tree for a hidden file, a name beginning with
    ".", another extension or a file that does not parse. */
juce::ValueTree createPresetFileEntry (const juce::File& file);

/** Writes one "PresetFile" node into folder as "<FileName>.kvx" (the first child as document, or
    an empty file without a child), replacing an existing file. A "FileName" that is not a single
    path component is refused. */
juce::Result writePresetFileEntry (const juce::ValueTree& entry, const juce::File& folder);

} // namespace UserPresetFiles

/** The preset tree of the running instrument: "Preset" with "Version" "3.0.0", then the
    interface script's "Content" (with "Processor" set to its id), "Modules" when the script
    registered module states, "MidiAutomation", "MPEData" and, while front-end macros are on,
    "macro_controls". An invalid tree when the instrument has no interface script. Reads the
    running state and changes nothing; message thread. */
juce::ValueTree createUserPresetData (ModulatorSynthChain* chain);

/** Sets "RequiredExpansions" to the names of the expansions in use, each followed by ";".
    Expansions here never count themselves in use, so nothing is set; an invalid tree is left
    alone. */
void addRequiredExpansions (MainController& mc, juce::ValueTree& preset);

/** Writes a tree of preset files into folder: every child with "isDirectory" true becomes a
    sub-folder named by its "FileName" (created with missing parents) and is written recursively,
    every other child is written with writePresetFileEntry. A directory entry with an empty name is
    skipped; an entry whose name is not a single path component is refused and reported, and the
    others are still written. Returns the first failure. */
juce::Result writePresetTreeToFolder (const juce::ValueTree& presetTree, const juce::File& folder);

/** The installer of embedded preset trees (the factory presets, an expansion's presets): the same
    walk as writePresetTreeToFolder. */
inline juce::Result installDirectoryTree (const juce::ValueTree& entryTree, const juce::File& targetFolder)
{
    return writePresetTreeToFolder (entryTree, targetFolder);
}
} // namespace ovra
