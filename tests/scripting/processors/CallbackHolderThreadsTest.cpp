#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/processors/WeakCallbackHolder.h"

#include <thread>

namespace CallbackHolderThreadsTest
{
using namespace ovra;
using namespace ovra::test;

// Worker threads call their holders without pause while the processor is destroyed on the message
// thread: calls queued before the end run or are dropped, none runs in a processor that went, and
// nothing crashes (run under ThreadSanitizer as well).
TEST (WeakCallbackHolder, CallsFromSeveralThreadsWhileTheProcessorIsDestroyed)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    at.block (512);

    auto p = std::make_unique<TestScriptProcessor> (&mc);
    p->snippetAt (0)->replaceText ("reg n = 0;\nProbe.keep(function(a) { n = n + a; });\n");
    auto compiled = std::make_shared<std::atomic<bool>> (false);
    p->requestCompile ([compiled] (const JavascriptProcessor::CompileOutcome& o) { compiled->store (o.result.wasOk()); });
    ASSERT_TRUE (at.renderUntil ([compiled] { return compiled->load(); }, 512, 4000));

    WeakCallbackHolder shared (p.get(), p->probe.kept, 1);
    p->probe.kept = juce::var();
    shared.setHighPriority();

    // One holder shared by two threads, one of each thread's own.
    std::vector<std::unique_ptr<WeakCallbackHolder>> own;
    for (int i = 0; i < 2; ++i)
        own.push_back (std::make_unique<WeakCallbackHolder> (shared));

    std::atomic<bool> go { true };
    std::atomic<int> calls { 0 };
    std::vector<std::thread> threads;

    const auto caller = [&] (WeakCallbackHolder* h)
    {
        const juce::var one (1);

        while (go.load())
        {
            h->call (&one, 1);
            calls.fetch_add (1);
            std::this_thread::yield();
        }
    };

    threads.emplace_back (caller, &shared);
    threads.emplace_back (caller, &shared);
    threads.emplace_back (caller, own[0].get());
    threads.emplace_back (caller, own[1].get());

    while (calls.load() < 200)
        std::this_thread::yield();

    p.reset();

    juce::Thread::sleep (50);
    go.store (false);

    for (auto& t : threads)
        t.join();

    EXPECT_FALSE (shared.hasFunction() && shared.hasEngine()) << "the processor took its interpreter along";
    ASSERT_TRUE (pumpUntil ([&] { return ! mc.getJavascriptThreadPool().isBusy(); }));
}

// A call never waits for the script lock: while another thread holds it, the call is queued
// unchecked and runs once the lock is free.
TEST (WeakCallbackHolder, ACallWhileAnotherThreadHoldsTheScriptLockIsQueuedWithoutWaiting)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    at.block (512);

    TestScriptProcessor p (&mc);
    p.snippetAt (0)->replaceText ("Probe.keep(function(a) { Probe.record(a); });\n");
    auto compiled = std::make_shared<std::atomic<bool>> (false);
    p.requestCompile ([compiled] (const JavascriptProcessor::CompileOutcome& o) { compiled->store (o.result.wasOk()); });
    ASSERT_TRUE (at.renderUntil ([compiled] { return compiled->load(); }, 512, 4000));

    WeakCallbackHolder holder (&p, p.probe.kept, 1);
    p.probe.clear();

    std::atomic<bool> locked { false }, callReturned { false }, heldUntilTheCallReturned { false };
    std::thread locker ([&]
                        {
                            const juce::ScopedLock sl (mc.getJavascriptThreadPool().getLock());
                            locked = true;

                            // Let go after the call returned, or after 4 s (a call that waits).
                            for (int i = 0; i < 4000 && ! callReturned.load(); ++i)
                                juce::Thread::sleep (1);

                            heldUntilTheCallReturned = callReturned.load();
                        });

    while (! locked.load())
        std::this_thread::yield();

    const juce::var one (1);
    holder.call (&one, 1);
    callReturned = true;
    locker.join();

    EXPECT_TRUE (heldUntilTheCallReturned.load()) << "the call waited for the lock";
    ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() == 1; }));
    EXPECT_EQ (p.probe.values(), "1");
}
} // namespace CallbackHolderThreadsTest
