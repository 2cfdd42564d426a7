/*
 * Exercises deferred insertion and removal of processors from different threads, with and without
 * audio running. The announcer is given a processor and a function that edits the chain; the
 * function runs once the tree may be changed, and deletions or rebuild notices follow on the
 * message thread. Most tests therefore make the call, check what holds right after it, then pump
 * messages and check again. A fixture provides a root container that is already prepared and on
 * air, and a fake audio thread supplies the rendering that removals have to suspend.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/threading/KillStateHandler.h"

#include <gtest/gtest.h>

#include <thread>

namespace moduleChangeAnnouncerTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
using KSH = MainController::KillStateHandler;

/** A thread that renders blocks: drives the kill state, and while it may render, walks the whole
    tree under the audio try-lock and reads every attribute (so a processor deleted too early
    shows up under AddressSanitizer). */
class FakeAudioThread
{
public:
    FakeAudioThread (MainController& m, Processor& r) : mc (m), root (r)
    {
        // The thread starts in the constructor body, when all members including the stop flag are
        // initialised, because `run` uses them at once.
        thread = std::thread ([this] { run(); });
    }

    ~FakeAudioThread()
    {
        // The flag must be set before the join, or the loop never ends. Joining here also keeps
        // the thread from outliving the tree it walks.
        stop = true;
        thread.join();
    }

    std::atomic<int> blocksRendered { 0 };

private:
    void run()
    {
        while (! stop)
        {
            // Called on every pass, also while rendering is not allowed, since this call drives
            // the kill state. Its result says whether this pass may render.
            if (mc.getKillStateHandler().handleKillState())
            {
                // A try-lock never makes this thread wait. If another thread holds the lock, the
                // pass is skipped and not counted.
                const juce::ScopedTryLock sl (mc.getLock());

                if (sl.isLocked())
                {
                    render (root);
                    ++blocksRendered;
                }
            }

            juce::Thread::sleep (1);
        }
    }

    void render (Processor& p)
    {
        // Attribute and bypass state are read from each processor in the tree, so a processor
        // still linked into a chain has to be alive here.
        sum += p.getAttribute (0) + (p.isBypassed() ? 1.0f : 0.0f);

        for (int i = 0; i < p.getNumChildProcessors(); ++i)
            if (auto* c = p.getChildProcessor (i))
                render (*c);
    }

    MainController& mc;
    Processor& root;
    std::atomic<bool> stop { false };
    float sum = 0.0f;
    std::thread thread;
};

struct Fixture
{
    Fixture()
    {
        auto r = std::make_unique<TestContainer> (&mc, "root", 2);
        root = r.get();
        // The main controller owns the root from here on. The fixture's `root` is a plain pointer,
        // valid as long as `mc` keeps the tree.
        mc.root = std::move (r);
        root->prepareToPlay (44100.0, 512);
        // Putting the root on air before leaves are added makes each later insertion an on-air
        // one.
        root->setIsOnAir (true);
    }

    // Adds to the root unless another chain is given. That chain owns the leaf, and the returned
    // pointer is for observing it.
    TestLeaf* addLeaf (const juce::String& id, TestContainer* chain = nullptr)
    {
        auto* leaf = new TestLeaf (&mc, id);
        (chain != nullptr ? chain : root)->handler.add (leaf, nullptr);
        return leaf;
    }

    TestMainController mc;
    TestContainer* root = nullptr;
};

// Builds the edit that the announcer runs later. The counter and the main controller are captured
// by reference and must outlive that call.
SafeFunctionCall::Function removeFromParent (std::atomic<int>& suspendedCalls, MainController& mc)
{
    return [&suspendedCalls, &mc] (SuspendableProcessor* sp)
    {
        // Counts only calls made while audio is suspended, so a total equal to the number of
        // leaves proves that no removal ran beside rendering.
        if (mc.getKillStateHandler().getState() == KSH::State::Suspended)
            ++suspendedCalls;

        auto* p = dynamic_cast<Processor*> (sp);
        auto* chain = dynamic_cast<Chain*> (p->getParentProcessor (false));
        // Detaches without deleting, because the announcer deletes the processor later on the
        // message thread. Deleting here as well would free it twice.
        chain->getHandler()->remove (p, false);
        return SafeFunctionCall::Done;
    };
}
} // namespace

TEST (ModuleChangeAnnouncerTest, RemovingWhileRenderingDeletesOnTheMessageThreadAfterSuspension)
{
    Fixture f;
    constexpr int numLeaves = 12;
    std::atomic<int> deleted { 0 }, deletedOnMessageThread { 0 }, suspendedCalls { 0 };
    juce::StringArray order;

    struct DeleteLog : Processor::DeleteListener
    {
        explicit DeleteLog (juce::StringArray& o) : order (o) {}
        // Reads the id from the processor, so the notice must arrive while the object is still
        // alive. The shared list puts these notices and the destructor entries into one order.
        void processorDeleted (Processor* p) override { order.add ("message " + p->getId()); }
        void childProcessorsChanged (bool) override {}
        juce::StringArray& order;
    };
    DeleteLog log (order);

    juce::Array<TestLeaf*> leaves;
    for (int i = 0; i < numLeaves; ++i)
    {
        // Leaves 0, 3, 6 and 9 go into the first internal chain and the other eight into the root,
        // so removal is tested at two depths of the tree.
        auto* chain = i % 3 == 0 ? f.root->internalChains[0] : f.root;
        auto* leaf = f.addLeaf ("leaf" + juce::String (i), chain);
        leaf->addDeleteListener (&log);
        leaf->onDestroy = [&] (TestLeaf& l) {
            order.add ("deleted " + l.getId());
            ++deleted;
            if (l.destroyedOnMessageThread)
                ++deletedOnMessageThread;
        };
        leaves.add (leaf);
    }

    // Declared after the fixture, so it is destroyed first: the thread is joined before the tree
    // goes away.
    FakeAudioThread audio (f.mc, *f.root);
    // Waits until blocks are really being rendered, since without running audio there would be
    // nothing to suspend.
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocksRendered > 5; }));

    ModuleChangeAnnouncer announcer (&f.mc);

    for (auto* leaf : leaves)
    {
        announcer.removeProcessorDeferred (leaf, removeFromParent (suspendedCalls, f.mc));
        // Dispatching briefly between the requests lets deletions and rendering mix with later
        // removals, so they do not all run as one batch at the end.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    ASSERT_TRUE (pumpUntil ([&] { return deleted == numLeaves; }, 10000));
    EXPECT_EQ (suspendedCalls.load(), numLeaves);
    EXPECT_EQ (deletedOnMessageThread.load(), numLeaves);
    EXPECT_EQ (f.root->handler.getNumProcessors(), 0);
    EXPECT_EQ (f.root->internalChains[0]->handler.getNumProcessors(), 0);

    for (int i = 0; i < numLeaves; ++i)
        EXPECT_LT (order.indexOf ("message leaf" + juce::String (i)), order.indexOf ("deleted leaf" + juce::String (i)));

    // Audio resumes after the removals.
    const int before = audio.blocksRendered;
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocksRendered > before + 5; }));
}

TEST (ModuleChangeAnnouncerTest, QueuedWorkForAChildOfARemovedProcessorFindsNoTarget)
{
    Fixture f;
    auto* sub = new TestContainer (&f.mc, "sub", 2);
    f.root->handler.add (sub, nullptr);
    auto* child = f.addLeaf ("child", sub->internalChains[1]);

    bool ran = false;
    // The call is created while the child is alive and is kept until after the removal. It targets
    // the child, but what gets removed is the child's parent.
    SafeFunctionCall queued (child, [&] (SuspendableProcessor*) { ran = true; return SafeFunctionCall::Done; });

    // Audio is not running: from a worker the removal happens at once and the deletion waits
    // for the dispatcher on the message thread.
    std::thread ([&] {
        // The announcer is a temporary that is gone right after the call, so the queued deletion
        // does not depend on it.
        ModuleChangeAnnouncer (&f.mc).removeProcessorDeferred (sub, [] (SuspendableProcessor* sp) {
            auto* p = dynamic_cast<Processor*> (sp);
            dynamic_cast<Chain*> (p->getParentProcessor (false))->getHandler()->remove (p, false);
            return SafeFunctionCall::Done;
        });
    }).join();

    // Removing the parent marks its whole subtree. The child still exists at this point, but calls
    // aimed at it are refused without running.
    EXPECT_TRUE (child->isPendingDeletion());
    EXPECT_EQ (queued.call(), SafeFunctionCall::NoTarget);
    EXPECT_FALSE (ran);

    // Once the child is deleted, the call's reference to it reads null and the result changes from
    // `NoTarget` to `TargetDeleted`.
    ASSERT_TRUE (pumpUntil ([&] { return queued.getProcessor() == nullptr; }));
    EXPECT_EQ (queued.call(), SafeFunctionCall::TargetDeleted);
}

TEST (ModuleChangeAnnouncerTest, DuringDestructionRemovalDeletesBeforeReturning)
{
    Fixture f;
    auto* leaf = f.addLeaf ("leaf");
    bool deleted = false;
    leaf->onDestroy = [&] (TestLeaf&) { deleted = true; };

    // With this flag set, the removal cannot count on later messages. The check below follows
    // without any pumping, so the deletion must finish inside the call.
    f.mc.setDeletionPending();
    ModuleChangeAnnouncer (&f.mc).removeProcessorDeferred (leaf, [] (SuspendableProcessor* sp) {
        auto* p = dynamic_cast<Processor*> (sp);
        dynamic_cast<Chain*> (p->getParentProcessor (false))->getHandler()->remove (p, false);
        return SafeFunctionCall::Done;
    });

    EXPECT_TRUE (deleted);
    EXPECT_EQ (f.root->handler.getNumProcessors(), 0);
}

TEST (ModuleChangeAnnouncerTest, AdditionRunsTheInsertionAndAnnouncesToTheParent)
{
    Fixture f;

    struct RebuildLog : Processor::DeleteListener
    {
        void processorDeleted (Processor*) override {}
        void childProcessorsChanged (bool) override { ++rebuilds; }
        int rebuilds = 0;
    };
    RebuildLog log;
    f.root->addDeleteListener (&log);

    auto* leaf = new TestLeaf (&f.mc, "new");
    auto* root = f.root;
    // On this thread, with no audio running, the insertion happens before the call returns, and
    // the returned true says so. The notice to the parent's listeners comes later, through the
    // message loop.
    bool inserted = ModuleChangeAnnouncer (&f.mc).addProcessorDeferred (leaf, [root] (SuspendableProcessor* sp) {
        root->handler.add (dynamic_cast<Processor*> (sp), nullptr);
        return SafeFunctionCall::Done;
    });

    EXPECT_TRUE (inserted);
    EXPECT_EQ (f.root->handler.getNumProcessors(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return log.rebuilds == 1; }));
}

TEST (ModuleChangeAnnouncerTest, ProcessorsStillQueuedWhenTheDispatcherGoesAreDeleted)
{
    // Lives outside the inner scope because the leaf's destructor writes to it while the fixture
    // is being torn down.
    int deleted = 0;

    {
        Fixture f;
        auto* leaf = f.addLeaf ("leaf");
        leaf->onDestroy = [&] (TestLeaf&) { ++deleted; };

        // From a worker the deletion is only queued; the main controller dies before a tick.
        std::thread ([&] {
            // The leaf is detached by hand first, so the announcer gets no edit function and has
            // only the deletion left to do.
            f.root->handler.remove (leaf, false);
            ModuleChangeAnnouncer (&f.mc).removeProcessorDeferred (leaf);
        }).join();

        EXPECT_EQ (deleted, 0);
    }

    EXPECT_EQ (deleted, 1);
}

TEST (ModuleChangeAnnouncerTest, InsertionOnTheScriptingThreadRunsInsideTheCall)
{
    Fixture f;

    struct RebuildLog : Processor::DeleteListener
    {
        void processorDeleted (Processor*) override {}
        void childProcessorsChanged (bool) override { ++rebuilds; }
        // Atomic because the scripting thread reads it while the message thread may be counting.
        std::atomic<int> rebuilds { 0 };
    };
    RebuildLog log;
    f.root->addDeleteListener (&log);

    // Each flag starts with the value that fails its check. If the callback never stored a result,
    // the test could not pass.
    std::atomic<bool> insertedWithinCall { false }, ranOnScriptThread { false }, rebuiltWithinCall { true };
    juce::WaitableEvent done;
    auto* root = f.root;
    auto& mc = f.mc;

    // The callback uses locals of this test by reference, so the test must not go on to its checks
    // before `done` is signalled.
    f.mc.getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::RegularCallback, f.root, [&] (SuspendableProcessor*) {
        ranOnScriptThread = mc.getKillStateHandler().getCurrentThread() == KSH::ScriptingThread;
        ModuleChangeAnnouncer (&mc).addProcessorDeferred (new TestLeaf (&mc, "scripted"), [root] (SuspendableProcessor* sp) {
            root->handler.add (dynamic_cast<Processor*> (sp), nullptr);
            return SafeFunctionCall::Done;
        });
        insertedWithinCall = root->handler.getNumProcessors() == 1;
        // The insertion is complete inside the call, but the rebuild notice is not: it has to wait
        // for the message thread.
        rebuiltWithinCall = log.rebuilds.load() > 0;
        done.signal();
        return juce::Result::ok();
    });

    // Polls the event with no waiting time, so that messages keep being dispatched while the
    // script task runs.
    ASSERT_TRUE (pumpUntil ([&] { return done.wait (0); }));
    EXPECT_TRUE (ranOnScriptThread.load());
    EXPECT_TRUE (insertedWithinCall.load());
    EXPECT_FALSE (rebuiltWithinCall.load());
    EXPECT_TRUE (pumpUntil ([&] { return log.rebuilds.load() == 1; }));
}
} // namespace moduleChangeAnnouncerTest
