/*
 * Builds processor trees that tests can take apart and inspect without real synth modules. The
 * controller owns a root; a container holds fixed internal chains plus the children its handler
 * was given, and its factory makes new nodes by type index. A child is prepared and linked to its
 * parent first, then inserted under the tree locks, and announced last; removal runs the other way
 * round and announces first. The handler owns what is added to it until remove() is told not to
 * delete, which hands the processor back to the caller.
 */
#pragma once

#include "tests/support/MessageLoop.h"

// Small processors, chains and a factory for the processor-tree tests and benchmarks. The type ids
// are test-only ("TestLeaf", "TestContainer"), never real ones.

#include "vq_core/chains/Chain.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ovra::test
{

// With a small test container as root, getMainSynthChain() returns null while getTreeRoot() still
// returns the container. Tests may also leave root empty and keep their processors on the stack.
class TestMainController : public MainController
{
public:
    ~TestMainController() override
    {
        // As the plug-in does: no loading-thread job may still look at a processor while the
        // tree goes (one did, through the pending list's weak references).
        stopWorkerThreads();
        // Raised before the tree goes, so code that asks for the flag while the processors are
        // being destroyed already sees it set.
        setDeletionPending();
        // reset() clears the pointer before it deletes the old tree, so getTreeRoot() returns null
        // while the processors' destructors run.
        root.reset();
    }

    // Most tree tests use a small test container as the root; only a real container counts as
    // the main controller's root chain.
    ModulatorSynthChain* getMainSynthChain() override { return dynamic_cast<ModulatorSynthChain*> (root.get()); }
    const ModulatorSynthChain* getMainSynthChain() const override
    {
        return dynamic_cast<const ModulatorSynthChain*> (root.get());
    }

    Processor* getTreeRoot() override { return root.get(); }

    std::unique_ptr<Processor> root;
};

/** A leaf with three float attributes "A", "B", "C" (defaults 0). */
class TestLeaf : public Processor
{
public:
    TestLeaf (MainController* mc, const juce::String& id) : Processor (mc, id, 1)
    {
        // The order fixes the attribute index: "A" is 0, "B" is 1, "C" is 2. Export and restore
        // look the names up by that same index.
        parameterNames.add ("A");
        parameterNames.add ("B");
        parameterNames.add ("C");
    }

    ~TestLeaf() override
    {
        // Asks for an existing message manager without creating one as a side effect of a
        // destructor. If there is none, the flag stays false.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        destroyedOnMessageThread = mm != nullptr && mm->isThisTheMessageThread();
        // Runs on whichever thread deletes the leaf, after the thread flag is set and while the
        // leaf's members still exist, so the callback can read both.
        if (onDestroy)
            onDestroy (*this);
    }

    static juce::Identifier getClassType() { return "TestLeaf"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "a test leaf"; }

    // Indexes outside 0 to 2 read as 0, and writes to them are dropped. The values are single
    // atomics: one read is never torn, but three reads need not belong together.
    float getAttribute (int i) const override { return juce::isPositiveAndBelow (i, 3) ? values[i].load() : 0.0f; }
    void applyInternalAttribute (int i, float v) override
    {
        if (juce::isPositiveAndBelow (i, 3))
            values[i].store (v);
    }

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    juce::ValueTree exportAsValueTree() const override
    {
        auto v = Processor::exportAsValueTree();
        for (int i = 0; i < 3; ++i)
            v.setProperty (parameterNames[i], getAttribute (i), nullptr);
        return v;
    }

    void restoreFromValueTree (const juce::ValueTree& v) override
    {
        // The base restore comes first because it decides whether the tree is accepted. After a
        // refusal the three values stay as they were.
        Processor::restoreFromValueTree (v);
        if (restoreWasRefused())
            return;
        // A property that is absent sets its attribute to 0: a tree holding just "B" clears "A"
        // and "C".
        for (int i = 0; i < 3; ++i)
            setInternalAttribute (i, (float) v.getProperty (parameterNames[i], 0.0f));
    }

    std::atomic<float> values[3] { { 0.0f }, { 0.0f }, { 0.0f } };
    bool destroyedOnMessageThread = false;
    std::function<void (TestLeaf&)> onDestroy;
};

class TestContainer;

/** Creates "TestLeaf" (index 0) and "TestContainer" (index 1, with two internal chains); knows a
    third type "TestMissing" that it cannot create, like a type whose class is not in the build. */
class TestFactoryType : public FactoryType
{
public:
    explicit TestFactoryType (Processor* owner) : FactoryType (owner)
    {
        // The position in this list is the type index that createProcessor() switches on, so the
        // two must change together. Index 2 is listed but yields null there.
        types.add ({ juce::Identifier ("TestLeaf"), "Leaf" });
        types.add ({ juce::Identifier ("TestContainer"), "Container" });
        types.add ({ juce::Identifier ("TestMissing"), "Missing" });
    }

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override { return types; }

    // Shared by all factories in the program, so a test has to reset it or compare with an earlier
    // reading. It counts factory calls that succeed: a container made by index 1 adds one,
    // although it builds two more containers inside.
    static inline std::atomic<int> numCreated { 0 };

private:
    juce::Array<ProcessorEntry> types;
};

/** A chain handler that keeps the add and remove contract. */
class TestHandler : public Chain::Handler
{
public:
    explicit TestHandler (Processor& chainProcessor) : chain (chainProcessor) {}

    void add (Processor* p, Processor* sibling) override
    {
        // The new child goes in front of the sibling: in [x, y] with sibling y the index is 1,
        // giving [x, p, y]. A null sibling, or one that is not in the list, ends up at the end.
        auto index = sibling != nullptr ? processors.indexOf (sibling) : -1;
        if (index < 0)
            index = processors.size();

        // A chain that was not prepared has a rate of -1 and leaves the child unprepared too.
        // Doing this ahead of the locks keeps the preparation out of the locked section.
        if (chain.getSampleRate() > 0)
            p->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

        p->setParentProcessor (&chain);

        {
            // The locks cover just the on-air mark and the insertion. The inner scope releases
            // them before the listeners are called.
            ProcessorNotifications::ScopedTreeLocks locks (chain.getMainController(), chain.isOnAir());
            p->setIsOnAir (chain.isOnAir());
            processors.insert (index, p);
        }

        notifyListeners (ProcessorAdded, p);
    }

    void remove (Processor* p, bool deleteProcessor) override
    {
        // Sent first, so that listeners still find the processor at its place in the list.
        notifyListeners (ProcessorDeleted, p);

        {
            ProcessorNotifications::ScopedTreeLocks locks (chain.getMainController(), chain.isOnAir());
            p->setIsOnAir (false);
            // Passing false detaches without deleting, so the destructor runs below, after the
            // locks are released.
            processors.removeObject (p, false);
        }

        if (deleteProcessor)
            delete p;
    }

    const Processor* getProcessor (int i) const override { return processors[i]; }
    Processor* getProcessor (int i) override { return processors[i]; }
    int getNumProcessors() const override { return processors.size(); }

    void clear() override
    {
        // The notice goes out while the children still exist. Unlike in remove(), they are then
        // deleted with the locks held, since the scope lasts to the end of the function.
        notifyListeners (Cleared, nullptr);
        ProcessorNotifications::ScopedTreeLocks locks (chain.getMainController(), chain.isOnAir());
        processors.clear();
    }

    Processor& chain;
    juce::OwnedArray<Processor> processors;
};

/** A chain with a number of internal chains (themselves TestContainers without internal chains)
    ahead of the children its handler holds. */
class TestContainer : public Processor, public Chain
{
public:
    // The handler receives *this before the container is fully built, which works because it
    // merely stores the reference.
    TestContainer (MainController* mc, const juce::String& id, int numInternalChains = 0)
        : Processor (mc, id, 1), handler (*this), factory (std::make_unique<TestFactoryType> (this))
    {
        parameterNames.add ("Gain");

        for (int i = 0; i < numInternalChains; ++i)
        {
            // The inner containers are built with no internal chains of their own, which ends the
            // recursion after one level. They bypass the handler, so their parent has to be set by
            // hand.
            auto* c = internalChains.add (new TestContainer (mc, id + " Chain " + juce::String (i)));
            c->setParentProcessor (this);
        }
    }

    ~TestContainer() override
    {
        // Deletes the added children before the internal chains; left to member order, it would be
        // the reverse. Clearing the array directly also sends no listener notice.
        handler.processors.clear();
        internalChains.clear();
    }

    static juce::Identifier getClassType() { return "TestContainer"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "a test container"; }

    float getAttribute (int) const override { return gain.load(); }
    void applyInternalAttribute (int, float v) override { gain.store (v); }

    const Processor* getChildProcessor (int i) const override
    {
        // With two internal chains, index 3 becomes handler index 1. An index past the end gives
        // null, because juce::OwnedArray returns null when out of range.
        return i < internalChains.size() ? internalChains[i] : handler.getProcessor (i - internalChains.size());
    }
    Processor* getChildProcessor (int i) override
    {
        return i < internalChains.size() ? internalChains[i] : handler.getProcessor (i - internalChains.size());
    }
    int getNumChildProcessors() const override { return internalChains.size() + handler.getNumProcessors(); }
    int getNumInternalChains() const override { return internalChains.size(); }

    const Processor* getOwnerProcessor() const override { return nullptr; }
    Processor* getOwnerProcessor() override { return nullptr; }
    const Handler* getHandler() const override { return &handler; }
    Handler* getHandler() override { return &handler; }
    void setFactoryType (FactoryType* f) override
    {
        // Takes ownership of the new factory. Without the check, passing the current one would
        // delete it and leave the pointer dangling.
        if (f != factory.get())
            factory.reset (f);
    }
    FactoryType* getFactoryType() const override { return factory.get(); }

    juce::ValueTree exportAsValueTree() const override
    {
        auto v = Processor::exportAsValueTree();
        v.setProperty ("Gain", gain.load(), nullptr);
        return v;
    }

    void restoreFromValueTree (const juce::ValueTree& v) override
    {
        Processor::restoreFromValueTree (v);
        if (restoreWasRefused())
            return;
        gain.store ((float) v.getProperty ("Gain", 1.0f));
    }

    TestHandler handler;
    juce::OwnedArray<TestContainer> internalChains;
    std::unique_ptr<FactoryType> factory;
    std::atomic<float> gain { 1.0f };
};

// Defined down here because it needs the complete TestContainer. The caller owns the result.
// Without an owner there is no controller to build with, so it returns null before counting.
inline Processor* TestFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();
    if (owner == nullptr)
        return nullptr;

    ++numCreated;

    switch (typeIndex)
    {
        case 0: return new TestLeaf (owner->getMainController(), id);
        case 1: return new TestContainer (owner->getMainController(), id, 2);
        // Takes back the count raised above, so index 2 or an unknown index leaves numCreated as
        // it was.
        default: --numCreated; return nullptr;
    }
}

} // namespace ovra::test
