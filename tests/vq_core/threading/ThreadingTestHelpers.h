#pragma once

// A main controller with a stand-in root chain and a real audio thread that renders blocks in a
// loop, for the threading tests and benchmarks.

#include "devtools/DebugLogger.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/SuspendableProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ovra::test
{
/** A root chain whose voices are counters that fade out one per block once killed. */
class FakeRoot : public ModulatorSynthChain
{
public:
    explicit FakeRoot (MainController* m) : ModulatorSynthChain (m, "Master Chain", 1), mc (m) {}

    bool isPendingDeletion() const noexcept override { return pendingDeletion.load(); }
    bool isOnAir() const noexcept override { return true; }
    double getSampleRate() const noexcept override { return sampleRate.load(); }
    int getLargestBlockSize() const noexcept override { return blockSize.load(); }

    bool isRenderingNeeded() const noexcept override { return activeVoices.load() > 0; }
    void killAllVoices() noexcept override
    {
        if (! voicesIgnoreKill.load())
            fading.store (true);

        ++numKills;
    }
    void resetAllVoices() noexcept override
    {
        activeVoices.store (0);
        fading.store (false);
        ++numResets;
    }

    /** Audio thread: one block. */
    void render() noexcept
    {
        if (fading.load() && activeVoices.load() > 0)
            --activeVoices;
    }

    MainController* mc;
    std::atomic<bool> pendingDeletion { false };
    std::atomic<int> activeVoices { 0 };
    std::atomic<bool> fading { false };
    /** Voices that never fade (a stuck render): the audio never reaches Suspended. */
    std::atomic<bool> voicesIgnoreKill { false };
    std::atomic<int> numKills { 0 }, numResets { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
};

class TestController : public MainController
{
public:
    TestController() : root (this) {}

    // As the plug-in does: no worker may still be inside the tree when it goes.
    ~TestController() override { stopWorkerThreads(); }

    ModulatorSynthChain* getMainSynthChain() override { return rootAlive.load() ? &root : nullptr; }
    const ModulatorSynthChain* getMainSynthChain() const override { return rootAlive.load() ? &root : nullptr; }

    KillStateHandler& ksh() { return getKillStateHandler(); }

    FakeRoot root;
    std::atomic<bool> rootAlive { true };
};

/** A real audio thread: renders blocks through the kill-state handler, either when asked to
    (renderBlock, for exact block-by-block checks) or freely in a loop. */
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (TestController& c, bool startFreeRunning = false)
        : juce::Thread ("Test Audio Thread"), mc (c)
    {
        freeRunning.store (startFreeRunning);
        startThread (juce::Thread::Priority::highest);
    }

    ~AudioThread() override { stopThread (4000); }

    /** Renders one block on the audio thread and returns handleKillState's answer. */
    bool renderBlock()
    {
        const int target = ++requested;

        while (completed.load() < target)
            juce::Thread::yield();

        return lastResult.load();
    }

    /** Runs f on the audio thread during the next block (step mode). */
    void callInNextBlock (std::function<void()> f)
    {
        inBlock = std::move (f);
        renderBlock();
        inBlock = nullptr;
    }

    void setFreeRunning (bool shouldRun) { freeRunning.store (shouldRun); }

    /** Waits (message thread) until the state is reached; false after the timeout. */
    bool waitForState (MainController::KillStateHandler::State s, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (mc.ksh().getState() != s)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    std::atomic<int> renderedBlocks { 0 }, silentBlocks { 0 };

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            const bool step = requested.load() > completed.load();

            if (step || freeRunning.load())
            {
                if (step && inBlock)
                    inBlock();

                const bool r = mc.ksh().handleKillState();

                if (r)
                {
                    mc.root.render();
                    ++renderedBlocks;
                }
                else
                {
                    ++silentBlocks;
                }

                lastResult.store (r);

                if (step)
                    completed.store (completed.load() + 1);
                else
                    juce::Thread::sleep (1);
            }
            else
            {
                juce::Thread::yield();
            }
        }
    }

    TestController& mc;
    std::atomic<bool> freeRunning { false };
    std::atomic<int> requested { 0 }, completed { 0 };
    std::atomic<bool> lastResult { false };
    std::function<void()> inBlock;
};

/** Runs the message loop for a while, so timers fire. Message thread. */
inline void pumpMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs f on a fresh thread and waits for it. */
inline void runOnOtherThread (std::function<void()> f)
{
    struct T : juce::Thread
    {
        explicit T (std::function<void()> fn) : juce::Thread ("Test Other Thread"), f (std::move (fn)) {}
        void run() override { f(); }
        std::function<void()> f;
    } t (std::move (f));

    t.startThread();
    while (t.isThreadRunning())
        juce::Thread::sleep (1);
}

/** A job on the sample-loading thread that runs a function once. */
class OneShotSampleJob : public SampleThreadPool::Job
{
public:
    explicit OneShotSampleJob (std::function<void()> fn) : Job ("Test"), f (std::move (fn)) {}
    JobStatus runJob() override
    {
        f();
        done.store (true);
        return jobHasFinished;
    }

    bool waitUntilDone (int timeoutMs = 5000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done.load() || isRunning())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (1);
        }
        return true;
    }

    std::function<void()> f;
    std::atomic<bool> done { false };
};

/** Waits until a condition holds, pumping the message loop; false after the timeout. */
inline bool waitUntil (std::function<bool()> condition, int timeoutMs = 5000, bool pump = false)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (pump)
            pumpMessages (5);
        else
            juce::Thread::sleep (1);
    }

    return true;
}
} // namespace ovra::test
