#include "expansions/ExpansionHandler.h"

#include "frontend/files/FrontendHandler.h"
#include "frontend/files/LinkFile.h"
#include "pools/PoolCollection.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/util/ModalDialogs.h"

#include <climits>
#include <cstdlib>
#include <regex>

namespace ovra
{
namespace
{
/** The path with every symbolic link and "." or ".." resolved; a part that does not exist yet
    keeps its name under its resolved parent. */
juce::String resolvedPath (const juce::File& f)
{
    char buffer[PATH_MAX];

    if (::realpath (f.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);

    const auto parent = f.getParentDirectory();

    if (parent == f)
        return f.getFullPathName();

    return resolvedPath (parent) + "/" + f.getFileName();
}

/** One folder whichever way it is named: a library reached through a link, or a folder chosen
    through one, is the same folder. Letter case is not compared, as the expansion look-ups have
    always done. */
bool samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName())
        || resolvedPath (a).equalsIgnoreCase (resolvedPath (b));
}

bool isMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

/** By Name, code point by code point (letter case counts). */
struct NameOrder
{
    static int compareElements (const Expansion* a, const Expansion* b)
    {
        return a->getName().compare (b->getName());
    }
};
} // namespace

//==============================================================================
ExpansionHandler::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
void ExpansionHandler::Notifier::raise (EventType e) noexcept
{
    if (! enabled)
        return;

    auto current = pending.load();

    while (current < (int) e && ! pending.compare_exchange_weak (current, (int) e))
    {
    }
}

void ExpansionHandler::Notifier::raiseAndPost (EventType e)
{
    raise (e);
    triggerAsyncUpdate();
}

void ExpansionHandler::Notifier::raiseAndDeliverNow (EventType e)
{
    raise (e);
    deliver();
}

void ExpansionHandler::Notifier::deliver()
{
    // Taken before the calls: an event raised meanwhile waits for the next delivery.
    const auto event = (EventType) pending.exchange (None);

    // The calls are made under the (re-entrant) listener lock: a listener may add or remove
    // listeners from its call, but one that goes on another thread waits until the call is over.
    const juce::ScopedLock sl (handler.listenerLock);

    for (int i = 0; i < handler.listeners.size(); ++i)
    {
        if (auto* listener = handler.listeners[i].get())
        {
            auto* current = handler.getCurrentExpansion();

            if (event == CurrentChanged)
                listener->currentExpansionChanged (current);
            else
                listener->expansionListChanged (current);
        }
    }
}

//==============================================================================
void ExpansionHandler::registerExpansionHandler() noexcept
{
    ExpansionLibrary::setCreator ([] (MainController& mc) -> std::unique_ptr<ExpansionLibrary> {
        return std::make_unique<ExpansionHandler> (&mc);
    });
}

ExpansionHandler& MainController::getExpansionHandler() noexcept
{
    jassert (dynamic_cast<ExpansionHandler*> (getExpansionLibrary()) != nullptr);
    return static_cast<ExpansionHandler&> (*getExpansionLibrary());
}

PoolFileHandler* ExpansionHandler::getExpansionFilesForReference (const juce::String& referenceText) const
{
    return getExpansionForWildcardReference (referenceText);
}

PoolFileHandler* ExpansionHandler::getExpansionFilesOwning (const juce::File& file, juce::String& wildcard) const
{
    auto* e = getExpansionOwningFile (file);

    if (e != nullptr)
        wildcard = e->getWildcard();

    return e;
}

ExpansionHandler::ExpansionHandler (MainController* mc) : ControlledObject (mc)
{
    juce::Array<int> all;

    for (int t = 0; t < Expansion::numExpansionTypes; ++t)
        all.add (t);

    setAllowedExpansions (all);
}

ExpansionHandler::~ExpansionHandler()
{
    setCurrentInternal (nullptr);

    // Each expansion writes its info file as it goes, from the first of each list.
    while (! refused.isEmpty())
        refused.remove (0);

    while (! loaded.isEmpty())
        loaded.remove (0);
}

juce::File ExpansionHandler::getExpansionFolder()
{
    const juce::ScopedLock sl (folderLock);

    if (folderCache.isDirectory())
        return folderCache;

    auto folder = projectFileHandler().getRootFolder().getChildFile (expansionFolderName);

    if (! folder.isDirectory())
        folder.createDirectory();

    if (const auto link = LinkFile::inFolder (folder); link.existsAsFile())
    {
        // A link that names no absolute path leaves the library where it is.
        const auto text = LinkFile::read (link);

        if (juce::File::isAbsolutePath (text))
            folder = juce::File (text);
    }

    if (! folder.isDirectory())
        folder.createDirectory();

    folderCache = folder;
    return folder;
}

bool ExpansionHandler::isExpansionFolder (const juce::File& folder)
{
    return Expansion::getInfoFile (folder).existsAsFile();
}

bool ExpansionHandler::createNewExpansions()
{
    bool changed = false;

    for (const auto& entry : juce::RangedDirectoryIterator (getExpansionFolder(), false, "*",
                                                           juce::File::findDirectories))
    {
        const auto folder = entry.getFile();

        if (getExpansionForRootFolder (folder) != nullptr || ! isExpansionFolder (folder))
            continue;

        if (auto* e = createExpansionForFolder (folder); e != nullptr && ! refused.contains (e))
        {
            loaded.add (e);
            changed = true;
        }
    }

    if (changed)
    {
        sortLoaded();

        if (isMessageThread())
            notifier.raiseAndDeliverNow (Notifier::ListChanged);
        else
            notifier.raiseAndPost (Notifier::ListChanged);
    }

    return changed;
}

Expansion* ExpansionHandler::createExpansionForFolder (const juce::File& folder)
{
    if (! createFunction)
        return nullptr;

    auto e = createFunction (folder);

    if (e == nullptr)
        return nullptr;

    initialising.store (e.get());
    const auto r = applyAllowedTypes (e->initialise(), *e);
    initialising.store (nullptr);

    if (r.failed())
    {
        addRefusal (e.get(), r.getErrorMessage());
        auto* raw = refused.add (e.release());
        notifyLogMessage (r.getErrorMessage(), false);
        return raw;
    }

    // The caller puts it into the loaded list.
    return e.release();
}

void ExpansionHandler::createExpansionInFolder (const juce::File& folder)
{
    if (isExpansionFolder (folder))
        return;

    if (! samePath (folder.getParentDirectory(), getExpansionFolder()))
    {
        showMessageWindow ("Invalid location", "Must be Under KVXLibrary", 3);
        return;
    }

    const auto info = Expansion::getInfoFile (folder);
    info.create();

    if (auto* e = createExpansionForFolder (folder); e != nullptr && ! refused.contains (e))
    {
        loaded.add (e);
        notifier.raiseAndPost (Notifier::ListChanged);
    }
}

juce::Result ExpansionHandler::applyAllowedTypes (juce::Result r, const Expansion& e) const
{
    if (r.wasOk() && ! allowedTypes.contains ((int) e.getExpansionType()))
        return juce::Result::fail ("Trying to load a " + Expansion::typeName (e.getExpansionType()) + " expansion");

    return r;
}

void ExpansionHandler::addRefusal (Expansion* e, const juce::String& text)
{
    for (const auto& r : refusals)
        if (r.expansion.get() == e)
            return;

    refusals.add ({ e, text });
}

void ExpansionHandler::sortLoaded()
{
    NameOrder order;
    loaded.sort (order, true); // stable: equal names keep their scan order
}

bool ExpansionHandler::checkAllowedExpansions()
{
    bool changed = false;

    for (int i = 0; i < loaded.size();)
    {
        auto* e = loaded[i];
        const auto r = applyAllowedTypes (e->initialise(), *e);

        if (r.failed())
        {
            loaded.remove (i, false);
            addRefusal (e, r.getErrorMessage());
            refused.add (e);
            changed = true;
            continue;
        }

        ++i;
    }

    // The retry passes each refusal's text on to the listeners and takes back what is allowed now.
    bool moved = false;

    for (int i = 0; i < refused.size();)
    {
        auto* e = refused[i];
        const auto r = applyAllowedTypes (e->initialise(), *e);

        if (r.failed())
        {
            for (auto& entry : refusals)
                if (entry.expansion.get() == e)
                    entry.errorText = r.getErrorMessage();

            notifyLogMessage (r.getErrorMessage(), false);
            ++i;
            continue;
        }

        refusals.removeIf ([e] (const Refusal& entry) { return entry.expansion.get() == e; });
        refused.remove (i, false);
        loaded.add (e);
        moved = true;
    }

    if (moved)
    {
        sortLoaded();
        notifier.raiseAndPost (Notifier::ListChanged);
    }

    if (! changed && ! moved)
        return false;

    if (getCurrentExpansion() != nullptr)
    {
        setCurrentInternal (nullptr);
        notifier.raiseAndPost (Notifier::CurrentChanged);
    }

    return true;
}

bool ExpansionHandler::setAllowedExpansions (const juce::Array<int>& types)
{
    allowedTypes = types;
    return checkAllowedExpansions();
}

bool ExpansionHandler::setCurrentExpansion (const juce::String& expansionName)
{
    if (getCurrentExpansion() != nullptr && expansionName.isEmpty())
    {
        setCurrentInternal (nullptr);
        notifier.raiseAndPost (Notifier::CurrentChanged);
        return true;
    }

    setCurrentInternal (nullptr);

    auto* e = getExpansionFromName (expansionName);

    if (e == nullptr)
        return false;

    setCurrentInternal (e);
    notifier.raiseAndPost (Notifier::CurrentChanged);
    return true;
}

void ExpansionHandler::setCurrentExpansion (Expansion* e, juce::NotificationType notification)
{
    if (e == getCurrentExpansion())
        return;

    setCurrentInternal (e);

    if (notification == juce::sendNotificationSync)
        notifier.raiseAndDeliverNow (Notifier::CurrentChanged);
    else
        notifier.raiseAndPost (Notifier::CurrentChanged);
}

void ExpansionHandler::setCurrentInternal (Expansion* e)
{
    const juce::ScopedLock sl (currentLock);
    currentExpansion = e;
}

Expansion* ExpansionHandler::getCurrentExpansion() const
{
    const juce::ScopedLock sl (currentLock);
    return currentExpansion.get();
}

juce::var ExpansionHandler::getExpansionNames() const
{
    juce::Array<juce::var> names;

    for (auto* e : loaded)
        names.add (e->getName());

    return juce::var (names);
}

Expansion* ExpansionHandler::getExpansionFromName (const juce::String& name) const
{
    for (auto* e : loaded)
        if (e->getName() == name)
            return e;

    return nullptr;
}

Expansion* ExpansionHandler::getExpansionForWildcardReference (const juce::String& referenceText) const
{
    if (! areExpansionsEnabled())
        return nullptr;

    const auto name = nameFromWildcard (referenceText);
    return name.isEmpty() ? nullptr : getExpansionFromName (name);
}

juce::String ExpansionHandler::nameFromWildcard (const juce::String& referenceText)
{
    if (! referenceText.startsWith (PoolReference::expansionWildcardStart))
        return {};

    // Greedy: the name runs to the last "}".
    static const std::regex pattern ("^\\{EXP::(.*)\\}", std::regex::ECMAScript);
    const auto text = referenceText.toStdString();
    std::smatch match;

    if (std::regex_search (text, match, pattern) && match.size() > 1)
        return juce::String (match[1].str());

    return {};
}

Expansion* ExpansionHandler::getExpansionForRootFolder (const juce::File& folder) const
{
    for (auto* e : loaded)
        if (samePath (e->getRootFolder(), folder))
            return e;

    return nullptr;
}

Expansion* ExpansionHandler::getExpansionOwningFile (const juce::File& file) const
{
    if (! areExpansionsEnabled())
        return nullptr;

    if (auto* e = initialising.load(); e != nullptr && file.isAChildOf (e->getRootFolder()))
        return e;

    for (auto* list : { &loaded, &refused })
        for (auto* e : *list)
            if (file.isAChildOf (e->getRootFolder()))
                return e;

    return nullptr;
}

ImagePool::Handle ExpansionHandler::loadImageReference (const PoolReference& reference, int loadMode)
{
    auto* e = getExpansionForWildcardReference (reference.getReferenceString());
    auto* pools = e != nullptr ? e->getPoolCollection() : projectFileHandler().getPoolCollection();

    if (pools == nullptr)
        return {};

    const auto copy = reference;
    return pools->getImagePool().loadFromReference (copy, loadMode);
}

FileHandlerBase& ExpansionHandler::projectFileHandler()
{
    return getMainController()->getSampleManager().getFileHandler();
}

void ExpansionHandler::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void ExpansionHandler::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeIf ([l] (const juce::WeakReference<Listener>& existing) { return existing.get() == l || existing.get() == nullptr; });
    listeners.minimiseStorageOverheads();
}

void ExpansionHandler::notifyLogMessage (const juce::String& message, bool isCritical)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* listener = listeners[i].get())
            listener->expansionLogMessage (message, isCritical);
}

bool ExpansionHandler::installFromPackage (const juce::File& packageFile, const juce::File& sampleFolder)
{
    if (! sampleFolder.isDirectory() || ! packageFile.existsAsFile())
        return false;

    // Packed expansions (their encrypted info and archive layout) are not made by this build, so
    // there is nothing that could be installed from a package.
    notifyLogMessage ("Expansion packages cannot be installed: " + packageFile.getFileName(), false);
    return false;
}

void ExpansionHandler::onStatusMessage (const juce::String& message)
{
    getMainController()->getSampleManager().setCurrentPreloadMessage (message);
    notifyLogMessage (message, false);
}
} // namespace ovra
