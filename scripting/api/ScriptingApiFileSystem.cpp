/*
 * Gives scripts access to folders and files: it turns location constants into folders, lists their
 * contents, derives an id for the machine and opens file dialogs. The constructor registers the
 * script functions as small lambdas that convert the arguments and forward them to the methods
 * here. getFile is the one place that maps a location to a path; getFolder and the dialogs' start
 * folder both go through it. Files reach the script wrapped in ScriptFile objects. The dialogs are
 * asynchronous: both browse functions fill a BrowseJob, return at once and deliver the choice
 * later through the callback on the message thread.
 */
#include "scripting/api/ScriptingApiFileSystem.h"

#include "frontend/files/FrontendHandler.h"
#include "pools/PoolFileHandler.h"
#include "scripting/api/ScriptFileObjects.h"
#include "expansions/ExpansionHandler.h"
#include "scripting/processors/WeakCallbackHolder.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

namespace ovra
{
namespace ScriptingApi
{
namespace
{
// The cast is unchecked. It holds because the lambdas using it are registered by the FileSystem
// constructor on the object itself.
FileSystem* fsOf (ApiClass* a) { return static_cast<FileSystem*> (a); }
} // namespace

// A new location needs a constant here and a case in getFile; without the case, getFile answers
// with an empty file.
FileSystem::FileSystem (ScriptObjectOwner* owner) : ConstScriptingObject (owner, numSpecialLocations)
{
    addConstant ("Samples", (int) Samples);
    addConstant ("Expansions", (int) Expansions);
    addConstant ("AudioFiles", (int) AudioFiles);
    addConstant ("UserPresets", (int) UserPresets);
    addConstant ("AppData", (int) AppData);
    addConstant ("UserHome", (int) UserHome);
    addConstant ("Documents", (int) Documents);
    addConstant ("Desktop", (int) Desktop);
    addConstant ("Downloads", (int) Downloads);

    addFunction ("getFolder", [] (ApiClass* a, juce::var v) -> juce::var { return fsOf (a)->getFolder (v); });
    addFunction ("findFiles", [] (ApiClass* a, juce::var d, juce::var w, juce::var r) -> juce::var {
        return fsOf (a)->findFiles (d, w.toString(), (bool) r);
    });
    addFunction ("getSystemId", [] (ApiClass*) -> juce::var { return getSystemId(); });
    addFunction ("browse", [] (ApiClass* a, juce::var start, juce::var saving, juce::var w, juce::var f) -> juce::var {
        fsOf (a)->browse (start, (bool) saving, w.toString(), f);
        return juce::var::undefined();
    });
    addFunction ("browseForDirectory", [] (ApiClass* a, juce::var start, juce::var f) -> juce::var {
        fsOf (a)->browseForDirectory (start, f);
        return juce::var::undefined();
    });
}

// Null when the owner is not a processor; getFile has to cope with that.
MainController* FileSystem::getMainController() const
{
    auto* p = getThisAsProcessor();
    return p != nullptr ? p->getMainController() : nullptr;
}

// The locations that belong to the engine give an empty file without a main controller, while the
// user's own folders do not need one. Apart from AudioFiles and AppData, which are created on
// demand, the folder returned may not exist.
juce::File FileSystem::getFile (int location) const
{
    auto* mc = getMainController();

    switch (location)
    {
        case Samples:
        {
            // The current expansion's own sample folder while one is current.
            if (mc != nullptr && mc->hasExpansionHandler())
                if (auto* e = mc->getExpansionHandler().getCurrentExpansion())
                    return e->getSubDirectory (PoolFileHandler::Samples);

            return mc != nullptr ? mc->getMainFileHandler().getSubDirectory (PoolFileHandler::Samples) : juce::File();
        }
        case Expansions:
            return mc != nullptr && mc->hasExpansionHandler() ? mc->getExpansionHandler().getExpansionFolder() : juce::File();
        case AudioFiles:
        {
            if (mc == nullptr)
                return {};

            auto f = mc->getMainFileHandler().getSubDirectory (PoolFileHandler::AudioFiles);

            // The test for an empty file keeps createDirectory from being tried on a path that was
            // never set.
            if (f != juce::File() && ! f.isDirectory())
                f.createDirectory();

            return f;
        }
        case UserPresets:
            return mc != nullptr ? mc->getMainFileHandler().getSubDirectory (PoolFileHandler::UserPresets) : juce::File();
        case AppData:
        {
            if (mc == nullptr)
                return {};

            auto f = FrontendHandler::getAppDataDirectory();

            if (f != juce::File() && ! f.isDirectory())
                f.createDirectory();

            return f;
        }
        case UserHome:
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        case Documents:
            return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        case Desktop:
            return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        case Downloads:
            // JUCE has no special location for downloads, so the path is built from the home
            // folder by its usual name, whether or not that folder exists.
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
        // Scripts can pass any number, so values outside the known locations end here.
        default:
            return {};
    }
}

juce::var FileSystem::getFolder (const juce::var& location) const
{
    const auto f = getFile ((int) location);

    // Only a folder that exists is handed out; otherwise the script gets an empty value it can
    // test for.
    if (f.isDirectory())
        return juce::var (new ScriptingObjects::ScriptFile (getScriptProcessor(), f));

    return {};
}

// The directory must be a File object of an existing folder, such as getFolder returns; otherwise
// the array is empty. Subfolders are listed beside the files when they match the wildcard.
juce::var FileSystem::findFiles (const juce::var& directory, const juce::String& wildcard, bool recursive) const
{
    juce::Array<juce::var> list;

    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (directory); sf != nullptr && sf->getFile().isDirectory())
    {
        // Links are neither listed nor followed: a link loop would make the listing grow without end.
        for (const auto& f : SafeFiles::findChildFiles (sf->getFile(), juce::File::findFilesAndDirectories, recursive, wildcard))
            list.add (juce::var (new ScriptingObjects::ScriptFile (getScriptProcessor(), f)));
    }

    return list;
}

juce::String FileSystem::getSystemId()
{
    // The first file with any content wins. loadFileAsString gives an empty string for a file it
    // cannot read, so a missing one just moves on to the next, and with neither the id is empty.
    for (const char* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" })
    {
        // trim removes the line break at the end of the file, which would otherwise change the
        // hash.
        const auto id = juce::File (path).loadFileAsString().trim();

        if (id.isNotEmpty())
            return juce::SHA256 (("Orvenilde3 system id " + id).toUTF8()).toHexString();
    }

    return {};
}

// Takes a location number or a File object. Unlike getFolder it does not check that the folder
// exists, and anything else gives an empty file.
juce::File FileSystem::getStartFile (const juce::var& startFolder) const
{
    if (startFolder.isInt() || startFolder.isInt64())
        return getFile ((int) startFolder);

    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (startFolder))
        return sf->getFile();

    return {};
}

void FileSystem::browse (const juce::var& startFolder, bool forSaving, const juce::String& wildcard, const juce::var& callback)
{
    BrowseJob job;
    job.forSaving = forSaving;
    job.startFile = getStartFile (startFolder);
    job.wildcard = wildcard;
    job.callback = callback;
    job.owner = getScriptProcessor();
    browseInternally (job);
}

void FileSystem::browseForDirectory (const juce::var& startFolder, const juce::var& callback)
{
    BrowseJob job;
    job.startFile = getStartFile (startFolder);
    job.callback = callback;
    job.owner = getScriptProcessor();
    // Makes browseInternally use the folder dialog, which takes neither the wildcard nor the
    // saving flag.
    job.isDirectory = true;
    browseInternally (job);
}

void FileSystem::browseInternally (BrowseJob job)
{
    // The owner is found again by weak reference: it may be gone when the dialog opens.
    juce::WeakReference<ScriptObjectOwner> owner (job.owner);

    // The job is copied into the lambda because the caller's copy is gone by the time it runs. Its
    // owner member is a plain pointer, so inside the lambda only the weak reference may be used.
    juce::MessageManager::callAsync ([job, owner]
    {
        const juce::String title = job.isDirectory ? "Browse for directory" : (job.forSaving ? "Save file" : "Open file");

        const auto chosen = job.isDirectory ? chooseFolderWindow (title, job.startFile)
                                            : chooseFileWindow (title, job.startFile, job.wildcard, job.forSaving);

        // Read after the dialog has closed, not before: the owner can also disappear while the
        // dialog is open.
        auto* o = owner.get();

        if (o == nullptr || ! job.callback.isObject())
            return;

        // Stays empty when nothing was chosen. The callback still runs then, so the script learns
        // that the dialog was closed without a choice.
        juce::var result;

        if (chosen != juce::File())
            result = juce::var (new ScriptingObjects::ScriptFile (o, chosen));

        WeakCallbackHolder holder (o, job.callback, 1);
        const juce::var args[1] = { result };
        holder.call (args, 1);
    });
}
} // namespace ScriptingApi
} // namespace ovra
