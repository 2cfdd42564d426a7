#include "sampler/SampleMap.h"

#include "frontend/files/FrontendHandler.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/SamplePaths.h"
#include "sampler/SamplePropertyIds.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/threading/LockHelpers.h"
#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "vq_core/util/OutsideText.h"

#include <mutex>

namespace ovra
{
//==============================================================================
SampleMap::Notifier::Notifier (SampleMap& parent) : map (parent) {}

SampleMap::Notifier::~Notifier()
{
    collector.cancelPendingUpdate();
    propertyDispatch.cancelPendingUpdate();
}

void SampleMap::Notifier::PropertyChange::set (const juce::Identifier& id, const juce::var& value)
{
    if (id == firstId)
        firstValue = value;
    else
    {
        if (others == nullptr)
            others = std::make_unique<juce::NamedValueSet>();

        others->set (id, value);
    }
}

void SampleMap::Notifier::addPropertyChange (ModulatorSamplerSound& sound, PendingSlot& pendingSlot, const juce::Identifier& id,
                                             const juce::var& newValue)
{
    // The pending changes of a sound are found through a slot its entry carries (and sample-range
    // changes through a hash map), so that editing every sample of a large map costs the same
    // per sample as editing one.
    if (SamplePropertyIds::isAsyncProperty (id))
    {
        {
            const juce::ScopedLock sl (sampleRangeLock);
            SampleRangeChange* change = nullptr;

            for (auto& c : pendingSampleRangeChanges)
                if (c.id == id)
                    change = &c;

            if (change == nullptr)
            {
                SampleRangeChange c;
                c.id = id;
                pendingSampleRangeChanges.add (std::move (c));
                change = &pendingSampleRangeChanges.getReference (pendingSampleRangeChanges.size() - 1);
            }

            const auto found = change->indexOfSound.find (&sound);

            if (found != change->indexOfSound.end())
                change->values.set (found->second, newValue);
            else
            {
                change->indexOfSound.emplace (&sound, change->sounds.size());
                change->sounds.add (&sound);
                change->values.add (newValue);
            }
        }

        collector.triggerAsyncUpdate();
        return;
    }

    sound.applyProperty (id, newValue);

    // Nobody to tell: a listener registered from now on hears of the changes made after it.
    if (map.numListeners.load (std::memory_order_relaxed) == 0)
        return;

    {
        const juce::ScopedLock sl (propertyLock);

        if (pendingSlot.generation == pendingGeneration && juce::isPositiveAndBelow (pendingSlot.index, pendingPropertyChanges.size())
            && pendingPropertyChanges.getReference (pendingSlot.index).sound.get() == &sound)
            pendingPropertyChanges.getReference (pendingSlot.index).set (id, newValue);
        else
        {
            PropertyChange c;
            c.sound = &sound;
            c.firstId = id;
            c.firstValue = newValue;
            pendingSlot = { pendingGeneration, pendingPropertyChanges.size() };
            pendingPropertyChanges.add (std::move (c));
        }
    }

    triggerPropertyDispatch();
}

void SampleMap::Notifier::Collector::handleAsyncUpdate()
{
    auto& n = notifier;
    auto* mc = n.map.getSampler()->getMainController();
    juce::WeakReference<SampleMap> weakMap (&n.map);

    n.map.getSampler()->killVoicesAndCall ([weakMap, mc] (SuspendableProcessor*)
    {
        auto* m = weakMap.get();
        if (m == nullptr)
            return SafeFunctionCall::Done;

        LockHelpers::SafeLock sl (mc, LockHelpers::SampleLock);
        juce::Array<SampleRangeChange> local;

        {
            const juce::ScopedLock rl (m->notifier.sampleRangeLock);
            local.swapWith (m->notifier.pendingSampleRangeChanges);
        }

        applySampleRangeChanges (local);
        return SafeFunctionCall::Done;
    });
}

void SampleMap::Notifier::applySampleRangeChanges (const juce::Array<SampleRangeChange>& changes)
{
    for (const auto& c : changes)
        for (int i = 0; i < c.sounds.size(); ++i)
            if (auto* s = c.sounds[i].get(); s != nullptr && ! s->isDeletePending())
                s->applySampleRangeProperty (c.id, (int) c.values[i]);
}

void SampleMap::Notifier::triggerDispatch()
{
    bool expected = false;
    if (! dispatchPending.compare_exchange_strong (expected, true))
        return;

    postDispatch (dispatchPending);
}

void SampleMap::Notifier::postDispatch (std::atomic<bool>& pendingFlag)
{
    auto* mc = map.getSampler()->getMainController();
    auto* flag = &pendingFlag;
    mc->getLockFreeDispatcher().callOnMessageThreadAfterSuspension (this, [flag] (Dispatchable* d)
    {
        auto* self = static_cast<Notifier*> (d);
        self->dispatchPendingMessages();
        flag->store (false);
        return Dispatchable::Status::Finished;
    });
}

void SampleMap::Notifier::triggerPropertyDispatch()
{
    bool expected = false;
    if (! propertyDispatchPending.compare_exchange_strong (expected, true))
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        propertyDispatch.triggerAsyncUpdate();
    else
        postDispatch (propertyDispatchPending);
}

void SampleMap::Notifier::PropertyDispatch::handleAsyncUpdate()
{
    // Through the dispatcher, which waits while the engine is suspended.
    notifier.postDispatch (notifier.propertyDispatchPending);
}

void SampleMap::Notifier::dispatchPendingMessages()
{
    bool mapChanged = false, amountChanged = false;

    {
        const juce::ScopedLock sl (propertyLock);
        mapChanged = mapWasChanged;
        amountChanged = sampleAmountWasChanged;
    }

    if (mapChanged)
    {
        bool cleared = false;

        {
            const juce::ScopedLock sl (propertyLock);
            cleared = mapWasCleared;
        }

        const auto ref = map.getReference();
        {
            const juce::ScopedLock sl (map.listenerLock);
            for (auto& l : map.listeners)
                if (auto* listener = l.get())
                {
                    listener->onSampleMapChanged (ref);

                    if (cleared)
                        listener->onSampleMapCleared();
                }
        }

        const juce::ScopedLock sl (propertyLock);
        mapWasChanged = false;
        mapWasCleared = false;
        sampleAmountWasChanged = false;
        return;
    }

    if (amountChanged)
    {
        {
            const juce::ScopedLock sl (map.listenerLock);
            for (auto& l : map.listeners)
                if (auto* listener = l.get())
                    listener->onSampleAmountChanged();
        }

        const juce::ScopedLock sl (propertyLock);
        sampleAmountWasChanged = false;
        return;
    }

    juce::Array<PropertyChange> changes;

    {
        const juce::ScopedLock sl (propertyLock);
        changes.swapWith (pendingPropertyChanges);
        ++pendingGeneration;
    }

    if (changes.isEmpty())
        return;

    // One hold of the listeners' lock for the whole batch: an edit of every sample of a large map
    // would otherwise take it once per sample.
    const juce::ScopedLock sl (map.listenerLock);

    for (const auto& c : changes)
    {
        if (c.sound == nullptr || c.sound->isDeletePending())
            continue;

        for (auto& l : map.listeners)
            if (auto* listener = l.get())
            {
                listener->onSamplePropertyChanged (c.sound.get(), c.firstId, c.firstValue);

                if (c.others != nullptr)
                    for (const auto& nv : *c.others)
                        listener->onSamplePropertyChanged (c.sound.get(), nv.name, nv.value);
            }
    }
}

void SampleMap::Notifier::sendMapCleared (juce::NotificationType n)
{
    {
        const juce::ScopedLock sl (propertyLock);
        mapWasCleared = true;
    }

    sendMapChanged (n);
}

void SampleMap::Notifier::sendMapChanged (juce::NotificationType n)
{
    {
        const juce::ScopedLock sl (propertyLock);
        mapWasChanged = true;
        sampleAmountWasChanged = false;
    }

    if (n == juce::sendNotificationAsync)
        triggerDispatch();
    else
        dispatchPendingMessages();
}

void SampleMap::Notifier::sendSampleAmountChanged()
{
    {
        const juce::ScopedLock sl (propertyLock);
        sampleAmountWasChanged = true;
    }
    triggerDispatch();
}

//==============================================================================
SampleMap::SampleMap (ModulatorSampler& owner) : sampler (owner)
{
    data.addListener (this);
}

SampleMap::~SampleMap()
{
    if (auto* pool = getSamplePool())
        pool->clearUnusedMonoliths();

    data.removeListener (this);

    if (auto* p = currentPool.get())
        p->removeListener (this);
}

ModulatorSamplerSoundPool* SampleMap::getSamplePoolOf (PoolFileHandler& handler)
{
    static std::mutex creationLock;
    const std::lock_guard<std::mutex> sl (creationLock);

    auto* collection = handler.getPoolCollection();
    if (collection == nullptr)
        return nullptr;

    if (collection->getSamplePool() == nullptr)
        collection->setSamplePool (std::make_unique<ModulatorSamplerSoundPool> (collection->getMainController(), &handler));

    return dynamic_cast<ModulatorSamplerSoundPool*> (collection->getSamplePool());
}

PoolFileHandler& SampleMap::getOwningFileHandler() const
{
    // A map from an expansion's pool finds its monoliths in that expansion's sample folder.
    if (auto* p = currentPool.get())
        if (auto* handler = p->getFileHandler())
            return *handler;

    return sampler.getMainController()->getMainFileHandler();
}

ModulatorSamplerSoundPool* SampleMap::findSamplePool() const
{
    return getSamplePoolOf (getOwningFileHandler());
}

ModulatorSamplerSoundPool* SampleMap::getSamplePool() const
{
    if (auto* p = rebuildPool.load())
        return p;

    return findSamplePool();
}

int SampleMap::getNumRRGroups() const
{
    return sampler.getNumRRGroups();
}

juce::String SampleMap::getMonolithReference() const
{
    if (data.hasProperty ("MonolithReference"))
        return data.getProperty ("MonolithReference").toString();
    return sampleMapId.toString();
}

SampleMap::MonolithFileNames SampleMap::getMonolithFileNames (const juce::ValueTree& map)
{
    const auto reference = map.hasProperty ("MonolithReference") ? map.getProperty ("MonolithReference").toString()
                                                                 : map.getProperty ("ID").toString();

    // The reference names a plain file in the sample folder: both separators become "_", and a
    // name that would leave the folder counts as a missing part.
    const auto baseName = reference.replaceCharacter ('/', '_').replaceCharacter ('\\', '_');

    MonolithFileNames result;
    result.leavesFolder = baseName.contains ("..") || isAbsoluteSamplePath (baseName) || baseName.containsChar (':');

    const int d = juce::jlimit (1, maxMonolithParts, map.getChild (0).getNumChildren());
    const int n = juce::jmax (readMonolithSplitAmount (map.getProperty ("MonolithSplitAmount", 0)), d);

    for (int k = 1; k <= n; ++k)
        result.names.add (baseName + ".pfv" + juce::String (k));

    return result;
}

void SampleMap::waitForSamples()
{
    // What a sampler finds overrules the sample folder's last check: an editor opened from now on
    // shows the missing samples, however long ago the check ran.
    if (auto* files = dynamic_cast<FrontendHandler*> (sampler.getMainController()->getSampleManager().getProjectFiles()))
        files->setSamplesFound (false);

    juce::WeakReference<SampleMap> weak (this);

    sampler.getMainController()->getSampleManager().addSamplerWaitingForSamples (&sampler, [weak] (SuspendableProcessor*)
    {
        if (auto* m = weak.get())
            m->reloadWaitingSamples();
        return SafeFunctionCall::Done;
    });
}

void SampleMap::reloadWaitingSamples()
{
    const auto reference = getReference();
    const auto embedded = data.createCopy();

    // A load that misses its samples again reports them and waits once more.
    auto result = juce::Result::ok();

    if (reference.getReferenceString().isNotEmpty())
        result = load (reference);
    else if (embedded.getNumChildren() > 0)
        result = loadFromValueTree (embedded);

    sampler.reportMapLoad (result);
}

void SampleMap::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
    numListeners.store (listeners.size());
}

void SampleMap::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
    numListeners.store (listeners.size());
}

//==============================================================================
void SampleMap::setNewValueTree (const juce::ValueTree& tree, bool listenNow)
{
    const ScopedRebuildPool rebuild (*this);
    data.removeListener (this);
    sampler.removeAllSounds();
    clearEntries();
    notifier.sendSampleAmountChanged();
    data = tree;

    if (listenNow)
        data.addListener (this);
}

PoolReference SampleMap::getReference() const
{
    const juce::ScopedLock sl (referenceLock);
    return currentReference;
}

void SampleMap::setMapData (SampleMapPool::Handle newData)
{
    const auto ref = newData.getReference();
    sampleMapData = std::move (newData);

    const juce::ScopedLock sl (referenceLock);
    currentReference = ref;
}

juce::StringArray SampleMap::getMicPositionTokens() const
{
    auto tokens = juce::StringArray::fromTokens (data.getProperty ("MicPositions").toString(), ";", "");
    tokens.removeEmptyStrings();
    return tokens;
}

juce::Result SampleMap::restoreFromValueTree (const juce::ValueTree& tree)
{
    const juce::ScopedWriteLock sl (sampler.getSoundLock());
    const ScopedRebuildPool rebuild (*this);

    // The map starts listening once the sounds are made: the sounds write into their trees as
    // they are made ("Duplicate", "NormalizedPeak"), which is no edit to hear (the load resets
    // the unsaved-changes mark), and every write would otherwise call the map's listener too.
    // So do the entries, all in one pass afterwards: their listener lists are then allocated
    // side by side, which keeps an edit of every sample fast.
    setNewValueTree (tree, false);

    struct ListenAtTheEnd
    {
        ~ListenAtTheEnd() { map.data.addListener (&map); }
        SampleMap& map;
    } listenAtTheEnd { *this };

    const auto id = data.getProperty ("ID").toString();
    sampleMapId = id.isEmpty() ? juce::Identifier() : juce::Identifier (id);

    loadMonolithFiles();

    sampler.changeRRGroupAmount ((int) data.getProperty ("RRGroupAmount", 1));

    if (! sampler.isUsingStaticMatrix())
    {
        const auto tokens = getMicPositionTokens();

        if (! tokens.isEmpty())
        {
            sampler.adoptNumMicPositions (tokens.size());
            for (int i = 0; i < sampler.getNumMicPositions(); ++i)
                sampler.setMicPositionName (i, tokens[i]);
        }
        else
            sampler.adoptNumMicPositions (juce::jmax (1, data.getChild (0).getNumChildren()));
    }

    notificationsHeld = true;
    largestRRGroupMade = 1;
    everySoundMadeHadItsGroup = true;
    const int numChildren = data.getNumChildren();

    auto result = juce::Result::ok();
    juce::ReferenceCountedArray<SampleEntry> made;

    // The entries made start listening as the restore ends, however it ends (a sound whose
    // preload cannot be read throws past it).
    struct EntriesListenAtTheEnd
    {
        ~EntriesListenAtTheEnd()
        {
            const juce::ScopedLock il (map.indexLock);
            for (auto* e : entries)
                if (! e->removed)
                    e->startListening();
        }

        SampleMap& map;
        const juce::ReferenceCountedArray<SampleEntry>& entries;
    };

    const EntriesListenAtTheEnd entriesListen { *this, made };

    // A sound that cannot be made (a monolith map without its monolith) ends the restore here;
    // what follows still runs, so that the map's messages go out.
    try
    {
        // Every entry is made before any sound: an edit of every sample then walks entries that
        // lie side by side in memory rather than each between its sound's buffers. Without its
        // monolith the first sound ends the restore, so only its entry is made.
        const bool monolithMissing = getSaveMode() == 2 && currentMonolith == nullptr;
        const int numEntries = monolithMissing ? juce::jmin (1, numChildren) : numChildren;
        made.ensureStorageAllocated (numEntries);

        for (int i = 0; i < numEntries; ++i)
            made.add (addEntry (data.getChild (i), i, false));

        for (auto* e : made)
            addSoundFromTree (e);
    }
    catch (const juce::String& error)
    {
        result = juce::Result::fail (error);
    }

    sampler.adoptRRGroupAmount (largestRRGroupMade, everySoundMadeHadItsGroup);

    if (getSaveMode() != 2 || currentMonolith != nullptr)
        sampler.getMainController()->getSampleManager().removeSamplerWaitingForSamples (&sampler);

    notificationsHeld = false;
    if (pendingSamplesAdded)
    {
        pendingSamplesAdded = false;
        sendSamplesAddedMessage();
    }

    return result;
}

int SampleMap::getSaveMode() const
{
    // Asked once per sound while a map loads: the name is made once, not pooled from its text each time.
    static const juce::Identifier saveMode ("SaveMode");
    return (int) data.getProperty (saveMode, 0);
}

void SampleMap::loadMonolithFiles()
{
    if (getSaveMode() != 2)
        return;

    auto* pool = getSamplePool();
    const auto ref = getMonolithReference();

    if (auto existing = pool->getMonolith (ref))
    {
        currentMonolith = existing;
        return;
    }

    auto* mc = sampler.getMainController();
    const auto a = getOwningFileHandler().getSubDirectory (PoolFileHandler::Samples);
    const auto b = mc->getMainFileHandler().getSubDirectory (PoolFileHandler::Samples);

    if (! b.isDirectory())
    {
        mc->sendOverlayMessage (11, "The sample directory does not exist");
        waitForSamples();
        sampler.removeAllSounds();
        return;
    }

    const auto monolith = getMonolithFileNames (data);
    const int d = juce::jmax (1, data.getChild (0).getNumChildren());
    juce::Array<juce::File> files;

    for (const auto& name : monolith.names)
    {
        auto file = monolith.leavesFolder ? juce::File() : a.getChildFile (name);

        if (! monolith.leavesFolder && ! file.existsAsFile() && a != b)
            file = b.getChildFile (name);

        if (monolith.leavesFolder || ! file.existsAsFile())
        {
            mc->sendOverlayMessage (11, "The sample " + samplePaths::fileNamePart (monolith.leavesFolder ? name : file.getFullPathName()) + " wasn't found");
            waitForSamples();
            sampler.removeAllSounds();
            return;
        }

        files.add (file);
    }

    if (d == 1)
        sampler.adoptNumMicPositions (1);
    else
    {
        const auto tokens = getMicPositionTokens();

        if (tokens.size() != d)
            sampler.adoptNumMicPositions (1);
        else
        {
            sampler.adoptNumMicPositions (d);
            for (int i = 0; i < d; ++i)
                sampler.setMicPositionName (i, tokens[i]);
        }
    }

    currentMonolith = pool->loadMonolithData (data, files);

    // Files that are there but hold no samples this map can play (cut, foreign, not regular)
    // leave the sampler as silent as missing ones: it waits the same way (the pool has told the
    // overlay why).
    if (currentMonolith == nullptr)
    {
        waitForSamples();
        sampler.removeAllSounds();
    }
}

SampleMapPool& SampleMap::getPoolFor (const PoolReference& reference) const
{
    auto* mc = sampler.getMainController();

    if (auto* e = mc->getExpansionHandler().getExpansionForWildcardReference (reference.getReferenceString()))
        if (auto* collection = e->getPoolCollection())
            return collection->getSampleMapPool();

    return mc->getMainFileHandler().getPoolCollection()->getSampleMapPool();
}

juce::Result SampleMap::load (const PoolReference& reference)
{
    const juce::ScopedWriteLock sl (sampler.getSoundLock());

    clear (juce::dontSendNotification);

    auto& pool = getPoolFor (reference);
    currentPool = &pool;
    setMapData (pool.loadFromReference (reference, 0));
    pool.addListener (this);

    auto result = juce::Result::ok();
    const auto name = reference.getReferenceString();
    auto* tree = sampleMapData.getData();

    if (tree == nullptr)
    {
        result = juce::Result::fail ("The sample map " + name + " wasn't found");
    }
    else if (! tree->hasType ("samplemap"))
    {
        // The pool's reader refuses a file that is not a sample map's tree (not XML, nested or
        // sized beyond its bounds) and keeps an empty tree for it.
        juce::Result why = juce::Result::fail ("it is not a sample map");

        if (const auto file = reference.getFile(); ! tree->isValid() && file.existsAsFile())
        {
            BoundedTreeReader::readXml (OutsideText::fromFile (file), why);
            if (why.wasOk())
                why = juce::Result::fail ("it is not a sample map");
        }

        result = juce::Result::fail ("The sample map " + name + " was refused: " + why.getErrorMessage());
    }
    else
    {
        result = restoreFromValueTree (tree->createCopy());
        unsavedChanges = false;
    }

    // A missing monolith has told the overlay which file is missing; a map that never loaded
    // says so here.
    if (result.failed() && (tree == nullptr || ! tree->hasType ("samplemap")))
        sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorState, result.getErrorMessage());

    notifier.sendMapChanged (juce::sendNotificationAsync);
    return result;
}

juce::Result SampleMap::loadFromValueTree (const juce::ValueTree& tree)
{
    clear (juce::dontSendNotification);
    auto result = restoreFromValueTree (tree);
    currentPool = nullptr;
    setMapData ({});
    unsavedChanges = false;
    notifier.sendMapChanged (juce::sendNotificationAsync);
    return result;
}

void SampleMap::clear (juce::NotificationType n)
{
    const juce::ScopedWriteLock sl (sampler.getSoundLock());
    notificationsHeld = true;

    setMapData ({});
    setNewValueTree (juce::ValueTree ("samplemap"));
    data.setProperty ("SaveMode", 0, nullptr);
    sampleMapId = {};
    unsavedChanges = false;

    if (auto* p = currentPool.get())
        p->removeListener (this);

    currentPool = nullptr;
    currentMonolith = nullptr;

    if (n != juce::dontSendNotification)
        notifier.sendMapCleared (n);

    notificationsHeld = false;
    if (pendingSamplesAdded)
    {
        pendingSamplesAdded = false;
        sendSamplesAddedMessage();
    }
}

void SampleMap::sendMapChangedMessage (juce::NotificationType n)
{
    notifier.sendMapChanged (n);
}

void SampleMap::sendSamplesAddedMessage()
{
    if (notificationsHeld)
    {
        pendingSamplesAdded = true;
        return;
    }

    notifier.sendSampleAmountChanged();
}

void SampleMap::sendSamplesRemovedMessage()
{
    if (notificationsHeld)
    {
        pendingSamplesAdded = true;
        return;
    }

    notifier.sendSampleAmountChanged();
}

//==============================================================================
SampleMap::SampleEntry::SampleEntry (SampleMap& owner, const juce::ValueTree& sample, bool listenNow) : map (owner), tree (sample)
{
    if (listenNow)
        startListening();
}

SampleMap::SampleEntry::~SampleEntry()
{
    stopListening();
}

void SampleMap::SampleEntry::stopListening()
{
    if (listening.exchange (false))
        tree.removeListener (this);
}

void SampleMap::SampleEntry::startListening()
{
    if (! listening.exchange (true))
        tree.addListener (this);
}

void SampleMap::SampleEntry::valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id)
{
    // Changes inside the sample's own children (its microphone files) are not the sound's.
    if (t != tree)
        return;

    // The entry keeps its sound for as long as it listens, so a plain pointer is enough here: a
    // counted one would write to every edited sound's count, once more per sample of a large map.
    if (auto* s = soundForEdits.load (std::memory_order_acquire))
        map.notifier.addPropertyChange (*s, pendingSlot, id, t.getProperty (id));
}

SampleMap::SampleEntry::Ptr SampleMap::addEntry (const juce::ValueTree& sample, int index, bool listenNow)
{
    SampleEntry::Ptr e = new SampleEntry (*this, sample, listenNow);
    e->indexWhenAdded = index;
    const juce::ScopedLock sl (indexLock);
    entries.insert (index, e.get());
    return e;
}

void SampleMap::clearEntries()
{
    juce::ReferenceCountedArray<SampleEntry> old;

    {
        const juce::ScopedLock sl (indexLock);
        for (auto* e : entries)
        {
            e->removed = true;
            e->stopListening();
        }

        old.swapWith (entries);
    }
}

juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> SampleMap::getSoundForTree (const juce::ValueTree& sample) const
{
    const int index = data.indexOf (sample);
    const juce::ScopedLock sl (indexLock);

    if (auto e = entries[index]; e != nullptr && e->tree == sample)
        return e->sound;

    return {};
}

int SampleMap::getNumIndexedSamples() const
{
    const juce::ScopedLock sl (indexLock);
    return entries.size();
}

void SampleMap::addSoundFromTree (const SampleEntry::Ptr& entry)
{
    {
        const juce::ScopedLock sl (indexLock);
        if (entry->removed)
            return;
    }

    if (getSaveMode() == 2 && currentMonolith == nullptr)
        throw juce::String ("Can't find monolith");

    ModulatorSamplerSound::Ptr sound = new ModulatorSamplerSound (this, entry->tree, currentMonolith.get(), entry->indexWhenAdded);

    // A file sound opens its file for its loop settings before its file reference is checked, and
    // a file refused as it opens counts as missing until that check: it is released as it is made,
    // and its preload read once more below. A monolith sample's state does not hang on that order,
    // so its preload is read once, after its size and purge state are set.
    const bool readPreloadOnce = currentMonolith != nullptr;

    if (! readPreloadOnce)
        sound->releasePreloads();

    sampler.addSamplerSound (sound.get());

    {
        const juce::ScopedLock sl (indexLock);
        entry->sound = sound;
    }

    entry->soundForEdits.store (sound.get(), std::memory_order_release);

    const int preload = sampler.getEffectivePreloadSize();
    sound->checkFileReference();
    const bool whole = sound->getMaxPitchRatio() > 8.0;

    // A purged sampler or a disabled microphone position keeps its samples out of memory.
    sound->setPurged (sampler.isPurged());

    for (int i = 0; i < sound->getNumMultiMicSamples(); ++i)
    {
        if (sound->isMultiMicSound() && ! sampler.getChannelData (i).enabled.load())
            sound->setChannelPurged (i, true);

        sound->getReferenceToSound (i)->setPreloadSize (whole ? -1 : preload, true);
    }

    if (readPreloadOnce)
        sound->releasePreloads();

    sound->setReversed (sampler.isReversed());

    // Gathered while the sample's tree is at hand rather than by a scan of all sounds afterwards.
    if (const auto* group = entry->tree.getPropertyPointer (SamplePropertyIds::RRGroup))
        largestRRGroupMade = juce::jmax (largestRRGroupMade, juce::jlimit (0, 127, (int) *group));
    else
        everySoundMadeHadItsGroup = false;
    sendSamplesAddedMessage();
}

void SampleMap::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    unsavedChanges = true;

    if (parent.hasType ("sample"))
        return;

    if (parent != data)
        return;

    auto entry = addEntry (child, parent.indexOf (child));

    if (updateDirectly || notificationsHeld)
    {
        // A restore runs on the caller's thread with the list under its writer lock.
        addSoundFromTree (entry);
        return;
    }

    juce::WeakReference<SampleMap> weak (this);

    sampler.killVoicesAndCall ([weak, entry] (SuspendableProcessor*)
    {
        if (auto* m = weak.get())
            m->addSoundFromTree (entry);
        return SafeFunctionCall::Done;
    });
}

void SampleMap::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    unsavedChanges = true;

    if (parent != data)
        return;

    SampleEntry::Ptr entry;

    {
        // The index follows the children's order, so the removed child's entry sits at its index.
        const juce::ScopedLock sl (indexLock);
        int i = entries[index] != nullptr && entries[index]->tree == child ? index : -1;

        for (int k = 0; i < 0 && k < entries.size(); ++k)
            if (entries[k]->tree == child)
                i = k;

        if (i >= 0)
        {
            entry = entries[i];
            entry->removed = true;
            entry->stopListening();
            entries.remove (i);
        }
    }

    juce::WeakReference<SampleMap> weak (this);

    auto f = [weak, entry] (SuspendableProcessor*)
    {
        if (auto* m = weak.get())
        {
            ModulatorSamplerSound::Ptr s;

            if (entry != nullptr)
            {
                const juce::ScopedLock sl (m->indexLock);
                s = entry->sound;
            }

            if (s != nullptr)
                m->sampler.removeSamplerSound (s.get());

            if (! m->sampler.isDeletingSounds())
                m->sendSamplesRemovedMessage();
        }
        return SafeFunctionCall::Done;
    };

    if (updateDirectly)
        f (nullptr);
    else
        sampler.killVoicesAndCall (f);
}

void SampleMap::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // The children's entries hear their own property changes (addEntry).
    unsavedChanges = true;
}

void SampleMap::entryReloaded (PoolReference reference)
{
    if (reference.getHashCode() != getReference().getHashCode())
        return;

    juce::WeakReference<SampleMap> weak (this);
    sampler.killVoicesAndCall ([weak, reference] (SuspendableProcessor*)
    {
        if (auto* m = weak.get())
        {
            m->clear (juce::dontSendNotification);
            m->load (reference);
        }
        return SafeFunctionCall::Done;
    });
}
} // namespace ovra
