// Pooled change messages: the cost of sendPooledChangeMessage from 1 and 4 producer
// threads, and of one delivery tick with 8,192 queued broadcasters.
#include "vq_core/notification/updaters/PooledUIUpdater.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using ovra::PooledUIUpdater;

/** An updater without its own timer: the benchmark drives the ticks. */
struct ManualUpdater : public PooledUIUpdater
{
    ManualUpdater() { stopTimer(); }
};

struct CountingListener : public PooledUIUpdater::Listener
{
    void handlePooledMessage (PooledUIUpdater::Broadcaster*) override { ++calls; }
    juce::int64 calls = 0;
};

struct Broadcaster : public PooledUIUpdater::Broadcaster
{
    explicit Broadcaster (PooledUIUpdater* u) { setHandler (u); }
};

/** Shared by the producer threads of one run; made and destroyed by thread 0 (the benchmark
    threads meet at a barrier before and after the timed loop). */
struct SendFixture
{
    static constexpr int broadcastersPerThread = 1024;

    explicit SendFixture (int numThreads)
    {
        for (int i = 0; i < numThreads * broadcastersPerThread; ++i)
        {
            broadcasters.push_back (std::make_unique<Broadcaster> (&updater));
            broadcasters.back()->addPooledChangeListener (&listener);
        }

        // One consumer drains continuously, as the message thread's 30 ms tick would (faster).
        consumer = std::thread ([this] {
            while (! stop.load (std::memory_order_relaxed))
                updater.timerCallback();
        });
    }

    ~SendFixture()
    {
        stop = true;
        consumer.join();
        updater.timerCallback();
    }

    ManualUpdater updater;
    CountingListener listener;
    std::vector<std::unique_ptr<Broadcaster>> broadcasters;
    std::atomic<bool> stop { false };
    std::thread consumer;
};

std::unique_ptr<SendFixture> sendFixture;

/** Each thread sends on its own 1,024 broadcasters in turn: a send either queues the broadcaster
    (when the consumer has delivered it) or finds it pending and returns. */
void BM_SendPooledChangeMessageMixed (benchmark::State& state)
{
    static std::atomic<SendFixture*> fixture { nullptr };

    if (state.thread_index() == 0)
    {
        sendFixture = std::make_unique<SendFixture> (state.threads());
        fixture = sendFixture.get();
    }

    size_t i = 0;
    const size_t first = (size_t) state.thread_index() * SendFixture::broadcastersPerThread;

    for (auto _ : state)
    {
        auto* f = fixture.load (std::memory_order_relaxed);
        f->broadcasters[first + (i++ & (SendFixture::broadcastersPerThread - 1))]->sendPooledChangeMessage();
    }

    state.SetItemsProcessed (state.iterations());

    if (state.thread_index() == 0)
    {
        fixture = nullptr;
        sendFixture.reset();
    }
}
BENCHMARK (BM_SendPooledChangeMessageMixed)->Threads (1)->Threads (4)->UseRealTime();

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

/** The queuing path: P producer threads each send once on their own 8192 / P broadcasters at the
    same moment, while none is pending (the bench thread ran a tick before). Each producer times
    its own batch; the manual time is the slowest producer's wall time, and the counters give the
    time per send of one producer (wall time of the slowest, and thread CPU time on average). The
    first send after a tick also pays for moving the broadcaster's cache line from the delivering
    core. */
void BM_SendPooledChangeMessageQueued (benchmark::State& state)
{
    const int producers = (int) state.range (0);
    const int perProducer = PooledUIUpdater::queueCapacity / producers;

    ManualUpdater updater;
    CountingListener listener;
    std::vector<std::unique_ptr<Broadcaster>> broadcasters;

    for (int i = 0; i < producers * perProducer; ++i)
    {
        broadcasters.push_back (std::make_unique<Broadcaster> (&updater));
        broadcasters.back()->addPooledChangeListener (&listener);
    }

    std::atomic<int> round { 0 }, finished { 0 };
    std::atomic<bool> quit { false };
    std::vector<double> wall ((size_t) producers), cpu ((size_t) producers);
    std::vector<std::thread> threads;

    for (int t = 0; t < producers; ++t)
        threads.emplace_back ([&, t] {
            int seen = 0;
            while (true)
            {
                int r;
                while ((r = round.load (std::memory_order_acquire)) == seen && ! quit.load (std::memory_order_relaxed))
                    std::this_thread::yield();
                if (quit.load())
                    return;
                seen = r;

                const auto c0 = threadCpuSeconds();
                const auto w0 = std::chrono::steady_clock::now();
                for (int i = 0; i < perProducer; ++i)
                    broadcasters[(size_t) (t * perProducer + i)]->sendPooledChangeMessage();
                wall[(size_t) t] = std::chrono::duration<double> (std::chrono::steady_clock::now() - w0).count();
                cpu[(size_t) t] = threadCpuSeconds() - c0;

                finished.fetch_add (1, std::memory_order_acq_rel);
            }
        });

    double cpuTotal = 0.0;

    for (auto _ : state)
    {
        updater.timerCallback(); // nothing pending afterwards
        finished = 0;
        round.fetch_add (1, std::memory_order_acq_rel);

        while (finished.load (std::memory_order_acquire) < producers)
            std::this_thread::yield();

        double slowest = 0.0;
        for (int t = 0; t < producers; ++t)
        {
            slowest = std::max (slowest, wall[(size_t) t]);
            cpuTotal += cpu[(size_t) t];
        }

        state.SetIterationTime (slowest);
    }

    quit = true;
    for (auto& th : threads)
        th.join();
    updater.timerCallback();

    state.SetItemsProcessed (state.iterations() * producers * perProducer);
    state.counters["wall ns/send"] = benchmark::Counter ((double) state.iterations() * perProducer,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu ns/send"] = cpuTotal * 1.0e9 / ((double) state.iterations() * producers * perProducer);
}
BENCHMARK (BM_SendPooledChangeMessageQueued)->Arg (1)->Arg (4)->UseManualTime()->Unit (benchmark::kMicrosecond);

/** The coalesced path: the broadcaster is already queued, so a send is one flag test. */
void BM_SendPooledChangeMessageCoalesced (benchmark::State& state)
{
    static ManualUpdater* updater = nullptr;
    static Broadcaster* b = nullptr;

    if (state.thread_index() == 0)
    {
        updater = new ManualUpdater();
        b = new Broadcaster (updater);
        b->sendPooledChangeMessage();
    }

    for (auto _ : state)
        b->sendPooledChangeMessage();

    state.SetItemsProcessed (state.iterations());

    if (state.thread_index() == 0)
    {
        delete b;
        delete updater;
    }
}
BENCHMARK (BM_SendPooledChangeMessageCoalesced)->Threads (1)->Threads (4)->UseRealTime();

/** As many broadcasters as the queue holds, each with the one listener. */
std::vector<std::unique_ptr<Broadcaster>> makeFullQueueOfBroadcasters (ManualUpdater& updater, CountingListener& listener)
{
    std::vector<std::unique_ptr<Broadcaster>> broadcasters;

    for (int i = 0; i < PooledUIUpdater::queueCapacity; ++i)
    {
        broadcasters.push_back (std::make_unique<Broadcaster> (&updater));
        broadcasters.back()->addPooledChangeListener (&listener);
    }

    return broadcasters;
}

/** One tick delivering 8,192 queued broadcasters, one listener each. */
void BM_DeliveryTick8192 (benchmark::State& state)
{
    ManualUpdater updater;
    CountingListener listener;
    auto broadcasters = makeFullQueueOfBroadcasters (updater, listener);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (auto& b : broadcasters)
            b->sendPooledChangeMessage();
        state.ResumeTiming();

        updater.timerCallback();
    }

    state.SetItemsProcessed (state.iterations() * PooledUIUpdater::queueCapacity);
    state.counters["listener calls per tick"] = (double) listener.calls / (double) state.iterations();
}
BENCHMARK (BM_DeliveryTick8192)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
/** Baseline without threads: 8,192 queuing sends in a loop on the bench thread. */
void BM_SendPooledChangeMessageQueuedLoop (benchmark::State& state)
{
    ManualUpdater updater;
    CountingListener listener;
    auto broadcasters = makeFullQueueOfBroadcasters (updater, listener);

    for (auto _ : state)
    {
        state.PauseTiming();
        updater.timerCallback();
        state.ResumeTiming();

        for (auto& b : broadcasters)
            b->sendPooledChangeMessage();
    }

    state.SetItemsProcessed (state.iterations() * PooledUIUpdater::queueCapacity);
    updater.timerCallback();
}
BENCHMARK (BM_SendPooledChangeMessageQueuedLoop)->Unit (benchmark::kMicrosecond);
} // namespace
