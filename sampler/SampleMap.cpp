#include "sampler/SampleMap.h"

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
#include "vq_core/threading/LockHelpers.h"

#include <mutex>

namespace ovra
{
namespace sampleMapHelpers
{
ModulatorSamplerSound::Ptr findSoundForTree (ModulatorSampler& sampler, const juce::ValueTree& tree)
{
    return sampler.getSoundForTree (tree);
}
} // namespace sampleMapHelpers

using namespace sampleMapHelpers;

//==============================================================================
SampleMap::Notifier::Notifier (SampleMap& parent) : map (parent) {}

SampleMap::Notifier::~Notifier()
{
    collector.cancelPendingUpdate();
}

void SampleMap::Notifier::addPropertyChange (const juce::ValueTree& sample, const juce::Identifier& id, const juce::var& newValue)
{
    auto sound = findSoundForTree (*map.getSampler(), sample);
    if (sound == nullptr)
        return;

    if (SamplePropertyIds::isAsyncProperty (id))
    {
        {
            const juce::ScopedLock sl (sampleRangeLock);
            bool found = false;

            for (auto& c : pendingSampleRangeChanges)
            {
                if (c.id != id)
                    continue;

                found = true;
                const int index = c.sounds.indexOf (sound.get());
                if (index >= 0)
                    c.values.set (index, newValue);
                else
                {
                    c.sounds.add (sound.get());
                    c.values.add (newValue);
                }
            }

            if (! found)
            {
                SampleRangeChange c;
                c.id = id;
                c.sounds.add (sound.get());
                c.values.add (newValue);
                pendingSampleRangeChanges.add (std::move (c));
            }
        }

        collector.triggerAsyncUpdate();
        return;
    }

    sound->applyProperty (id, newValue);

    {
        const juce::ScopedLock sl (propertyLock);
        bool found = false;

        for (auto& c : pendingPropertyChanges)
        {
            if (c.sample == sample)
            {
                c.values.set (id, newValue);
                found = true;
                break;
            }
        }

        if (! found)
        {
            PropertyChange c;
            c.sample = sample;
            c.values.set (id, newValue);
            pendingPropertyChanges.add (std::move (c));
        }
    }

    triggerDispatch();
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

    auto* mc = map.getSampler()->getMainController();
    mc->getLockFreeDispatcher().callOnMessageThreadAfterSuspension (this, [] (Dispatchable* d)
    {
        auto* self = static_cast<Notifier*> (d);
        self->dispatchPendingMessages();
        self->dispatchPending.store (false);
        return Dispatchable::Status::Finished;
    });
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
        const auto ref = map.getReference();
        {
            const juce::ScopedLock sl (map.listenerLock);
            for (auto& l : map.listeners)
                if (auto* listener = l.get())
                    listener->onSampleMapChanged (ref);
        }

        const juce::ScopedLock sl (propertyLock);
        mapWasChanged = false;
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

    for (;;)
    {
        PropertyChange c;

        {
            const juce::ScopedLock sl (propertyLock);
            if (pendingPropertyChanges.isEmpty())
                break;
            c = pendingPropertyChanges.removeAndReturn (0);
        }

        if (auto sound = findSoundForTree (*map.getSampler(), c.sample))
        {
            const juce::ScopedLock sl (map.listenerLock);
            for (auto& l : map.listeners)
                if (auto* listener = l.get())
                    for (const auto& nv : c.values)
                        listener->onSamplePropertyChanged (sound.get(), nv.name, nv.value);
        }
    }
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
    mode.referTo (data, "SaveMode", nullptr, 0);
    changeWatcher = std::make_unique<ChangeWatcher> (data);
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
    return sampler.getMainController()->getMainFileHandler();
}

ModulatorSamplerSoundPool* SampleMap::getSamplePool() const
{
    return getSamplePoolOf (getOwningFileHandler());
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
    try
    {
        if (reference.getReferenceString().isNotEmpty())
            load (reference);
        else if (embedded.getNumChildren() > 0)
            loadFromValueTree (embedded);
    }
    catch (const juce::String&)
    {
    }
}

void SampleMap::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void SampleMap::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

//==============================================================================
void SampleMap::setNewValueTree (const juce::ValueTree& tree)
{
    data.removeListener (this);
    sampler.removeAllSounds();
    notifier.sendSampleAmountChanged();
    data = tree;
    data.addListener (this);
    mode.referTo (data, "SaveMode", nullptr, 0);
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

void SampleMap::restoreFromValueTree (const juce::ValueTree& tree)
{
    const juce::ScopedWriteLock sl (sampler.getSoundLock());

    setNewValueTree (tree);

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
    const int numChildren = data.getNumChildren();

    for (int i = 0; i < numChildren; ++i)
    {
        auto child = data.getChild (i);
        valueTreeChildAdded (data, child);
    }

    sampler.adoptRRGroupAmountFromSounds();

    if (mode.get() != 2 || currentMonolith != nullptr)
        sampler.getMainController()->getSampleManager().removeSamplerWaitingForSamples (&sampler);

    notificationsHeld = false;
    if (pendingSamplesAdded)
    {
        pendingSamplesAdded = false;
        sendSamplesAddedMessage();
    }
}

void SampleMap::loadMonolithFiles()
{
    if (mode.get() != 2)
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
}

void SampleMap::load (const PoolReference& reference)
{
    const juce::ScopedWriteLock sl (sampler.getSoundLock());

    clear (juce::dontSendNotification);

    auto& pool = sampler.getMainController()->getMainFileHandler().getPoolCollection()->getSampleMapPool();
    currentPool = &pool;
    setMapData (pool.loadFromReference (reference, 0));
    pool.addListener (this);

    if (auto* tree = sampleMapData.getData())
    {
        restoreFromValueTree (tree->createCopy());
        changeWatcher = std::make_unique<ChangeWatcher> (data);
    }

    notifier.sendMapChanged (juce::sendNotificationAsync);
}

void SampleMap::loadFromValueTree (const juce::ValueTree& tree)
{
    clear (juce::dontSendNotification);
    restoreFromValueTree (tree);
    currentPool = nullptr;
    setMapData ({});
    changeWatcher = std::make_unique<ChangeWatcher> (data);
    notifier.sendMapChanged (juce::sendNotificationAsync);
}

void SampleMap::clear (juce::NotificationType n)
{
    const juce::ScopedWriteLock sl (sampler.getSoundLock());
    notificationsHeld = true;

    setMapData ({});
    setNewValueTree (juce::ValueTree ("samplemap"));
    mode = 0;
    sampleMapId = {};
    changeWatcher = std::make_unique<ChangeWatcher> (data);

    if (auto* p = currentPool.get())
        p->removeListener (this);

    currentPool = nullptr;
    currentMonolith = nullptr;

    if (n != juce::dontSendNotification)
        sendMapChangedMessage (n);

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
void SampleMap::addSoundFromTree (const juce::ValueTree& sampleTree)
{
    if (mode.get() == 2 && currentMonolith == nullptr)
        throw juce::String ("Can't find monolith");

    ModulatorSamplerSound::Ptr sound = new ModulatorSamplerSound (this, sampleTree, currentMonolith.get());
    sampler.addSamplerSound (sound.get());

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

    sound->setReversed (sampler.isReversed());
    sendSamplesAddedMessage();
}

void SampleMap::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent.hasType ("sample"))
        return;

    if (updateDirectly || notificationsHeld)
    {
        // A restore runs on the caller's thread with the list under its writer lock.
        addSoundFromTree (child);
        return;
    }

    juce::WeakReference<SampleMap> weak (this);
    juce::ValueTree c (child);

    sampler.killVoicesAndCall ([weak, c] (SuspendableProcessor*)
    {
        if (auto* m = weak.get())
            m->addSoundFromTree (c);
        return SafeFunctionCall::Done;
    });
}

void SampleMap::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != data)
        return;

    juce::WeakReference<SampleMap> weak (this);
    juce::ValueTree c (child);

    auto f = [weak, c] (SuspendableProcessor*)
    {
        if (auto* m = weak.get())
        {
            if (auto s = findSoundForTree (m->sampler, c))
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

void SampleMap::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree == data || ! data.isValid() || tree.getParent() != data)
        return;

    notifier.addPropertyChange (tree, id, tree.getProperty (id));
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
