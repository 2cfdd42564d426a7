/*
 * Loads, saves and steps through the user presets of a running instrument. Loads from a file, from
 * a step and from undo all end in loadUserPresetFromValueTree, which numbers the request, copies
 * the tree and gives a job to the sample-loading thread; the job restores the state and then has
 * the listeners called on the message thread. The current file is kept apart from that path, under
 * its own spin lock: code that loads a file as the current one sets it before asking for the load,
 * so that the listeners receive the new file. Saving goes from a name to a full path, then to an
 * XML document that replaces the target, and ends with a notice that the preset list changed.
 */
#include "frontend/presets/UserPresetHandler.h"

#include "devtools/DebugLogger.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/ScriptedInterface.h"
#include "frontend/presets/PresetListingCache.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/notification/DelayedFunctionCaller.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ovra
{
namespace UserPresetHandlerKeys
{
// These names are part of the file format: they are written into presets and looked up again on
// loading, so a renamed one no longer finds its part in existing files.
const juce::Identifier midiAutomation ("MidiAutomation");
const juce::Identifier mpeData ("MPEData");
const juce::Identifier tags ("Tags");
const juce::Identifier preset ("Preset");
const juce::Identifier version ("Version");
const juce::Identifier notes ("Notes");
const juce::Identifier processorId ("Processor");
} // namespace UserPresetHandlerKeys


namespace UserPresetHandlerHelpers
{

/** The usable presets of a folder, sorted by path. */
juce::Array<juce::File> listPresets (MainController& mc, const juce::File& folder, bool recursive)
{
    // Links are not followed: two links to their own folder would make the listing grow without end.
    auto files = SafeFiles::findChildFiles (folder, juce::File::findFiles, recursive, UserPresetFiles::wildcard);
    // Filtered before the keys are made, because each key keeps an index into this array.
    PresetMetadata::cleanFileList (&mc, files);

    // By path, in code-point order, which the bytes of UTF-8 keep: compared as bytes, a folder
    // of a thousand presets (listed at every step) sorts in a fraction of the time.
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve ((size_t) files.size());

    // Sorting moves small pairs of path and index, and the index then fetches the file. With b.kvx
    // at 0 and a.kvx at 1 the sorted pairs carry 1, 0, so a.kvx is added first.
    for (int i = 0; i < files.size(); ++i)
        keys.emplace_back (files.getReference (i).getFullPathName().toStdString(), i);

    // Pairs compare by path first and by index on a tie. Byte order puts capitals before small
    // letters: "Z.kvx" comes before "a.kvx".
    std::sort (keys.begin(), keys.end());

    juce::Array<juce::File> sorted;
    sorted.ensureStorageAllocated (files.size());

    for (const auto& key : keys)
        sorted.add (files.getReference (key.second));

    return sorted;
}
} // namespace UserPresetHandlerHelpers

//=================================================================================== tag database

void MainController::UserPresetHandler::TagDataBase::setRootDirectory (const juce::File& newRoot)
{
    // Setting the same folder again keeps the cache. A new folder marks it dirty, and the entries
    // of the old one stay until buildDataBase runs.
    if (newRoot != root)
    {
        root = newRoot;
        dirty = true;
    }
}

// Rebuilds the cache from nothing by reading the tags of the presets below the root, sub-folders
// included. A root that is no folder gives an empty cache that still counts as up to date.
// Pointers handed out by findEntry do not survive this call.
void MainController::UserPresetHandler::TagDataBase::buildDataBase()
{
    cachedTags.clearQuick();
    cachedTags.minimiseStorageOverheads();

    if (root.isDirectory())
    {
        auto files = SafeFiles::findChildFiles (root, juce::File::findFiles, true, UserPresetFiles::wildcard);
        PresetMetadata::cleanFileList (nullptr, files);

        for (const auto& f : files)
        {
            CachedTag entry;
            // findEntry compares this hash and nothing else, so both places must use the same
            // function.
            entry.hashCode = getHashForFile (f);

            // An empty tag (between two separators) names nothing the tag list could select.
            for (const auto& tag : PresetMetadata::readTags (f))
                if (tag.isNotEmpty())
                    entry.tags.add (juce::Identifier (tag));

            // A preset without tags gets an entry too, so findEntry can tell "no tags" from "not
            // in the database".
            cachedTags.add (std::move (entry));
        }
    }

    dirty = false;
}

// A linear search that does not rebuild a dirty cache. The pointer leads into cachedTags, so it
// must not be kept across buildDataBase; nullptr means that the file has no entry.
MainController::UserPresetHandler::CachedTag* MainController::UserPresetHandler::TagDataBase::findEntry (const juce::File& presetFile)
{
    const auto hash = getHashForFile (presetFile);

    for (auto& entry : cachedTags)
        if (entry.hashCode == hash)
            return &entry;

    return nullptr;
}

//======================================================================================== undo

MainController::UserPresetHandler::UndoableUserPresetLoad::UndoableUserPresetLoad (MainController* m, const juce::ValueTree& next, const juce::ValueTree& old)
    : ControlledObject (m, false),
      oldPreset (old.isValid() ? old : captureCurrentState (*m)),
      newPreset (next)
{
}

// Stands in for the old preset when the constructor is given an invalid one. The nodes are in the
// form that loadUserPresetInternal reads back, and the macro controls are added under the same
// setting that decides whether they are read.
juce::ValueTree MainController::UserPresetHandler::UndoableUserPresetLoad::captureCurrentState (MainController& mc)
{
    juce::ValueTree state (UserPresetHandlerKeys::preset);
    state.setProperty (UserPresetHandlerKeys::version, MainController::getProjectVersion(), nullptr);

    auto* automation = mc.getMacroManager().getMidiControlAutomationHandler();
    state.appendChild (automation->exportAsValueTree(), nullptr);
    state.appendChild (automation->getMPEData().exportAsValueTree(), nullptr);

    if (mc.isFrontendMacrosEnabled())
        if (auto* chain = mc.getMainSynthChain())
            chain->saveMacrosToValueTree (state);

    return state;
}

// Passing false is essential: with true the load would create another undoable action from within
// this one. The result is true whatever becomes of the queued load, because juce::UndoManager
// drops an action whose perform fails.
bool MainController::UserPresetHandler::UndoableUserPresetLoad::perform()
{
    getMainController()->getUserPresetHandler().loadUserPresetFromValueTree (newPreset, false);
    return true;
}

// Returns true for the manager's sake here as well: juce::UndoManager clears its whole history
// when an action fails to undo.
bool MainController::UserPresetHandler::UndoableUserPresetLoad::undo()
{
    getMainController()->getUserPresetHandler().loadUserPresetFromValueTree (oldPreset, false);
    return true;
}

// Merges two loads of one transaction: A to B followed by B to C becomes a single action from A to
// C, with the old state of this action and the new one of the next. The caller owns the result;
// nullptr, for another kind of action, means that the two stay separate.
juce::UndoableAction* MainController::UserPresetHandler::UndoableUserPresetLoad::createCoalescedAction (juce::UndoableAction* nextAction)
{
    if (auto* next = dynamic_cast<UndoableUserPresetLoad*> (nextAction))
        return new UndoableUserPresetLoad (getMainController(), next->newPreset, oldPreset);

    return nullptr;
}

//===================================================================================== handler

void MainController::UserPresetHandler::registerUserPresetHandler() noexcept
{
    // getUserPresetHandler relies on this creator: its cast is right because the loader made here
    // is a UserPresetHandler.
    UserPresetLoader::setCreator ([] (MainController& mc) -> std::unique_ptr<UserPresetLoader> {
        return std::make_unique<UserPresetHandler> (mc);
    });
}

MainController::UserPresetHandler& MainController::getUserPresetHandler() noexcept
{
    // The type is checked in debug builds only; a release build goes straight to the cast.
    jassert (dynamic_cast<UserPresetHandler*> (getUserPresetLoader()) != nullptr);
    return static_cast<UserPresetHandler&> (*getUserPresetLoader());
}

MainController::UserPresetHandler::UserPresetHandler (MainController& m)
    : listings (std::make_unique<PresetListingCache>()), mc (m)
{
}

int MainController::UserPresetHandler::getNumPresetListingsMade() const noexcept
{
    return listings->getNumListingsMade();
}

MainController::UserPresetHandler::~UserPresetHandler()
{
    const juce::ScopedLock sl (listenerLock);
    listeners.clear();
}

juce::File MainController::UserPresetHandler::getUserPresetRoot()
{
    return FrontendHandler::getUserPresetDirectory();
}

// Returns a copy made under the lock, so a caller on another thread does not see a path that is
// just being changed.
juce::File MainController::UserPresetHandler::getCurrentlyLoadedFile() const
{
    const juce::SpinLock::ScopedLockType sl (fileLock);
    return currentlyLoadedFile;
}

// Records the file and nothing more: no preset is loaded and no listener is told.
void MainController::UserPresetHandler::setCurrentlyLoadedFile (const juce::File& f)
{
    const juce::SpinLock::ScopedLockType sl (fileLock);
    currentlyLoadedFile = f;
}

// Takes a path from stored state as the current file without loading it. It must be absolute, free
// of "..", have the preset extension and lie inside the preset root; otherwise the result is false
// and the current file stays as it was. The file itself need not exist.
bool MainController::UserPresetHandler::restoreCurrentlyLoadedFile (const juce::String& storedPath)
{
    // With one kind of separator the split below sees each component: C:\Presets\..\x.kvx gives
    // "C:", "Presets", "..", "x.kvx" and is refused.
    const auto path = storedPath.replaceCharacter ('\\', '/');

    if (! juce::File::isAbsolutePath (path))
        return false;

    // A path with ".." could climb out of the folder after resolution.
    if (juce::StringArray::fromTokens (path, "/", "").contains (".."))
        return false;

    const juce::File file (path);

    if (! file.hasFileExtension (UserPresetFiles::extension) || ! SafeFiles::isInside (file, getUserPresetRoot()))
        return false;

    setCurrentlyLoadedFile (file);
    return true;
}

// Adding a listener twice keeps one entry. The entries are weak references, so a deleted listener
// is passed over by the senders and not called.
void MainController::UserPresetHandler::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void MainController::UserPresetHandler::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

// Counts entries, including that of a listener that was deleted without being removed.
int MainController::UserPresetHandler::getNumListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}

// With undo the call comes back here through UndoableUserPresetLoad::perform with useUndoManager
// false, so the part below the first branch does the work in both cases. The undo manager takes
// ownership of the action. A result of true does not mean that the preset has been applied yet.
bool MainController::UserPresetHandler::loadUserPresetFromValueTree (const juce::ValueTree& preset, bool useUndoManager)
{
    if (useUndoManager && useUndoForPresetLoads.load())
        return mc.getControlUndoManager()->perform (new UndoableUserPresetLoad (&mc, preset));

    // The job owns a deep copy: no tree object is shared between the requesting thread and the
    // sample-loading thread.
    const auto request = lastRequest.fetch_add (1) + 1;
    const auto copy = preset.createCopy();

    mc.setStateChanged();

    // If presets A and B get the numbers 5 and 6 before the job of A runs, lastRequest is 6, so
    // the job of A does nothing and B alone is applied.
    return mc.getKillStateHandler().killVoicesAndCall (
        mc.getMainSynthChain(),
        [this, request, copy] (SuspendableProcessor*) {
            // A later request is pending: its job applies its preset.
            if (lastRequest.load() == request)
                loadUserPresetInternal (copy);

            return SafeFunctionCall::Done;
        },
        KillStateHandler::SampleLoadingThread);
}

// Runs inside the job, with the voices killed. The order is macros, module states, interface
// controls, MIDI automation, MPE, macro values, and only then the notice to the listeners.
void MainController::UserPresetHandler::loadUserPresetInternal (const juce::ValueTree& preset)
{
    auto& sampleManager = mc.getSampleManager();
    // Sample loading asked for during the restore is held back and done in one go by
    // runDeferredPreloading at the end. The two calls belong together: a return between them would
    // leave that loading undone.
    sampleManager.setShouldSkipPreloading (true);

    auto* chain = mc.getMainSynthChain();
    // Decided once, so both macro steps run or neither does, even if the setting changes
    // meanwhile. It also covers the null check for the later use of chain.
    const bool macros = mc.isFrontendMacrosEnabled() && chain != nullptr;

    if (macros)
        chain->loadMacrosFromValueTree (preset, false);

    if (chain != nullptr)
    {
        try
        {
            Processor::Iterator<JavascriptMidiProcessor> it (chain);

            while (auto* jp = it.getNextProcessor())
            {
                if (! jp->isFront())
                    continue;

                // The content node is found by the processor's id, so a preset saved under another
                // id leaves the controls of this interface alone.
                const auto content = preset.getChildWithProperty (UserPresetHandlerKeys::processorId, jp->getId());
                // Stands outside the check of content: module states are restored before the
                // controls, and also when the preset has no content for this interface.
                mc.restoreModuleStates (preset);

                if (content.isValid())
                    if (auto* c = jp->getContent())
                        c->restoreAllControlsFromPreset (ScriptedInterface::checkedControlValues (*jp, content, mc));
            }
        }
        catch (const juce::String& message)
        {
            // The rest of the preset still applies.
            mc.writeToConsole ("The interface of the preset was not fully restored: " + message);
        }
    }

    auto* automation = mc.getMacroManager().getMidiControlAutomationHandler();

    // A preset without this node leaves the current MIDI assignments as they are.
    if (auto learned = preset.getChildWithName (UserPresetHandlerKeys::midiAutomation); learned.isValid())
        automation->restoreFromValueTree (learned);

    // Unlike MIDI automation, missing MPE data is not ignored: MPE is reset and switched off.
    if (auto mpe = preset.getChildWithName (UserPresetHandlerKeys::mpeData); mpe.isValid())
        automation->getMPEData().restoreFromValueTree (mpe);
    else
        automation->getMPEData().resetAndSwitchOff();

    // The values come after the controls, the automation and MPE, so none of those steps runs
    // after them.
    if (macros)
        chain->loadMacroValuesFromValueTree (preset);

    // Raised after the last part is applied and before the notice is queued, so a listener that
    // hears of this load finds it counted.
    numApplied.fetch_add (1);

    mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (this, [] (Dispatchable* d) {
        static_cast<MainController::UserPresetHandler*> (d)->sendPresetChanged();
        return Dispatchable::Status::Finished;
    });

    sampleManager.runDeferredPreloading();
}

// Reads the current file when the notice is delivered, not when the load was requested, and passes
// the same file to all listeners of this call.
void MainController::UserPresetHandler::sendPresetChanged()
{
    const auto file = getCurrentlyLoadedFile();

    // The lock is held for the calls; a listener that changes the list from its callback
    // changes the array, not the walk over the listeners present when it began.
    const juce::ScopedLock sl (listenerLock);
    // juce::CriticalSection can be entered again by the thread that holds it, so a callback may
    // add or remove listeners. One removed during the walk is still called if it is alive, since
    // it is in the copy.
    const auto present = listeners;

    for (auto& l : present)
        if (auto* listener = l.get())
            listener->presetChanged (file);
}

// Can be called from any point of a save: the walk itself takes place later on the message thread.
// Unlike sendPresetChanged, it holds the lock just to fetch an entry, so the callbacks run without
// it.
void MainController::UserPresetHandler::sendPresetListUpdated()
{
    mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (this, [] (Dispatchable* d) {
        auto& h = *static_cast<MainController::UserPresetHandler*> (d);

        for (int i = 0;; ++i)
        {
            juce::WeakReference<Listener> entry;

            {
                const juce::ScopedLock sl (h.listenerLock);

                // The size is read again at each step, because the list may have changed while the
                // lock was free.
                if (i >= h.listeners.size())
                    break;

                entry = h.listeners.getReference (i);
            }

            if (auto* listener = entry.get())
                listener->presetListUpdated();
        }

        return Dispatchable::Status::Finished;
    });
}

// An empty file is ignored, and one that cannot be read is reported on the console with the state
// untouched. The current file is not set here; a caller that wants the listeners to receive this
// file sets it first.
void MainController::UserPresetHandler::loadUserPresetFromFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    auto result = juce::Result::ok();
    const auto preset = UserPresetFiles::readPresetFile (file, result);

    if (! preset.isValid())
    {
        mc.writeToConsole ("The user preset " + file.getFullPathName() + " was not loaded: " + result.getErrorMessage());
        return;
    }

    loadUserPresetFromValueTree (preset, true);
}

// Collects the presets to try in stepping order, wrapping round at the ends, and loads the first
// that reads. An empty list clears the current file.
void MainController::UserPresetHandler::incPreset (bool next, bool stayInSameDirectory)
{
    // Which presets are usable depends on the loaded expansions as well as on the folders.
    juce::String loadedExpansions;
    auto& expansions = mc.getExpansionHandler();

    if (expansions.areExpansionsEnabled())
    {
        // The prefix keeps "enabled, but none loaded" distinct from "not enabled", which is the
        // empty text. The line end after each name keeps "AB", "C" apart from "A", "BC".
        loadedExpansions = "expansions:";

        for (int i = 0; i < expansions.getNumExpansions(); ++i)
            if (auto* e = expansions.getExpansion (i))
                loadedExpansions << e->getName() << "\n";
    }

    auto listPresets = [this, &loadedExpansions] (const juce::File& folder, bool recursive)
    {
        return listings->get (folder, recursive, loadedExpansions,
                              [this] (const juce::File& f, bool r) { return UserPresetHandlerHelpers::listPresets (mc, f, r); });
    };

    auto list = listPresets (getUserPresetRoot(), true);
    const auto current = getCurrentlyLoadedFile();

    // The files to try, in turn: a file that does not load is passed over (and the console says
    // why), and when none loads the current preset stays current.
    juce::Array<juce::File> candidates;

    // A current file that has since been deleted counts as none. The whole list is then tried from
    // its first preset, in whichever direction the step goes.
    if (current == juce::File() || ! current.existsAsFile())
    {
        if (list.isEmpty())
        {
            setCurrentlyLoadedFile ({});
            return;
        }

        candidates = list;
    }
    else
    {
        if (stayInSameDirectory)
            list = listPresets (current.getParentDirectory(), false);

        if (list.size() == 1)
            return;

        // The list can be empty although the current file exists, for instance when the filter in
        // listPresets has taken it out.
        if (list.isEmpty())
        {
            setCurrentlyLoadedFile ({});
            return;
        }

        // Stays -1 when the current file is not in the list. A step forward then begins at (-1 +
        // 1) % n = 0, the first preset.
        int index = -1;

        for (int i = 0; i < list.size(); ++i)
        {
            if (list.getReference (i).getFullPathName().equalsIgnoreCase (current.getFullPathName()))
            {
                index = i;
                break;
            }
        }

        // Stepping back from a file that is not in the list has nowhere to go.
        if (! next && index == -1)
        {
            setCurrentlyLoadedFile ({});
            return;
        }

        const int n = list.size();

        for (int step = 1; step <= n; ++step)
        {
            // With n = 4 and index = 1, next tries 2, 3, 0 and back tries 0, 3, 2. Going back,
            // step 2 gives -1 % 4 = -1, since C++ keeps the sign, and adding n turns it into 3.
            const int i = next ? (index + step) % n : ((index - step) % n + n) % n;

            // The last step returns to the current preset, which is left out. With index -1
            // nothing is left out.
            if (i != index)
                candidates.add (list.getReference (i));
        }
    }

    for (const auto& file : candidates)
    {
        auto result = juce::Result::ok();

        // A file already known not to read is not read again until it changes.
        const auto preset = UserPresetFiles::readPresetFileInfo (file).readable ? UserPresetFiles::readPresetFile (file, result)
                                                                                 : juce::ValueTree();

        if (! preset.isValid())
        {
            // result has failed only if the file was read just now; for a file passed over unread
            // the reason comes from the kept info.
            const auto why = result.failed() ? result.getErrorMessage() : UserPresetFiles::readPresetFileInfo (file).error;
            mc.writeToConsole ("The user preset " + file.getFullPathName() + " was skipped: " + why);
            continue;
        }

        // Set once the preset has been read and before the load is requested, so a file that fails
        // never becomes current and presetChanged reports this one.
        setCurrentlyLoadedFile (file);
        loadUserPresetFromValueTree (preset, true);
        return;
    }
}

// Loads a file as the current preset, with undo. A null chain or a file that does not read returns
// before the log, the current file or the instrument is touched.
void loadUserPreset (ModulatorSynthChain* chain, const juce::File& file)
{
    if (chain == nullptr)
        return;

    auto* mc = chain->getMainController();
    auto result = juce::Result::ok();
    const auto preset = UserPresetFiles::readPresetFile (file, result);

    if (! preset.isValid())
        return;

    getDebugLogger (*mc).logMessage ("### Loading user preset " + file.getFileNameWithoutExtension() + "\n");

    auto& handler = mc->getUserPresetHandler();
    handler.setCurrentlyLoadedFile (file);
    handler.loadUserPresetFromValueTree (preset, true);
}

// An empty name saves over the current preset. Otherwise the file goes beside the current one, or
// into the root when there is none: with Bass/A.kvx current, the name "B" gives Bass/B.kvx.
juce::Result MainController::UserPresetHandler::savePreset (const juce::String& presetName)
{
    const auto current = getCurrentlyLoadedFile();
    juce::File target = current;

    if (presetName.isNotEmpty())
    {
        // Checked before the path is built, because getChildFile resolves ".." and accepts
        // absolute paths, either of which would lead out of the folder.
        if (! UserPresetFiles::isSafeFileName (presetName))
        {
            const auto message = "The preset name \"" + presetName + "\" is not a file name inside the preset folder.";
            mc.writeToConsole (message);
            return juce::Result::fail (message);
        }

        const auto folder = current == juce::File() ? getUserPresetRoot() : current.getParentDirectory();
        // The extension is appended, not exchanged, so "Pad 1.5" becomes "Pad 1.5.kvx" and keeps
        // its ".5".
        target = folder.getChildFile (presetName + UserPresetFiles::extension);
    }

    if (target == juce::File())
        return juce::Result::fail ("There is no current preset to save over.");

    return saveUserPreset (mc.getMainSynthChain(), target.getFullPathName(), true);
}

// Saves after 300 ms on the message thread. The folder depends on the file that is current at that
// moment, not at this call, and the result is not passed back.
void MainController::UserPresetHandler::scheduleUserPresetSave (const juce::String& presetName)
{
    // The delayed call owns itself; the handler may be gone when it fires.
    juce::WeakReference<Dispatchable> handler (this);

    auto save = [handler, presetName] {
        if (auto* h = dynamic_cast<UserPresetHandler*> (handler.get()))
            h->savePreset (presetName);
    };

    // The delayed call is created on the message thread in both cases; from another thread its
    // creation is posted there first.
    if (juce::MessageManager::existsAndIsCurrentThread())
        new DelayedFunctionCaller (save, 300);
    else
        juce::MessageManager::callAsync ([save] { new DelayedFunctionCaller (save, 300); });
}

// Checks the chain, the state and the path before anything is written. A result of ok does not
// prove that a file was written, since it is also returned when the user declines to overwrite.
juce::Result saveUserPreset (ModulatorSynthChain* chain, const juce::String& path, bool notify)
{
    if (chain == nullptr)
        return juce::Result::fail ("There is no instrument to save.");

    auto& mc = *chain->getMainController();

    // Taken before the overwrite question, so the file holds the state from the start of the save,
    // whatever changes while the window is open.
    auto preset = createUserPresetData (chain);

    if (! preset.isValid())
        return juce::Result::fail ("The instrument has no interface whose state a preset could keep.");

    // juce::File would resolve a relative path against the working directory, so such a path is
    // refused first.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return juce::Result::fail ("The preset path \"" + path + "\" is not a full path.");

    const juce::File target (path);

    if (target.existsAsFile())
    {
        if (! showYesNoWindow ("Confirm overwrite", "Overwrite YES or press NO", 2))
            return juce::Result::ok();

        // The old file's tags and notes are the user's: they go into the new one.
        if (const auto notes = PresetMetadata::readNotes (target); notes.isNotEmpty())
            preset.setProperty (UserPresetHandlerKeys::notes, notes, nullptr);

        // Joined with ";" into one property, for example "Bass;Dark". Without old tags the
        // property is not set.
        if (const auto tags = PresetMetadata::readTags (target); ! tags.isEmpty())
            preset.setProperty (UserPresetHandlerKeys::tags, tags.joinIntoString (";"), nullptr);
    }

    // Written beside the target and moved into place: a failed write keeps the old file.
    if (const auto written = UserPresetFiles::replaceFileWithText (target, UserPresetFiles::createDocument (preset)); written.failed())
    {
        mc.writeToConsole (written.getErrorMessage());
        return written;
    }

    // The current file is set before the notice goes out, so a listener that refreshes its list
    // can already ask for the new one.
    if (notify)
    {
        auto& handler = mc.getUserPresetHandler();
        handler.setCurrentlyLoadedFile (target);
        handler.sendPresetListUpdated();
    }

    return juce::Result::ok();
}
} // namespace ovra
