#include "frontend/presets/PresetMetadata.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/presets/UserPresetFiles.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/SafeFiles.h"

#include <string_view>

namespace ovra
{
namespace PresetMetadataKeys
{
const juce::Identifier tags ("Tags");
const juce::Identifier notes ("Notes");
const juce::Identifier favorite ("Favorite");

/** Characters a favourites key may hold. */
constexpr const char* keyCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%";

/** A path that names an existing file (not a folder): the readers and writers touch nothing else. */
bool isExistingFile (const juce::File& f)
{
    return f != juce::File() && f.existsAsFile();
}

/** The whole text of a preset file, within the bounds of the preset reader; empty when it cannot
    be read. */
juce::String loadText (const juce::File& f)
{
    juce::String text;

    if (! isExistingFile (f) || UserPresetFiles::readPresetText (f, text).failed())
        return {};

    return text;
}

/** The preset tree (through the bounded validator) with one attribute set, written again. */
void writeAttribute (const juce::File& f, const juce::Identifier& name, const juce::String& value)
{
    if (! isExistingFile (f))
        return;

    auto result = juce::Result::ok();
    auto preset = UserPresetFiles::readPresetFile (f, result);

    if (! preset.isValid())
        return;

    preset.setProperty (name, value, nullptr);
    UserPresetFiles::replaceFileWithText (f, UserPresetFiles::createDocument (preset));
}

bool isXmlWhiteSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The character of a reference body ("amp", "#38", "#x26"), or 0 when it is none. */
juce::juce_wchar referencedCharacter (std::string_view body)
{
    if (body == "amp") return '&';
    if (body == "lt") return '<';
    if (body == "gt") return '>';
    if (body == "quot") return '"';
    if (body == "apos") return '\'';

    if (body.size() < 2 || body[0] != '#')
        return 0;

    const bool hex = body[1] == 'x' || body[1] == 'X';
    const auto digits = body.substr (hex ? 2 : 1);

    if (digits.empty() || digits.size() > 8)
        return 0;

    juce::int64 value = 0;

    for (auto d : digits)
    {
        const int v = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) d);

        if (v < 0 || (! hex && v > 9))
            return 0;

        value = value * (hex ? 16 : 10) + v;
    }

    if (value <= 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    return (juce::juce_wchar) value;
}
/** Whether every name of a "RequiredExpansions" value is matched by a loaded expansion, each
    loaded one matching at most one name. */
bool requiredExpansionsAreLoaded (MainController& mc, juce::StringArray required)
{
    auto& handler = mc.getExpansionHandler();

    for (int i = 0; i < handler.getNumExpansions() && ! required.isEmpty(); ++i)
        if (auto* e = handler.getExpansion (i))
            if (const int index = required.indexOf (e->getName()); index >= 0)
                required.remove (index);

    return required.isEmpty();
}
} // namespace PresetMetadataKeys

juce::String PresetMetadata::unescapeXml (const juce::String& text)
{
    // Walked as UTF-8 bytes: the references are ASCII, and every other byte is copied as it is.
    const std::string_view in (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (in.find ('&') == std::string_view::npos)
        return text;

    juce::MemoryOutputStream out;

    for (size_t i = 0; i < in.size();)
    {
        const auto end = in[i] == '&' ? in.find (';', i + 1) : std::string_view::npos;

        // A reference is short; a lone "&" far from the next ";" is text.
        if (end != std::string_view::npos && end - i <= 12)
        {
            if (const auto c = PresetMetadataKeys::referencedCharacter (in.substr (i + 1, end - i - 1)); c != 0)
            {
                out << juce::String::charToString (c);
                i = end + 1;
                continue;
            }
        }

        out.writeByte (in[i]);
        ++i;
    }

    return out.toUTF8();
}

juce::String PresetMetadata::findAttributeValue (const juce::String& documentText, const juce::String& attributeName)
{
    const std::string_view text (documentText.toRawUTF8(), documentText.getNumBytesAsUTF8());
    const auto pattern = (attributeName + "=\"").toStdString();

    for (auto at = text.find (pattern); at != std::string_view::npos; at = text.find (pattern, at + 1))
    {
        // Only where an attribute name starts: "MyTags=" is not "Tags=".
        if (at == 0 || ! PresetMetadataKeys::isXmlWhiteSpace (text[at - 1]))
            continue;

        const auto start = at + pattern.size();
        const auto end = text.find ('"', start);
        const auto value = text.substr (start, end == std::string_view::npos ? std::string_view::npos : end - start);
        return unescapeXml (juce::String::fromUTF8 (value.data(), (int) value.size()));
    }

    return {};
}

juce::StringArray PresetMetadata::getRequiredExpansionNames (const juce::String& value)
{
    juce::StringArray names;
    names.addTokens (value, ";", "");

    for (int i = names.size(); --i >= 0;)
        if (names[i].containsOnly (" \t\n\v\f\r"))
            names.remove (i);

    return names;
}

juce::StringArray PresetMetadata::readTags (const juce::File& presetFile)
{
    juce::StringArray tags;
    tags.addTokens (findAttributeValue (PresetMetadataKeys::loadText (presetFile), "Tags"), ";", "");
    return tags;
}

juce::String PresetMetadata::readNotes (const juce::File& presetFile)
{
    if (! PresetMetadataKeys::isExistingFile (presetFile))
        return {};

    auto result = juce::Result::ok();
    return UserPresetFiles::readPresetFile (presetFile, result)[PresetMetadataKeys::notes].toString();
}

void PresetMetadata::writeTags (const juce::File& presetFile, const juce::StringArray& tags)
{
    PresetMetadataKeys::writeAttribute (presetFile, PresetMetadataKeys::tags, tags.joinIntoString (";"));
}

void PresetMetadata::writeNotes (const juce::File& presetFile, const juce::String& notes)
{
    PresetMetadataKeys::writeAttribute (presetFile, PresetMetadataKeys::notes, notes);
}

bool PresetMetadata::isPresetAvailable (MainController& mc, const juce::File& file)
{
    if (! mc.getExpansionHandler().areExpansionsEnabled())
        return true;

    // Through the metadata cache, which holds this same scan per file until the file changes:
    // every column rebuild and every preset step asks for every listed file.
    const auto info = UserPresetFiles::readPresetFileInfo (file);
    return info.isFolder || PresetMetadataKeys::requiredExpansionsAreLoaded (mc, info.requiredExpansions);
}

void PresetMetadata::cleanFileList (MainController* mc, juce::Array<juce::File>& files)
{
    const bool testExpansions = mc != nullptr && mc->getExpansionHandler().areExpansionsEnabled();

    files.removeIf ([mc, testExpansions] (const juce::File& f) {
        // A name that no preset has: only an existing folder stays.
        if (f.isHidden() || f.getFileName().startsWithChar ('.') || f.getFileExtension() != UserPresetFiles::extension)
            return ! f.isDirectory();

        // A preset's name: one look tells a folder (which stays) from a file (which is tested)
        // and from nothing (which counts as hidden); stepping lists a thousand at every step.
        if (! testExpansions)
            return ! f.exists();

        const auto info = UserPresetFiles::readPresetFileInfo (f);
        return ! info.exists || (! info.isFolder && ! PresetMetadataKeys::requiredExpansionsAreLoaded (*mc, info.requiredExpansions));
    });
}

juce::Identifier PresetMetadata::getDatabaseKey (const juce::File& presetFile)
{
    if (presetFile.getFileExtension() != UserPresetFiles::extension)
        return {};

    const auto base = presetFile.getParentDirectory().getParentDirectory().getParentDirectory();
    auto key = presetFile.getRelativePathFrom (base).upToFirstOccurrenceOf (UserPresetFiles::extension, false, false);

    key = key.replaceCharacters ("/\\'", "___").removeCharacters (" \t!+&");

    if (key.isEmpty() || ! key.containsOnly (PresetMetadataKeys::keyCharacters))
        return {};

    return juce::Identifier (key);
}

bool PresetMetadata::isFavorite (const juce::var& database, const juce::File& presetFile)
{
    // An array is an "object" to juce::var too, but holds no DynamicObject.
    auto* object = database.getDynamicObject();

    if (object == nullptr || ! presetFile.existsAsFile() || ! presetFile.hasFileExtension (UserPresetFiles::extension))
        return false;

    const auto key = getDatabaseKey (presetFile);

    if (! key.isValid())
        return false;

    auto* entry = object->getProperty (key).getDynamicObject();
    return entry != nullptr && (bool) entry->getProperty (PresetMetadataKeys::favorite);
}

void PresetMetadata::setFavorite (const juce::var& database, const juce::File& presetFile, bool shouldBeFavorite)
{
    auto* object = database.getDynamicObject();
    const auto key = getDatabaseKey (presetFile);

    if (object == nullptr || ! key.isValid())
        return;

    if (auto* entry = object->getProperty (key).getDynamicObject())
    {
        entry->setProperty (PresetMetadataKeys::favorite, shouldBeFavorite);
        return;
    }

    auto entry = std::make_unique<juce::DynamicObject>();
    entry->setProperty (PresetMetadataKeys::favorite, shouldBeFavorite);
    object->setProperty (key, juce::var (entry.release()));
}

PresetMetadata::FavoriteDatabase PresetMetadata::loadFavoriteDatabase (const juce::File& rootFolder)
{
    FavoriteDatabase db { juce::var (new juce::DynamicObject()), false };
    const auto file = rootFolder.getChildFile (databaseFileName);

    if (! file.exists())
        return db;

    // From here on the file is there: unless it reads, and reads within the bounds, it is kept.
    db.fileIsKept = true;
    juce::String text;

    if (SafeFiles::readText (file, text, maxDatabaseBytes).failed() || BoundedJson::checkText (text).failed())
        return db;

    // It was read: invalid JSON or a value that is no object is replaced on the next save.
    db.fileIsKept = false;
    juce::var parsed;

    if (BoundedJson::parse (text, parsed).wasOk() && parsed.getDynamicObject() != nullptr)
        db.data = parsed;

    return db;
}

juce::Result PresetMetadata::saveFavoriteDatabase (const FavoriteDatabase& database, const juce::File& rootFolder)
{
    const auto file = rootFolder.getChildFile (databaseFileName);

    if (database.fileIsKept)
        return juce::Result::fail ("The favourites file " + file.getFullPathName() + " could not be read, so it is kept as it is.");

    juce::String text;

    if (const auto written = BoundedJson::write (database.data, text, false, 15); written.failed())
        return written;

    return UserPresetFiles::replaceFileWithText (file, text.replace ("\r\n", "\n").replace ("\n", "\r\n"));
}
} // namespace ovra
