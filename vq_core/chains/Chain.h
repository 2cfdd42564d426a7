#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

class FactoryType;
class Processor;

/** A processor that holds an ordered list of child processors of one kind: the modulator chains,
    the effect chain, the MIDI-processor chain and the sound-generator containers. A concrete chain
    derives from Chain and from Processor; it owns its handler (which owns the children) and its
    factory type (which says which types may be added and creates them).

    Chains are changed on the message thread or a loading thread; the audio thread walks the
    children without a lock and is kept out by the audio lock while a handler inserts or removes. */
class Chain
{
public:
    class Handler;

    /** The sound generator or effect this chain belongs to; nullptr for the containers. */
    virtual const Processor* getOwnerProcessor() const = 0;
    virtual Processor* getOwnerProcessor() = 0;

    virtual const Handler* getHandler() const = 0;
    virtual Handler* getHandler() = 0;

    virtual ~Chain() = default;

    /** Takes ownership; a different previous factory type is deleted. */
    virtual void setFactoryType (FactoryType* newFactoryType) = 0;
    virtual FactoryType* getFactoryType() const = 0;
};

/** Owns the children of a chain and adds, removes, finds and clears them, telling its listeners
    about every change. Every concrete handler keeps the contract of add and remove described at
    each operation. */
class Chain::Handler
{
public:
    class Listener;

    /** What processorChanged reports. */
    enum EventType
    {
        ProcessorAdded = 0,   ///< the added processor
        ProcessorDeleted,     ///< a processor is about to be removed
        ProcessorBypassed,    ///< the bypass state of a child changed (modulator chains only)
        Cleared               ///< the list is about to be cleared; processor is nullptr
    };

    Handler() = default;
    virtual ~Handler() = default;

    /** Inserts before sibling (appends for nullptr or a sibling not in the list); ownership passes
        to the chain. Contract: prepare the processor with the chain's rate and block size, make the
        chain its parent (whole subtree), take the iterator lock then the audio lock when the chain
        is on air, give the subtree the chain's on-air flag, insert, release, do the handler's own
        work, then notify ProcessorAdded. */
    virtual void add (Processor* newProcessor, Processor* siblingToInsertBefore) = 0;

    /** Contract: notify ProcessorDeleted first, then under the locks take the subtree off air and
        out of the list, then delete it when asked to. */
    virtual void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) = 0;

    /** nullptr for an index outside the list. */
    virtual const Processor* getProcessor (int processorIndex) const = 0;
    virtual Processor* getProcessor (int processorIndex) = 0;

    /** Moves a child by delta positions; nothing here. */
    virtual void moveProcessor (Processor* processorInChain, int delta);

    /** The children held by the handler (the chain's internal chains are not counted). */
    virtual int getNumProcessors() const = 0;

    /** Notifies Cleared, then removes and deletes every child. */
    virtual void clear() = 0;

    /** Takes the processor given (when not nullptr) off air under the iterator and audio locks,
        then removes every child without deleting it and hands it to the deferred deletion, which
        deletes it on the message thread. */
    void clearAsync (Processor* parentToTakeOffAir);

    /** Calls every live listener of the first list, in order, holding the list's lock for the
        whole walk. */
    void notifyListeners (EventType eventType, Processor* p);

    /** The same for the second list; the modulator chain handler calls it right after
        notifyListeners. */
    void notifyPostEventListeners (EventType eventType, Processor* p);

    /** At most once; removeListener removes every entry for l. Listeners must not change the list
        of the handler that is notifying them. */
    void addListener (Listener* l);
    void removeListener (Listener* l);

    void addPostEventListener (Listener* l);
    void removePostEventListener (Listener* l);

private:
    struct ListenerList
    {
        void add (Listener* l);
        void remove (Listener* l);
        void notify (EventType eventType, Processor* p);

        juce::CriticalSection lock;
        juce::Array<juce::WeakReference<Listener>> listeners;
    };

    ListenerList listeners, postEventListeners;

    JUCE_DECLARE_NON_COPYABLE (Handler)
};

/** Told about every change of a handler's list, on the thread that changes it. */
class Chain::Handler::Listener
{
public:
    virtual ~Listener() { masterReference.clear(); }

    virtual void processorChanged (EventType eventType, Processor* p) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
};

} // namespace ovra
