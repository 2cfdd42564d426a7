/*
 * Passes the script's requests about user presets, expansions and macros to the preset handler,
 * the expansion handler or the root chain of the main controller. Methods that need the controller
 * fetch it on each call and do nothing, or answer with a default, when there is none. A name from
 * getUserPresetList can go straight back into loadUserPreset: the list cuts the extension off and
 * resolvePresetFile adds it again. Saving to a File object, and stepping through presets from
 * another thread, are posted to the message thread, where the controller is looked up again
 * through the owner.
 */
#include "scripting/api/ScriptingApiEngine.h"

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "scripting/api/ScriptFileObjects.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "expansions/ExpansionHandler.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/tree/ProcessorTreeOperations.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_events/juce_events.h>

namespace ovra
{
namespace ScriptingApi
{
namespace
{
using PresetHandler = MainController::UserPresetHandler;

/** The preset file a script names: a File object or an absolute path as it is, else the name
    plus ".kvx" inside the user-preset folder; a relative name that leaves it names no file. */
juce::File resolvePresetFile (const juce::var& v)
{
    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (v))
        return sf->getFile();

    const auto text = v.toString().replaceCharacter ('\\', '/');

    // Without this test an empty name would turn into the bare extension below and point at a file
    // inside the preset folder.
    if (text.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (text))
        return juce::File (text);

    const auto root = PresetHandler::getUserPresetRoot();
    // The extension is appended whatever the name ends with: "Bass/Deep" gives "Bass/Deep.kvx",
    // and a name that already carries it gets a second one. getChildFile resolves ".." parts, so
    // the folder check has to come after it.
    const auto f = root.getChildFile (text + UserPresetFiles::extension);
    return SafeFiles::isInside (f, root) ? f : juce::File();
}
} // namespace

juce::var Engine::getUserPresetList() const
{
    juce::Array<juce::var> list;
    const auto root = PresetHandler::getUserPresetRoot();

    // A missing folder gives an empty array, so the script can loop over the result without
    // testing it first.
    if (! root.isDirectory())
        return list;

    // Links are not followed: a link to its own folder would make the listing grow without end.
    for (const auto& file : SafeFiles::findChildFiles (root, juce::File::findFiles, true, UserPresetFiles::wildcard))
    {
        auto relative = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
        // In "Bass/Deep.kvx" the extension starts at index 9, which leaves "Bass/Deep".
        const auto end = relative.indexOf (UserPresetFiles::extension);

        if (end >= 0)
            relative = relative.substring (0, end);

        list.add (relative);
    }

    return list;
}

void Engine::loadUserPreset (const juce::var& nameOrFile)
{
    auto* mc = getMainController();

    if (mc == nullptr || ! mc->getKillStateHandler().isInitialised())
        return;

    const auto file = resolvePresetFile (nameOrFile);

    if (! file.existsAsFile())
        return;

    // The ovra:: is needed: inside the class the plain name finds this method and hides the free
    // function.
    ovra::loadUserPreset (mc->getMainSynthChain(), file);
}

void Engine::saveUserPreset (const juce::var& nameOrFile)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (nameOrFile))
    {
        // Saving asks before it replaces a file: that belongs on the message thread.
        const auto target = sf->getFile();

        // The file is captured by value, so the posted work does not depend on the script's File
        // object still being there.
        callOnMessageThreadWhileOwnerExists ([target] (ScriptObjectOwner& o)
        {
            if (auto* p = o.getOwnerAsProcessor())
            {
                auto* controller = p->getMainController();
                // Set before the save, so the handler already holds the target as its current file
                // while the preset is written; getCurrentUserPresetName reads the same value.
                controller->getUserPresetHandler().setCurrentlyLoadedFile (target);
                ovra::saveUserPreset (controller->getMainSynthChain(), target.getFullPathName(), true);
            }
        });
        return;
    }

    mc->getUserPresetHandler().scheduleUserPresetSave (nameOrFile.toString());
}

void Engine::loadNextUserPreset (bool next, bool stayInDirectory)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    // The handler steps through its folder on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        mc->getUserPresetHandler().incPreset (next, stayInDirectory);
        return;
    }

    // Only the two flags are captured, not this object or the controller; either could be gone
    // when the message runs.
    callOnMessageThreadWhileOwnerExists ([next, stayInDirectory] (ScriptObjectOwner& o)
    {
        if (auto* p = o.getOwnerAsProcessor())
            p->getMainController()->getUserPresetHandler().incPreset (next, stayInDirectory);
    });
}

juce::String Engine::getCurrentUserPresetName() const
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return {};

    const auto s = mc->getUserPresetHandler().getCurrentlyLoadedFile().getFullPathName();

    if (s.isEmpty())
        return {};

    // lastIndexOfChar gives -1 when there is no separator, so a is then 0 and the name starts at
    // the first character. For "/p/Bass/Deep.kvx" a is 8 and d is 12, which gives "Deep".
    const int a = juce::jmax (s.lastIndexOfChar ('\\'), s.lastIndexOfChar ('/')) + 1;
    const int d = s.lastIndexOfChar ('.');
    // A dot counts only after the first character of the file name. In "/my.set/Deep" the dot at 3
    // lies before a = 8, so "Deep" stays whole, and a name that merely begins with a dot is kept
    // too.
    return d > a ? s.substring (a, d) : s.substring (a);
}

// An argument that is no array leaves the tags as they are, while an empty array replaces them
// with an empty list.
void Engine::setUserPresetTagList (const juce::var& tags)
{
    auto* mc = getMainController();

    if (mc == nullptr || ! tags.isArray())
        return;

    juce::StringArray list;

    for (const auto& t : *tags.getArray())
        list.add (t.toString());

    mc->getUserPresetHandler().setTagList (list);
}

void Engine::addModuleStateToUserPreset (const juce::String& moduleId)
{
    // The list of module ids lives in JavascriptMidiProcessor, so for another kind of script
    // processor the cast gives null and the call does nothing.
    auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (getScriptProcessor());
    auto* mc = getMainController();

    if (jmp == nullptr || mc == nullptr)
        return;

    // An empty id is the way to reset: it drops the whole list, not one entry.
    if (moduleId.isEmpty())
    {
        jmp->moduleStateIds.clear();
        return;
    }

    auto* module = ProcessorTreeOperations::findProcessorWithId (mc->getMainSynthChain(), moduleId);

    if (module == nullptr)
        return;

    // A module with child modules cannot be stored this way.
    Processor::Iterator<Chain> chains (module);

    // The comparison lets the module itself be a chain; the first other chain found below it ends
    // the call with nothing added.
    while (auto* c = chains.getNextProcessor())
        if (dynamic_cast<Processor*> (c) != module)
            return;

    jmp->moduleStateIds.addIfNotAlreadyThere (moduleId);
}

bool Engine::setCurrentExpansion (const juce::String& expansionName)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    // An empty name clears the current expansion, which counts as done whether one was current.
    const auto found = mc->getExpansionHandler().setCurrentExpansion (expansionName);
    return expansionName.isEmpty() || found;
}

// Anything but an array switches the macros off and keeps their names. An empty array switches
// them off and also clears the names.
void Engine::setFrontendMacros (const juce::var& names)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    if (! names.isArray())
    {
        mc->setFrontendMacrosEnabled (false);
        return;
    }

    const auto* list = names.getArray();
    mc->setFrontendMacrosEnabled (! list->isEmpty());

    auto* chain = mc->getMainSynthChain();

    // Runs over all slots, not just the list, so names from an earlier, longer list do not linger:
    // with three entries slots 0 to 2 are named and the rest become empty.
    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        if (auto* slot = chain->getMacroControlData (i))
            slot->setMacroName (i < list->size() ? list->getReference (i).toString() : juce::String());
}

// Macro numbers count from 1 here, while the array of setFrontendMacros counts from 0: its entry 0
// is the name read back as macro 1. Number 0 and numbers above numMacros answer "Undefined".
juce::String Engine::getMacroName (int macroNumber) const
{
    auto* mc = getMainController();

    if (mc == nullptr || macroNumber < 1 || macroNumber > MacroControlBroadcaster::numMacros)
        return "Undefined";

    if (auto* slot = static_cast<const ModulatorSynthChain*> (mc->getMainSynthChain())->getMacroControlData (macroNumber - 1))
        return slot->getMacroName();

    return "Undefined";
}
} // namespace ScriptingApi
} // namespace ovra
