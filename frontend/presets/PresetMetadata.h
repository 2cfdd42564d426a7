#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;

/** The metadata of user-preset files (".kvx"): the root attributes "Tags", "Notes" and
    "RequiredExpansions", the filter that decides which entries of a file list count as presets,
    the per-preset key and the favourites database "db.json" beside the presets.

    Shared by the user-preset handler (its tag data, stepping and overwriting a preset) and the
    preset browser, which derives from this class so that its parts name these operations as its
    own. Every operation is static, reports nothing and never throws: a missing, unreadable or
    refused file gives the empty result, and a write that fails leaves the old file in place. Any
    thread but the audio thread (they touch files); no lock is taken except by the metadata cache
    of the preset files that isPresetAvailable reads through. */
class PresetMetadata
{
public:
    virtual ~PresetMetadata() = default;

    /** The "Tags" of a preset file, split at ";" (empty tags between separators and after a last
        separator stay). Read by a text scan, not by parsing the XML: the first `Tags="` where an
        attribute name starts, up to the next double quote, with XML character references
        unescaped. Empty for anything but an existing, readable file. */
    static juce::StringArray readTags (const juce::File& presetFile);

    /** The root's "Notes" (the file parsed through the bounded validator); empty when absent or
        when the file does not parse. */
    static juce::String readNotes (const juce::File& presetFile);

    /** Sets the root's "Tags" to the tags joined with ";" (an empty list writes an empty value)
        and writes the whole document again (UTF-8 declaration, CR LF), through a temporary file
        moved into place. A file that does not parse is not written. */
    static void writeTags (const juce::File& presetFile, const juce::StringArray& tags);

    /** writeTags for "Notes". */
    static void writeNotes (const juce::File& presetFile, const juce::String& notes);

    /** True when every expansion the preset's "RequiredExpansions" names is loaded: always while
        expansions are disabled and for an existing folder. A name counts once per loaded
        expansion of that name (case-sensitive, not trimmed); empty or blank names are ignored. */
    static bool isPresetAvailable (MainController& mc, const juce::File& file);

    /** Removes, in place and keeping the order, every entry that is not an existing folder and is
        hidden (or missing), begins with "." or has another extension than exactly ".kvx", and,
        with a main controller, every entry that is not available (isPresetAvailable). */
    static void cleanFileList (MainController* mc, juce::Array<juce::File>& files);

    /** The favourites key of a preset: its path below its third ancestor (the root of the bank /
        category / preset layout) up to ".kvx", with "/", "\" and "'" as "_" and blanks, tabs,
        "!", "+" and "&" removed; the null identifier when the extension is not exactly ".kvx" or
        the result is empty or holds a character outside letters, digits and "_-:#@$%". */
    static juce::Identifier getDatabaseKey (const juce::File& presetFile);

    /** True when the preset (an existing file with a key) is marked "Favorite" in the database. */
    static bool isFavorite (const juce::var& database, const juce::File& presetFile);

    /** Marks or clears the preset's "Favorite" in the database (the database's object is changed,
        so every copy of the var sees it). Entries are never removed: clearing stores false. Does
        nothing when the database holds no object or the preset has no key. */
    static void setFavorite (const juce::var& database, const juce::File& presetFile, bool isFavorite);

    /** The favourites database in memory, and whether its file must be kept. */
    struct FavoriteDatabase
    {
        /** Always an object: one property per preset key, each an object with "Favorite". */
        juce::var data;

        /** "db.json" exists but could not be read or was refused (too large, nested too deeply):
            the favourites in it are the user's, so it is never written over. */
        bool fileIsKept = false;
    };

    /** Reads "db.json" in the root folder (at most maxDatabaseBytes, nested at most 256 deep).
        A missing file, invalid JSON or a value that is not an object gives a new empty object
        that the next save may write over the file. */
    static FavoriteDatabase loadFavoriteDatabase (const juce::File& rootFolder);

    /** Writes the database to "db.json" in the root folder (multi-line JSON, at most 15 decimal
        places, CR LF) through a temporary file moved into place. Nothing is written when the file
        was kept at load or the database cannot be written (it holds a cycle). */
    static juce::Result saveFavoriteDatabase (const FavoriteDatabase& database, const juce::File& rootFolder);

    static constexpr const char* databaseFileName = "db.json";
    static constexpr juce::int64 maxDatabaseBytes = 16 * 1024 * 1024;

    /** The text scan of one attribute: the value after the first `name="` that starts an
        attribute name (after white space), up to the next double quote, unescaped. Empty when
        there is none. */
    static juce::String findAttributeValue (const juce::String& documentText, const juce::String& attributeName);

    /** The text with XML character references (the five named ones and numeric ones) replaced by
        their characters; anything else that begins with "&" stays as it is. */
    static juce::String unescapeXml (const juce::String& text);

    /** The names of a "RequiredExpansions" value: split at ";", empty and blank names dropped,
        the others kept untrimmed. */
    static juce::StringArray getRequiredExpansionNames (const juce::String& value);
};
} // namespace ovra
