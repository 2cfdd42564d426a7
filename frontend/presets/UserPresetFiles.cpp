#include "frontend/presets/UserPresetFiles.h"

#include "frontend/ScriptedInterface.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "frontend/presets/PresetMetadata.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/SafeFiles.h"

#include <map>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace ovra
{
namespace UserPresetFileKeys
{
const juce::Identifier fileNameId ("FileName");
const juce::Identifier isDirectoryId ("isDirectory");
const juce::Identifier presetFileId ("PresetFile");
const juce::Identifier requiredExpansionsId ("RequiredExpansions");

/** The info of every preset file read so far, by full path, with the modification time and
    size it was read at. */
class MetadataCache
{
public:
    static MetadataCache& get()
    {
        static MetadataCache cache;
        return cache;
    }

    UserPresetFiles::PresetFileInfo read (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        juce::int64 modified = 0, size = 0;
        bool exists = false, isFolder = false;
        fileStamp (file, modified, size, exists, isFolder);

        // What the look found is fresh at every call; the rest is kept while the stamp holds.
        auto withLook = [exists, isFolder] (UserPresetFiles::PresetFileInfo info) {
            info.exists = exists;
            info.isFolder = isFolder;
            return info;
        };

        {
            const juce::ScopedLock sl (lock);

            if (auto it = entries.find (path); it != entries.end() && it->second.modified == modified && it->second.size == size)
                return withLook (it->second.info);
        }

        // Read outside the lock: a large file must not hold up other readers.
        Entry entry { modified, size, readFromFile (file) };

        const juce::ScopedLock sl (lock);

        // Folders of presets come and go; a cache that has grown past any real folder starts again.
        if (entries.size() >= maxEntries)
            entries.clear();

        return withLook (entries.insert_or_assign (path, std::move (entry)).first->second.info);
    }

private:
    struct Entry
    {
        juce::int64 modified = 0, size = 0;
        UserPresetFiles::PresetFileInfo info;
    };

    static constexpr size_t maxEntries = 100000;

    /** The modification time (ns where the system has them), the size and what the path names,
        from one look at the file: a folder of a thousand presets is listed at every step. */
    static void fileStamp (const juce::File& file, juce::int64& modified, juce::int64& size, bool& exists, bool& isFolder)
    {
       #if JUCE_LINUX || JUCE_BSD
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        {
            modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
            size = (juce::int64) info.st_size;
            exists = true;
            isFolder = S_ISDIR (info.st_mode);
        }
       #else
        modified = file.getLastModificationTime().toMilliseconds();
        size = file.getSize();
        exists = file.exists();
        isFolder = file.isDirectory();
       #endif
    }

    static UserPresetFiles::PresetFileInfo readFromFile (const juce::File& file)
    {
        UserPresetFiles::PresetFileInfo info;
        juce::String text;
        auto result = UserPresetFiles::readPresetText (file, text);

        // The text is read once for both: the scan of the attribute and the parse.
        if (result.wasOk())
        {
            info.requiredExpansions = PresetMetadata::getRequiredExpansionNames (PresetMetadata::findAttributeValue (text, requiredExpansionsId.toString()));
            info.readable = BoundedTreeReader::parseXml (text, result) != nullptr;

            if (! info.readable && result.wasOk())
                result = juce::Result::fail ("The preset file " + file.getFullPathName() + " is no XML document.");
        }

        info.error = result.getErrorMessage();
        return info;
    }

    juce::CriticalSection lock;
    std::map<juce::String, Entry> entries;
};
} // namespace UserPresetFileKeys

namespace UserPresetFiles
{
juce::Result checkName (const juce::String& name)
{
    if (name.isEmpty())
        return juce::Result::fail ("The name is empty.");

    if (name.containsAnyOf ("/\\"))
        return juce::Result::fail ("The name \"" + name + "\" holds \"/\" or \"\\\": it must be a single name, not a path.");

    // Covers "." and "..": the listing skips hidden entries, so such a file could never be
    // selected, loaded or deleted again.
    if (name.startsWithChar ('.'))
        return juce::Result::fail ("The name \"" + name + "\" begins with \".\": it would be hidden and never listed.");

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return juce::Result::fail ("The name holds a control character.");

    if ((int) name.getNumBytesAsUTF8() > maxNameBytes)
        return juce::Result::fail ("The name is " + juce::String ((int) name.getNumBytesAsUTF8()) + " bytes long; a file name takes at most "
                                   + juce::String (maxNameBytes) + ".");

    return juce::Result::ok();
}

bool isSafeFileName (const juce::String& name)
{
    return checkName (name).wasOk();
}

juce::String createDocument (const juce::ValueTree& preset)
{
    auto xml = preset.createXml();

    if (xml == nullptr)
        return {};

    juce::XmlElement::TextFormat format; // with the declaration, no DTD, not on one line
    format.newLineChars = "\r\n";
    return xml->toString (format);
}

juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
{
    if (target.isDirectory())
        return juce::Result::fail ("The preset file " + target.getFullPathName() + " is a folder.");

    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("The folder " + target.getParentDirectory().getFullPathName() + " can't be created.");

    // The document carries its own CR LF line ends; the text is written as it is, UTF-8, no BOM.
    // The temporary file is hidden, so that a listing of presets never shows one left behind.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    if (! temp.getFile().replaceWithText (text, false, false, nullptr))
        return juce::Result::fail ("The preset file " + target.getFullPathName() + " can't be written.");

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The preset file " + target.getFullPathName() + " can't be replaced.");

    return juce::Result::ok();
}

juce::Result readPresetText (const juce::File& file, juce::String& text)
{
    text = {};

    if (! file.existsAsFile())
        return juce::Result::fail ("The preset file " + file.getFullPathName() + " does not exist.");

    if ((size_t) file.getSize() > BoundedTreeReader::Limits::maxBytes)
        return juce::Result::fail ("The preset file " + file.getFullPathName() + " is too large.");

    // Opened only as a regular file: a FIFO named like a preset would block the reader.
    return SafeFiles::readText (file, text, (juce::int64) BoundedTreeReader::Limits::maxBytes);
}

juce::ValueTree readPresetFile (const juce::File& file, juce::Result& result)
{
    juce::String text;
    result = readPresetText (file, text);
    auto xml = result.wasOk() ? BoundedTreeReader::parseXml (text, result) : nullptr;

    if (xml == nullptr)
    {
        if (result.wasOk())
            result = juce::Result::fail ("The preset file " + file.getFullPathName() + " is no XML document.");

        return {};
    }

    result = juce::Result::ok();
    return juce::ValueTree::fromXml (*xml);
}

PresetFileInfo readPresetFileInfo (const juce::File& file)
{
    return UserPresetFileKeys::MetadataCache::get().read (file);
}

juce::ValueTree createPresetFileEntry (const juce::File& file)
{
    if (! file.hasFileExtension (extension) || file.getFileName().startsWithChar ('.'))
        return {};

    auto result = juce::Result::ok();
    auto preset = readPresetFile (file, result);

    if (! preset.isValid())
        return {};

    juce::ValueTree entry (UserPresetFileKeys::presetFileId);
    entry.setProperty (UserPresetFileKeys::fileNameId, file.getFileNameWithoutExtension(), nullptr);
    entry.setProperty (UserPresetFileKeys::isDirectoryId, false, nullptr);
    entry.addChild (preset, -1, nullptr);
    return entry;
}

juce::Result writePresetFileEntry (const juce::ValueTree& entry, const juce::File& folder)
{
    const auto name = entry[UserPresetFileKeys::fileNameId].toString();

    if (! isSafeFileName (name))
        return juce::Result::fail ("The preset name \"" + name + "\" is not a file name inside its folder.");

    const auto document = entry.getNumChildren() > 0 ? createDocument (entry.getChild (0)) : juce::String();
    return replaceFileWithText (folder.getChildFile (name + extension), document);
}

} // namespace UserPresetFiles

juce::Result writePresetTreeToFolder (const juce::ValueTree& presetTree, const juce::File& folder)
{
    auto firstFailure = juce::Result::ok();
    auto note = [&firstFailure] (const juce::Result& r) {
        if (r.failed() && firstFailure.wasOk())
            firstFailure = r;
    };

    for (const auto& child : presetTree)
    {
        if (! (bool) child[UserPresetFileKeys::isDirectoryId])
        {
            note (UserPresetFiles::writePresetFileEntry (child, folder));
            continue;
        }

        const auto name = child[UserPresetFileKeys::fileNameId].toString();

        if (name.isEmpty())
            continue;

        if (! UserPresetFiles::isSafeFileName (name))
        {
            note (juce::Result::fail ("The preset folder name \"" + name + "\" is not a folder name inside its folder."));
            continue;
        }

        const auto sub = folder.getChildFile (name);

        if (! sub.createDirectory())
        {
            note (juce::Result::fail ("The preset folder " + sub.getFullPathName() + " can't be created."));
            continue;
        }

        note (writePresetTreeToFolder (child, sub));
    }

    return firstFailure;
}
juce::ValueTree createUserPresetData (ModulatorSynthChain* chain)
{
    if (chain == nullptr)
        return {};

    auto& mc = *chain->getMainController();
    auto* front = ScriptedInterface::getFrontInterfaceProcessor (mc);

    if (front == nullptr || front->getContent() == nullptr)
        return {};

    auto content = front->getContent()->exportAsValueTree();
    content.setProperty ("Processor", front->getId(), nullptr);

    juce::ValueTree preset ("Preset");
    preset.appendChild (content, nullptr);

    if (auto modules = ScriptedInterface::exportModuleStates (mc); modules.getNumChildren() > 0)
        preset.appendChild (modules, nullptr);

    preset.setProperty ("Version", MainController::getProjectVersion(), nullptr);
    addRequiredExpansions (mc, preset);

    auto* automation = mc.getMacroManager().getMidiControlAutomationHandler();
    preset.appendChild (automation->exportAsValueTree(), nullptr);
    preset.appendChild (automation->getMPEData().exportAsValueTree(), nullptr);

    if (mc.isFrontendMacrosEnabled())
        chain->saveMacrosToValueTree (preset);

    return preset;
}

void addRequiredExpansions (MainController&, juce::ValueTree&)
{
    // An expansion counts as required while it is in use, and nothing here puts one in use, so
    // the attribute is never written (rather than written empty).
}
} // namespace ovra
