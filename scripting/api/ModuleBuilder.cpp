#include "scripting/api/ModuleBuilder.h"

#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/SuspendHelpers.h"
#include "vq_core/tree/ProcessorTreeOperations.h"
#include "vq_modules/modulators/global/GlobalModulators.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"

#include <memory>

namespace ovra
{
namespace ScriptingApi
{
namespace
{
using KillState = MainController::KillStateHandler;

/** A module made by addModule whose insertion has not run yet. It owns the module until the
    insertion hands it to the chain; a pending insertion that is dropped or cancelled deletes it,
    so nothing leaks and nothing is deleted twice. */
struct PendingModule
{
    PendingModule (Processor* p, const Chain* c, const juce::String& i) : module (p), weakModule (p), chain (c), id (i) {}
    ~PendingModule();

    std::unique_ptr<Processor> module;
    juce::WeakReference<Processor> weakModule;
    const Chain* chain;
    juce::String id;
    std::atomic<bool> cancelled { false };
    std::atomic<bool> dropped { false };
};

/** Rides along with the queued insertion only: when the last copy of the insertion goes without
    having run it, the pending module is marked dropped. */
struct InsertionToken
{
    explicit InsertionToken (std::shared_ptr<PendingModule> p) : pending (std::move (p)) {}
    ~InsertionToken()
    {
        if (! ran.load())
            pending->dropped.store (true);
    }

    std::shared_ptr<PendingModule> pending;
    std::atomic<bool> ran { false };
};

/** Every pending module of the process, looked up by chain and id. Message, scripting and
    sample-loading threads; never the audio thread. */
struct PendingList
{
    static PendingList& get()
    {
        static PendingList list;
        return list;
    }

    void add (PendingModule* p)
    {
        const juce::ScopedLock sl (lock);
        entries.add (p);
    }

    void remove (PendingModule* p)
    {
        const juce::ScopedLock sl (lock);
        entries.removeFirstMatchingValue (p);
    }

    Processor* find (const Chain* chain, const juce::String& id)
    {
        const juce::ScopedLock sl (lock);

        for (auto* e : entries)
            if (e->chain == chain && e->id == id && ! e->cancelled.load())
                if (auto* m = e->weakModule.get())
                    return m;

        return nullptr;
    }

    bool cancel (const Processor* module)
    {
        const juce::ScopedLock sl (lock);

        for (auto* e : entries)
        {
            if (e->weakModule.get() == module)
            {
                e->cancelled.store (true);
                return true;
            }
        }

        return false;
    }

    juce::CriticalSection lock;
    juce::Array<PendingModule*> entries;
};

PendingModule::~PendingModule()
{
    PendingList::get().remove (this);
}

MainController* controllerOfModule (Processor* p)
{
    return p != nullptr ? p->getMainController() : nullptr;
}

bool calledOnAudioThread (MainController* mc)
{
    return mc != nullptr && mc->getKillStateHandler().getCurrentThread() == KillState::AudioThread;
}
} // namespace

ScopedTreeReadLock::ScopedTreeReadLock (MainController* mc)
{
    if (mc != nullptr && ! LockHelpers::isLockedBySameThread (mc, LockHelpers::AudioLock))
        lock = std::make_unique<ProcessorNotifications::ScopedIteratorLock> (mc);
}

ScopedTreeReadLock::~ScopedTreeReadLock() = default;

ModuleBuilder::ModuleBuilder (Processor* hostingProcessor)
    : processor (hostingProcessor), scriptProcessor (dynamic_cast<JavascriptProcessor*> (hostingProcessor))
{
}

Processor* ModuleBuilder::findPendingModule (const Chain* chain, const juce::String& id)
{
    return PendingList::get().find (chain, id);
}

Processor* ModuleBuilder::addModule (Chain* chain, const juce::String& typeId, const juce::String& id, int index)
{
    if (chain == nullptr)
        throw juce::String ("Module with type " + typeId + " could not be generated.");

    auto* chainProcessor = dynamic_cast<Processor*> (chain);
    auto* mc = controllerOfModule (chainProcessor);

    {
        const ScopedTreeReadLock sl (mc);
        auto* handler = chain->getHandler();

        for (int i = 0; i < handler->getNumProcessors(); ++i)
            if (auto* existing = handler->getProcessor (i); existing != nullptr && existing->getId() == id)
                return existing;
    }

    if (auto* pending = findPendingModule (chain, id))
        return pending;

    // The audio thread can neither create nor queue: the tree changes only behind stopped voices.
    if (calledOnAudioThread (mc))
        throw juce::String ("Modules can't be added from the audio thread!");

    SuspendHelpers::ScopedTicket ticket (mc != nullptr && mc->getKillStateHandler().isActive() ? mc : nullptr);

    if (mc != nullptr)
        if (auto* sp = dynamic_cast<SuspendableProcessor*> (scriptProcessor.get()))
            mc->getJavascriptThreadPool().waitForAudioSuspension (sp);

    Processor* created = nullptr;

    if (auto* factory = chain->getFactoryType(); factory != nullptr && factory->allowType (typeId))
        created = factory->createProcessor (factory->getProcessorTypeIndex (typeId), id);

    if (created == nullptr)
        throw juce::String ("Module with type " + typeId + " could not be generated.");

    auto pending = std::make_shared<PendingModule> (created, chain, id);
    PendingList::get().add (pending.get());

    juce::WeakReference<Processor> weakChain (chainProcessor);

    auto token = std::make_shared<InsertionToken> (pending);

    auto insert = [token, weakChain, chain, index, mc] (SuspendableProcessor*)
    {
        auto& pending = token->pending;
        token->ran.store (true);

        if (pending->cancelled.load() || weakChain.get() == nullptr || pending->module == nullptr)
        {
            PendingList::get().remove (pending.get());
            return SafeFunctionCall::Cancelled;
        }

        // The sibling is found and the module inserted in one hold of the iterator lock, so a
        // removal on another thread cannot come between them.
        const ScopedTreeReadLock sl (mc);
        auto* h = chain->getHandler();
        auto* sibling = juce::isPositiveAndBelow (index, h->getNumProcessors()) ? h->getProcessor (index) : nullptr;

        // The chain owns it from here; the entry goes first so that a lookup finds it in one
        // place only.
        PendingList::get().remove (pending.get());
        h->add (pending->module.release(), sibling);
        return SafeFunctionCall::Done;
    };

    if (mc != nullptr)
        ModuleChangeAnnouncer (mc).addProcessorDeferred (created, std::move (insert));
    else
        insert (created);

    // An insertion that was refused here (the audio did not suspend in time) is gone with its
    // token; the module goes with this call's reference to it, before anyone can use it.
    if (pending->dropped.load())
        throw juce::String ("Module " + id + " could not be inserted.");

    return created;
}

Modulator* ModuleBuilder::connectToGlobalModulator (Chain* chain, Modulator* source, const juce::String& id, bool isStatic)
{
    if (source == nullptr)
        throw juce::String ("Global Modulator does not exist");

    auto* container = dynamic_cast<GlobalModulatorContainer*> (ProcessorTreeOperations::findParentProcessor (source, true));

    if (container == nullptr)
        throw juce::String ("The modulator you passed in is not a global modulator. You must specify a modulator in a Global Modulator Container");

    juce::String type;

    if (dynamic_cast<VoiceStartModulator*> (source) != nullptr)
        type = "GlobalVoiceStartModulator";
    else if (dynamic_cast<TimeVariantModulator*> (source) != nullptr)
        type = isStatic ? "GlobalStaticTimeVariantModulator" : "GlobalTimeVariantModulator";
    else
        throw juce::String ("Not a global modulator");

    auto* reader = dynamic_cast<GlobalModulator*> (addModule (chain, type, id, -1));

    if (reader == nullptr)
        throw juce::String ("Global modulator can't be created");

    reader->connectToGlobalModulator (container->getId() + ":" + source->getId());

    if (! reader->isConnected())
        throw juce::String ("Can't connect to global modulator");

    return dynamic_cast<Modulator*> (reader);
}

bool ModuleBuilder::removeModule (Processor* module)
{
    if (module == nullptr)
        return true;

    auto* mc = controllerOfModule (module);

    if (calledOnAudioThread (mc))
        throw juce::String ("Effects can't be removed from the audio thread!");

    // A module still waiting for its insertion is never inserted; its pending entry deletes it.
    if (PendingList::get().cancel (module))
        return true;

    ModuleChangeAnnouncer (mc).removeProcessorDeferred (module, [] (SuspendableProcessor* sp)
    {
        if (auto* p = dynamic_cast<Processor*> (sp))
            if (auto* parentChain = dynamic_cast<Chain*> (p->getParentProcessor (false)))
                parentChain->getHandler()->remove (p, false);

        return SafeFunctionCall::Done;
    });

    return true;
}

} // namespace ScriptingApi
} // namespace ovra
