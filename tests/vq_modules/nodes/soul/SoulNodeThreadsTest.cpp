// The SOUL node across threads: the player swap against readers and a second writer, the shared
// library holder joined and left from many threads, recompiles while audio renders, and deferred
// compiles against the node's destruction.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/soul/SoulTestRig.h"

#include <chrono>
#include <thread>
#include <vector>

namespace SoulNodeThreadsTest
{
using namespace vennet;
using namespace vennet::soultest;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 64;

// Goes up in the constructor and down in the destructor of TestPlayer, so a test that ends at 0
// has neither leaked a player nor released one twice. The tests share it, so each one that builds
// players has to leave it at 0 for the next.
std::atomic<int> playersAlive { 0 };
std::atomic<int> releasedUnderTheLock { 0 };
// A plain pointer that is set before a test starts its threads and cleared after they are joined.
// While it is null, the destructor of TestPlayer skips its lock check.
ovra::SimpleReadWriteLock* watchedLock = nullptr;

/** A player that counts its instances and notes a release while its lock is taken for writing. */
class TestPlayer : public soul::patch::RefCountHelper<soul::patch::PatchPlayer>
{
public:
    explicit TestPlayer (int n) : number (n) { ++playersAlive; }

    // Runs on whichever thread drops the last reference, which is how the tests see when
    // swapPlayer lets go of the old player.
    ~TestPlayer() override
    {
        if (watchedLock != nullptr && watchedLock->isWriteLocked())
            ++releasedUnderTheLock;

        --playersAlive;
    }

    soul::patch::Span<soul::patch::CompilationMessage> getCompileMessages() const override { return {}; }
    bool isPlayable() const override { return true; }
    bool needsRebuilding (const soul::patch::PlayerConfiguration&) override { return false; }
    soul::patch::Span<soul::patch::Bus> getInputBuses() const override { return {}; }
    soul::patch::Span<soul::patch::Bus> getOutputBuses() const override { return {}; }
    soul::patch::Span<soul::patch::Parameter* const> getParameters() const override { return {}; }
    void reset() override {}

    RenderResult render (soul::patch::RenderContext&) override
    {
        rendered.fetch_add (1);
        return ok;
    }

    // Tells the players apart, so a test can check which one the slot ended up with.
    const int number;
    std::atomic<int> rendered { 0 };
};

// Pins the order inside swapPlayer: wait for readers, exchange the pointer, unlock, and then
// release the old player. A release inside the write lock would make the audio thread wait for a
// destructor.
TEST (SoulNodeThreads, ASwapWaitsForTheReaderAndReleasesTheOldPlayerAfterwards)
{
    ovra::SimpleReadWriteLock lock;
    watchedLock = &lock;
    releasedUnderTheLock = 0;

    {
        SoulNode::PlayerPtr slot (new TestPlayer (1));
        std::atomic<bool> readerInside { false }, releaseReader { false }, swapped { false };

        std::thread reader ([&]
                            {
                                const ovra::SimpleReadWriteLock::ScopedReadLock sl (lock);
                                readerInside = true;

                                // The reader keeps the lock until the test has seen the writer
                                // wait, then renders through the slot, which must still hold
                                // player 1.
                                while (! releaseReader.load())
                                    std::this_thread::yield();

                                soul::patch::RenderContext rc;
                                slot->render (rc);
                            });

        // Without this wait the writer could take the lock first, and the check that nothing has
        // been swapped would fail.
        while (! readerInside.load())
            std::this_thread::yield();

        std::thread writer ([&]
                            {
                                // Player 2 is built as an argument, before swapPlayer asks for the
                                // lock, so both players are alive while the writer waits.
                                SoulNode::swapPlayer (lock, slot, SoulNode::PlayerPtr (new TestPlayer (2)));
                                swapped = true;
                            });

        // Gives the writer time to build its player and reach the lock. The count of 2 below shows
        // that it got that far, as an unset flag would also fit a thread that never started.
        juce::Thread::sleep (50);
        EXPECT_FALSE (swapped.load()) << "the reader still holds the lock";
        EXPECT_EQ (playersAlive.load(), 2);

        releaseReader = true;
        reader.join();
        writer.join();

        EXPECT_TRUE (swapped.load());
        EXPECT_EQ (static_cast<TestPlayer*> (slot.get())->number, 2);
        EXPECT_EQ (playersAlive.load(), 1);
        // Read before the next block on purpose: there the caller holds the write lock itself, so
        // player 2 may well be released under it.
        EXPECT_EQ (releasedUnderTheLock.load(), 0);

        // The thread that already writes swaps directly.
        {
            const ovra::SimpleReadWriteLock::ScopedWriteLock sl (lock);
            // swapPlayer has to notice that this thread is already the writer. Waiting for the
            // lock as usual would mean waiting for itself.
            SoulNode::swapPlayer (lock, slot, SoulNode::PlayerPtr (new TestPlayer (3)));
            EXPECT_EQ (static_cast<TestPlayer*> (slot.get())->number, 3);
        }
    }

    EXPECT_EQ (playersAlive.load(), 0);
    // The lock is a local of this test, so the pointer must not outlive it: players of later tests
    // would look at a dead object.
    watchedLock = nullptr;
}

// Two writers replace the same slot while a reader renders through it. A lost or doubled release
// would show in the final count of players.
TEST (SoulNodeThreads, TwoCompilingThreadsNeverSwapAtOnce)
{
    ovra::SimpleReadWriteLock lock;

    {
        SoulNode::PlayerPtr slot (new TestPlayer (0));
        std::atomic<bool> stop { false };
        std::atomic<int> renders { 0 };

        std::thread audio ([&]
                           {
                               while (! stop.load())
                               {
                                   // Like a real audio callback, this thread doesn't wait for the
                                   // lock: a round in which a writer has it is skipped and not
                                   // counted.
                                   const ovra::SimpleReadWriteLock::ScopedTryReadLock sl (lock);

                                   if (sl.locked)
                                   {
                                       soul::patch::RenderContext rc;
                                       slot->render (rc);
                                       ++renders;
                                   }
                               }
                           });

        auto compile = [&] (int base)
        {
            for (int i = 0; i < 2000; ++i)
            {
                // Now and then the audio thread renders between two swaps, whatever the machine's load.
                if (i % 100 == 0)
                {
                    // Taken without holding the lock, so the audio thread can get in. Each
                    // compiling thread stops here 20 times (2000 / 100) for a new render. Both may
                    // be satisfied by the same one, so 20 is the total that can be relied on
                    // below.
                    const int seen = renders.load();

                    while (renders.load() == seen)
                        std::this_thread::yield();
                }

                SoulNode::swapPlayer (lock, slot, SoulNode::PlayerPtr (new TestPlayer (base + i)));
            }
        };

        std::thread first (compile, 10000), second (compile, 20000);
        first.join();
        second.join();
        // Set after both writers are joined, because their wait for a new render would never end
        // once the audio thread had stopped.
        stop = true;
        audio.join();

        // 4001 players were built, the first one and 2000 from each thread, and just the one in
        // the slot may remain.
        EXPECT_EQ (playersAlive.load(), 1);
        EXPECT_GE (renders.load(), 20);
        // Each thread swaps in rising order, so the final player is the last of one of them: 10000
        // + 1999 or 20000 + 1999.
        const int last = static_cast<TestPlayer*> (slot.get())->number;
        EXPECT_TRUE (last == 11999 || last == 21999) << last;
    }

    EXPECT_EQ (playersAlive.load(), 0);
}

TEST (SoulNodeThreads, TheLastUserOfTheLibraryHolderFreesIt)
{
    // A holder left over from elsewhere would keep the last leave() below from freeing it.
    ASSERT_FALSE (SoulLoaderLibrary::exists());
    // This use is held until the end of the test, so the count can't drop to zero while the
    // threads join and leave, and each join() must return this same pointer.
    auto* first = SoulLoaderLibrary::join();
    EXPECT_TRUE (SoulLoaderLibrary::exists());

    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([first]
                              {
                                  for (int i = 0; i < 500; ++i)
                                  {
                                      EXPECT_EQ (SoulLoaderLibrary::join(), first);
                                      SoulLoaderLibrary::leave();
                                  }
                              });

    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (SoulLoaderLibrary::exists());
    // Matches the first join(). The 2000 pairs in the threads cancel out, so this is the last use.
    SoulLoaderLibrary::leave();
    EXPECT_FALSE (SoulLoaderLibrary::exists());
}

TEST (SoulNodeThreads, RecompilingWhileAudioRenders)
{
    SoulRig rig;
    SoulRig::installLoader();
    // Both patches declare gain first, but the second has one more parameter, so each swap also
    // changes the size of the parameter list.
    const juce::String patches[] = { rig.writePatch ("a.soulpatch", "inputs: 2\noutputs: 2\nparameter: gain 0 2 0\n"),
                                     rig.writePatch ("b.soulpatch", "inputs: 2\noutputs: 2\nparameter: gain 0 4 0\nparameter: x 0 1 0\n") };
    auto* node = rig.addSoul (patches[0]);
    rig.network->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (node->getState(), SoulNode::Ready);

    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioSampleBuffer b (2, blockSize);

                           while (! stop.load())
                           {
                               // Each round starts from the same input, whatever the previous
                               // render left in the buffer.
                               b.clear();

                               for (int c = 0; c < 2; ++c)
                                   juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, blockSize);

                               ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
                               // Events reach the node from the audio thread as well, so a swap
                               // has to cope with this call and not just with rendering.
                               node->handleEvent (e);

                               if (rig.render (b))
                                   ++rendered;

                               std::this_thread::yield();
                           }
                       });

    // The audio thread is under way before the first swap and renders again after the last, however
    // late a busy machine schedules it.
    auto waitForBlocksAfter = [&] (int count)
    {
        // Gives up after 200000 sleeps of at least 50 microseconds, about ten seconds or more, so
        // a stalled audio thread can't hang the test.
        for (int spins = 0; rendered.load() <= count && spins < 200000; ++spins)
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    };

    waitForBlocksAfter (0);

    for (int i = 1; i <= 10; ++i)
    {
        // The node starts on patches[0], so i = 1 picks the other one and each step is a real
        // change. The last step, i = 10, returns to patches[0] with its single parameter.
        SoulRig::setPatch (*node, patches[i % 2]);
        // The parameter is looked up again after each change of patch, so no pointer from the
        // former patch is used.
        node->getParameter (0)->storeVoiceValue (0.5 * i);
    }

    // The count is read here, after the last swap, so the wait asks for at least one further
    // block.
    waitForBlocksAfter (rendered.load());
    stop = true;
    audio.join();

    EXPECT_EQ (node->getState(), SoulNode::Ready);
    EXPECT_EQ (parameterIds (*node), juce::StringArray ("gain")) << "the last patch has one parameter";
    EXPECT_GT (rendered.load(), 0);
}

// slowFirstCompile takes no arguments, so it shares its state with the test through these globals.
std::atomic<int> compileCalls { 0 };
std::atomic<bool> compileEntered { false }, compileLeft { false };
std::atomic<int> compileThreadKind { -1 };
ovra::MainController::KillStateHandler* killStateHandler = nullptr;

void slowFirstCompile()
{
    // fetch_add returns the value before the addition, so the first caller alone sees 0 and is
    // slowed down. Later compiles pass straight through.
    if (compileCalls.fetch_add (1) == 0)
    {
        // Stored before compileEntered, so a test that has seen that flag can read the thread
        // kind.
        compileThreadKind = killStateHandler->getCurrentThread();
        compileEntered = true;
        // Holds the compile open long enough for the test to remove the node meanwhile. A removal
        // that didn't wait would return with compileLeft still false.
        juce::Thread::sleep (200);
        compileLeft = true;
    }
}

TEST (SoulNodeThreads, ADeferredCompileAndTheNodesDestructionNeverOverlap)
{
    SoulRig rig;
    SoulRig::installLoader();
    const auto patch = rig.writePatch ("p.soulpatch", "inputs: 2\noutputs: 2\n");

    // A node outside the signal path keeps the library (and its counters) loaded throughout.
    auto* keeper = rig.addSoul (patch, false, "keeper");
    // Audio isn't running yet, so this prepare compiles at once and the node is Ready on return.
    // After startAudio() the same call is deferred.
    keeper->prepare ({ 2, blockSize, sampleRate, rig.network->getVoiceIndexSource() });
    ASSERT_EQ (keeper->getState(), SoulNode::Ready);
    auto* stats = standInStats();
    ASSERT_NE (stats, nullptr);
    const int bundles = stats->bundles.load();

    rig.startAudio();
    auto& ksh = rig.effects.mc.getKillStateHandler();
    using KSH = ovra::MainController::KillStateHandler;

    // A job for a node that is gone does nothing: the loading thread is held up until the node
    // has been destroyed.
    {
        // The jobs capture these events by reference, so the block must not end before they have
        // run.
        juce::WaitableEvent release, markerRan;
        // Occupies the loading thread, so the compile queued next can't start before the node is
        // removed. The wait is bounded, so a failure elsewhere doesn't block that thread for good.
        ksh.killVoicesAndCall (rig.fx, [&] (ovra::SuspendableProcessor*) { release.wait (5000); return ovra::SafeFunctionCall::Done; }, KSH::SampleLoadingThread);

        auto* gone = rig.addSoul (patch, false, "gone");
        gone->prepare ({ 2, blockSize, sampleRate, rig.network->getVoiceIndexSource() });
        EXPECT_EQ (gone->getState(), SoulNode::NotPrepared) << "deferred";
        rig.remove (gone);
        release.signal();

        // Queued behind the compile of the removed node. Once this marker has run, that job has
        // had its turn, and an unchanged bundle count shows that it compiled nothing.
        ksh.killVoicesAndCall (rig.fx, [&] (ovra::SuspendableProcessor*) { markerRan.signal(); return ovra::SafeFunctionCall::Done; }, KSH::SampleLoadingThread);
        ASSERT_TRUE (markerRan.wait (10000));
        EXPECT_EQ (stats->bundles.load(), bundles);
    }

    // Destroying a node waits for its running compile.
    {
        // The flags and the handler pointer are set before the hook is installed, because the
        // loading thread may call it as soon as it is there and dereferences the pointer.
        compileCalls = 0;
        compileEntered = compileLeft = false;
        killStateHandler = &ksh;
        stats->onCompile = &slowFirstCompile;

        auto* busy = rig.addSoul (patch, false, "busy");
        busy->prepare ({ 2, blockSize, sampleRate, rig.network->getVoiceIndexSource() });
        // The removal has to fall into a running compile. Removing the node earlier would just
        // repeat the case above.
        ASSERT_TRUE (waitFor ([] { return compileEntered.load(); }));
        rig.remove (busy);
        EXPECT_TRUE (compileLeft.load());
        EXPECT_EQ (compileThreadKind.load(), KSH::SampleLoadingThread);
        stats->onCompile = nullptr;
    }

    EXPECT_EQ (keeper->getState(), SoulNode::Ready);
}
} // namespace SoulNodeThreadsTest
