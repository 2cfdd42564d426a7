// The worst wait of a reader of a component's value while another thread keeps writing it: our
// value lock (readers spin while one assignment runs) beside the same value behind the best of
// JUCE's locks (juce::ReadWriteLock, juce::SpinLock and juce::CriticalSection tried; the one whose
// worst read waits least is compared). Each round starts a writer that assigns without pause, takes
// readsPerRound timed reads on this thread and stops the writer; the figure of a round is its
// slowest read (wall time: a wait is what counts here), and the "RATIO" line gives the medians of
// the rounds and JUCE/ours (above 1: our worst read waits less). The benchmark fails when a read
// returns a value that no writer wrote.
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "scripting/components/ScriptComponentTypes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace ComponentValueBench
{
constexpr int readsPerRound = 20000;

/** What the writers assign: small arrays, so an assignment releases and takes a reference. */
juce::var makeValue (int n)
{
    juce::Array<juce::var> a;

    for (int i = 0; i < 4; ++i)
        a.add (n);

    return juce::var (a);
}

bool isWhole (const juce::var& v)
{
    auto* a = v.getArray();
    return a != nullptr && a->size() == 4 && a->getFirst() == a->getLast();
}

/** One round: the writer runs while this thread times readsPerRound reads; the slowest, in seconds. */
template <class Write, class Read>
double worstRead (Write write, Read read, bool& failed)
{
    std::atomic<bool> stop { false };
    std::thread writer ([&]
                        {
                            const juce::var values[] = { makeValue (1), makeValue (2) };

                            for (int n = 0; ! stop.load (std::memory_order_relaxed); ++n)
                                write (values[n & 1]);
                        });

    double worst = 0.0;

    for (int i = 0; i < readsPerRound; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const auto v = read();
        const auto t1 = std::chrono::steady_clock::now();
        worst = std::max (worst, std::chrono::duration<double> (t1 - t0).count());
        failed = failed || ! isWhole (v);
    }

    stop = true;
    writer.join();
    return worst;
}

void BM_ValueReadUnderWriter (benchmark::State& state)
{
    using Slider = ovra::ScriptingApi::Content::ScriptSlider;
    juce::ReferenceCountedObjectPtr<Slider> slider (new Slider (nullptr, nullptr, "Knob", 0, 0));
    slider->setValue (makeValue (1));

    juce::var peerValue = makeValue (1);
    bool failed = false;

    auto ours = [&]
    {
        return worstRead ([&] (const juce::var& v) { slider->setValue (v); }, [&] { return slider->getValue(); }, failed);
    };

    // JUCE's locks that can guard the value: each is tried and the one whose worst read waits
    // least is the peer.
    juce::ReadWriteLock readWriteLock;
    juce::SpinLock spinLock;
    juce::CriticalSection criticalSection;

    const std::function<double()> peers[] = {
        [&]
        {
            return worstRead ([&] (const juce::var& v) { const juce::ScopedWriteLock sl (readWriteLock); peerValue = v; },
                              [&] { const juce::ScopedReadLock sl (readWriteLock); return peerValue; }, failed);
        },
        [&]
        {
            return worstRead ([&] (const juce::var& v) { const juce::SpinLock::ScopedLockType sl (spinLock); peerValue = v; },
                              [&] { const juce::SpinLock::ScopedLockType sl (spinLock); return peerValue; }, failed);
        },
        [&]
        {
            return worstRead ([&] (const juce::var& v) { const juce::ScopedLock sl (criticalSection); peerValue = v; },
                              [&] { const juce::ScopedLock sl (criticalSection); return peerValue; }, failed);
        },
    };

    std::printf ("\n");
    const int best = ovra::bench::trialPeers ("JUCE", { { "juce::ReadWriteLock" }, { "juce::SpinLock" }, { "juce::CriticalSection" } },
                                              [&] (int i) { return peers[i](); }, "the one whose worst read waits least");
    const auto& peer = peers[best];
    const juce::String peerName = best == 0 ? "juce::ReadWriteLock" : best == 1 ? "juce::SpinLock" : "juce::CriticalSection";

    ovra::bench::Medians m;

    for (auto _ : state)
    {
        m = ovra::bench::alternate (ours, peer);
        state.SetIterationTime (m.ours);
    }

    if (failed)
    {
        state.SkipWithError ("a read returned a value that was never written");
        return;
    }

    state.counters["ours_worst_us"] = m.ours * 1.0e6;
    state.counters["juce_worst_us"] = m.peer * 1.0e6;
    state.counters["juce/ours"] = m.peer / m.ours;
    std::printf ("RATIO component value read under a steady writer | worst read: ours %9.2f us | %s %9.2f us | "
                 "juce/ours %6.2f\n",
                 m.ours * 1.0e6, peerName.toRawUTF8(), m.peer * 1.0e6, m.peer / m.ours);
}
} // namespace ComponentValueBench

BENCHMARK (ComponentValueBench::BM_ValueReadUnderWriter)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
