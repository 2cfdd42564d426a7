// Read-side latency of the engine's read-write spin lock beside std::shared_mutex, with and without
// a writer thread that keeps taking the write side; plus the audio-thread reads of slider packs and
// tables and the cost of a table rebuild.

#include "bench/support/PeerConfiguration.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/data/SimpleReadWriteLock.h"
#include "vq_core/data/SliderPackData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace
{
struct SpinLockAdapter
{
    ovra::SimpleReadWriteLock lock;
    void lockShared() { lock.enterRead(); }
    void unlockShared() { lock.exitRead(); }
    void lockExclusive() { lock.enterWrite(); }
    void unlockExclusive() { lock.exitWrite(); }
};

struct SharedMutexAdapter
{
    std::shared_mutex lock;
    void lockShared() { lock.lock_shared(); }
    void unlockShared() { lock.unlock_shared(); }
    void lockExclusive() { lock.lock(); }
    void unlockExclusive() { lock.unlock(); }
};

/** A writer that swaps a 64-value array under the write side, then pauses about a microsecond. */
template <typename Lock>
struct BackgroundWriter
{
    BackgroundWriter (Lock& l, std::array<int, 64>& d) : lock (l), data (d) {}

    void start()
    {
        thread = std::thread ([this] {
            int n = 0;
            while (! stop.load (std::memory_order_relaxed))
            {
                lock.lockExclusive();
                for (auto& v : data)
                    v = n;
                lock.unlockExclusive();
                ++n;

                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (1);
                while (std::chrono::steady_clock::now() < until) {}
            }
        });
    }

    ~BackgroundWriter()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    Lock& lock;
    std::array<int, 64>& data;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Arg 0: no writer; arg 1: one writer thread taking the write side continuously. Reports the
    median, 99th percentile and worst read (lock, read 64 values, unlock) in nanoseconds. */
template <typename Lock>
void readLatency (benchmark::State& state)
{
    Lock lock;
    std::array<int, 64> data {};
    BackgroundWriter<Lock> writer (lock, data);

    if (state.range (0) != 0)
        writer.start();

    std::vector<double> samples;
    samples.reserve (1 << 20);
    long sum = 0;

    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        lock.lockShared();
        for (auto v : data)
            sum += v;
        lock.unlockShared();
        const auto t1 = std::chrono::steady_clock::now();

        if (samples.size() < samples.capacity())
            samples.push_back ((double) std::chrono::duration_cast<std::chrono::nanoseconds> (t1 - t0).count());
    }

    benchmark::DoNotOptimize (sum);

    if (! samples.empty())
    {
        std::sort (samples.begin(), samples.end());
        state.counters["p50_ns"] = samples[samples.size() / 2];
        state.counters["p99_ns"] = samples[samples.size() * 99 / 100];
        state.counters["max_ns"] = samples.back();
    }
}

void BM_SimpleReadWriteLock_Read (benchmark::State& s) { readLatency<SpinLockAdapter> (s); }
void BM_SharedMutex_Read (benchmark::State& s)
{
    static const bool said = []
    {
        ovra::bench::printPeerConfiguration ("std::shared_mutex", "lock_shared / unlock_shared around the same reads",
                                             "it is the standard library's one read-write lock");
        return true;
    }();
    juce::ignoreUnused (said);
    readLatency<SharedMutexAdapter> (s);
}

BENCHMARK (BM_SimpleReadWriteLock_Read)->Arg (0)->Arg (1)->UseRealTime();
BENCHMARK (BM_SharedMutex_Read)->Arg (0)->Arg (1)->UseRealTime();

/** The audio thread's slider read while the message thread edits values. */
void BM_SliderPackGetValue (benchmark::State& state)
{
    ovra::SliderPackData pack (nullptr, nullptr);
    pack.setNumSliders (128);
    std::atomic<bool> stop { false };
    std::thread writer;

    if (state.range (0) != 0)
        writer = std::thread ([&] {
            int n = 0;
            while (! stop)
                pack.setValue (n++ % 128, 0.5f, juce::dontSendNotification);
        });

    int i = 0;
    float sum = 0.0f;
    for (auto _ : state)
        sum += pack.getValue (i++ & 127);

    benchmark::DoNotOptimize (sum);
    stop = true;
    if (writer.joinable())
        writer.join();
}
BENCHMARK (BM_SliderPackGetValue)->Arg (0)->Arg (1)->UseRealTime();

void BM_SampleLookupInterpolate (benchmark::State& state)
{
    ovra::SampleLookupTable t;
    t.setLengthInSamples (44100.0);
    double pos = 0.0;
    float sum = 0.0f;
    for (auto _ : state)
    {
        sum += t.getInterpolatedValue (pos);
        pos = pos > 44100.0 ? 0.0 : pos + 1.37;
    }
    benchmark::DoNotOptimize (sum);
}
BENCHMARK (BM_SampleLookupInterpolate);

/** An edit: rebuilding the lookup array of a four-point curve. */
template <typename TableType>
void tableRebuild (benchmark::State& state)
{
    TableType t;
    t.addTablePoint (0.3f, 0.9f);
    t.setTablePoint (1, 0.3f, 0.9f, 0.8f);
    t.addTablePoint (0.7f, 0.1f);
    for (auto _ : state)
        t.fillLookUpTable();
}
void BM_MidiTableRebuild (benchmark::State& s) { tableRebuild<ovra::MidiTable> (s); }
void BM_SampleLookupTableRebuild (benchmark::State& s) { tableRebuild<ovra::SampleLookupTable> (s); }
BENCHMARK (BM_MidiTableRebuild)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SampleLookupTableRebuild)->Unit (benchmark::kMicrosecond);
} // namespace
