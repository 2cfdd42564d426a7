// Costs of the engine's concurrency scaffold: the SafeLock fast paths, a dispatcher push and
// drain, one kill-state block, and the kill-state round trip (ticket -> suspended -> released ->
// rendering again) against a real audio thread.

#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "vq_core/threading/LockHelpers.h"

#include <benchmark/benchmark.h>

namespace threadingBench
{

using namespace ovra;
using namespace ovra::test;
using State = MainController::KillStateHandler::State;

namespace
{
TestController& controller()
{
    static auto* mc = new TestController(); // lives for the whole run (its threads too)
    return *mc;
}

struct Target : Dispatchable
{
};
} // namespace

static void Threading_SafeLockUncontended (benchmark::State& st)
{
    auto& mc = controller();
    for (auto _ : st)
    {
        LockHelpers::SafeLock l (&mc, LockHelpers::IteratorLock);
        benchmark::DoNotOptimize (l.holdsLock());
    }
}
BENCHMARK (Threading_SafeLockUncontended);

static void Threading_SafeLockNestedFastPath (benchmark::State& st)
{
    auto& mc = controller();
    LockHelpers::SafeLock outer (&mc, LockHelpers::AudioLock);
    for (auto _ : st)
    {
        LockHelpers::SafeLock l (&mc, LockHelpers::AudioLock);
        benchmark::DoNotOptimize (l.holdsLock());
    }
}
BENCHMARK (Threading_SafeLockNestedFastPath);

static void Threading_SafeLockNotWanted (benchmark::State& st)
{
    auto& mc = controller();
    for (auto _ : st)
    {
        LockHelpers::SafeLock l (&mc, LockHelpers::AudioLock, false);
        benchmark::DoNotOptimize (l.holdsLock());
    }
}
BENCHMARK (Threading_SafeLockNotWanted);

static void Threading_GetCurrentThread (benchmark::State& st)
{
    auto& mc = controller();
    for (auto _ : st)
        benchmark::DoNotOptimize (mc.ksh().getCurrentThread());
}
BENCHMARK (Threading_GetCurrentThread);

// Pushes N jobs (the bench thread is the message thread, so they are queued from another thread
// first) and drains them with one tick; reported per job.
static void Threading_DispatcherPushAndDrain (benchmark::State& st)
{
    auto& mc = controller();
    auto& d = mc.getLockFreeDispatcher();
    Target target;
    const int n = (int) st.range (0);
    int sum = 0;

    for (auto _ : st)
    {
        st.PauseTiming();
        runOnOtherThread ([&] {
            for (int i = 0; i < n; ++i)
                d.callOnMessageThreadAfterSuspension (&target, [&sum] (Dispatchable*) { ++sum; return Dispatchable::Status::Finished; });
        });
        st.ResumeTiming();
        d.processQueue();
    }

    st.SetItemsProcessed (st.iterations() * n);
    benchmark::DoNotOptimize (sum);
}
BENCHMARK (Threading_DispatcherPushAndDrain)->Arg (64)->Arg (1024);

static void Threading_DispatcherPushFromWorker (benchmark::State& st)
{
    // push cost alone, on a worker thread (what the audio thread or a loader pays): items/s
    auto& mc = controller();
    auto& d = mc.getLockFreeDispatcher();
    Target target;
    const int n = 1000;
    double seconds = 0.0;

    for (auto _ : st)
    {
        runOnOtherThread ([&] {
            const auto start = juce::Time::getHighResolutionTicks();
            for (int i = 0; i < n; ++i)
                d.callOnMessageThreadAfterSuspension (&target, [] (Dispatchable*) { return Dispatchable::Status::Finished; });
            seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        });
        st.SetIterationTime (seconds);
        d.clearQueue();
    }

    st.SetItemsProcessed (st.iterations() * n);
}
BENCHMARK (Threading_DispatcherPushFromWorker)->UseManualTime();

static void Threading_HandleKillStateSteadyBlock (benchmark::State& st)
{
    // The per-block cost on the audio thread in Clear with no tickets (measured on this thread,
    // which is registered as an audio thread of a controller of its own).
    static auto* own = new TestController();
    double seconds = 0.0;
    const int n = 10000;

    for (auto _ : st)
    {
        runOnOtherThread ([&] {
            own->ksh().handleKillState();
            const auto start = juce::Time::getHighResolutionTicks();
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize (own->ksh().handleKillState());
            seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        });
        st.SetIterationTime (seconds);
    }

    st.SetItemsProcessed (st.iterations() * n);
}
BENCHMARK (Threading_HandleKillStateSteadyBlock)->UseManualTime();

// Round trip against a free-running audio thread that renders a block every millisecond:
// request a ticket, wait for Suspended, release it, wait for Clear.
static void Threading_KillStateRoundTrip (benchmark::State& st)
{
    static auto* own = new TestController();
    AudioThread at (*own, true);
    at.waitForState (State::Clear);

    for (auto _ : st)
    {
        const auto t = own->ksh().requestNewTicket();
        while (own->ksh().getState() != State::Suspended)
            juce::Thread::yield();
        own->ksh().invalidateTicket (t);
        while (own->ksh().getState() != State::Clear)
            juce::Thread::yield();
    }
}
BENCHMARK (Threading_KillStateRoundTrip)->Unit (benchmark::kMillisecond)->UseRealTime();

// killVoicesAndCall from the message thread: deferred to the sample-loading thread, which waits
// for the suspension, runs the function and releases the ticket; timed until the audio renders again.
static void Threading_KillVoicesAndCallDeferred (benchmark::State& st)
{
    static auto* own = new TestController();
    AudioThread at (*own, true);
    at.waitForState (State::Clear);
    std::atomic<int> runs { 0 };

    for (auto _ : st)
    {
        const int target = runs.load() + 1;
        own->ksh().killVoicesAndCall (&own->root, [&] (SuspendableProcessor*) { ++runs; return SafeFunctionCall::Done; },
                                      MainController::KillStateHandler::SampleLoadingThread);
        while (runs.load() < target || own->ksh().getState() != State::Clear)
            juce::Thread::yield();
    }
}
BENCHMARK (Threading_KillVoicesAndCallDeferred)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace threadingBench
