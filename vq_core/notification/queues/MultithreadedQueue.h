#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{
namespace detail
{
/** Pulls SanitizerSupport.cpp (the TSan suppressions for concurrentqueue) into every program. */
void linkQueueSanitizerSupport() noexcept;
} // namespace detail

namespace MultithreadedQueueHelpers
{
/** The result of a MultithreadedQueue::clear callback. */
enum class ReturnStatus
{
    OK = 0,               ///< take the next element
    SkipAllRemaining = 1, ///< take and drop every remaining element without calling again
    AbortClearing = 2     ///< stop at once, leaving the remaining elements queued
};
} // namespace MultithreadedQueueHelpers

/** The multi-producer queue behind the update dispatcher and the lock-free dispatcher,
    on concurrentqueue's ConcurrentQueue with blocks of 32 elements, allocated up front for the
    capacity. A push into a full queue allocates a further block, so pushes never fail.

    push: any thread, several at once, no lock. A thread registered with registerThread pushes
    through a producer token of its own; every other thread through its implicit producer.
    clear: one consumer at a time. */
template <typename T>
class MultithreadedQueue
{
public:
    using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;
    using ClearFunction = std::function<ReturnStatus (T&)>;

    static constexpr int maxRegisteredThreads = 16;

    explicit MultithreadedQueue (int capacity) : queue ((size_t) juce::jmax (32, capacity))
    {
        detail::linkQueueSanitizerSupport();
    }

    ~MultithreadedQueue() = default;

    /** Gives a thread a producer token of its own (at most 16 threads; a thread registered twice
        keeps its first token). Call it before the thread pushes (the scripting thread pool does so
        for its threads). Returns false when the table is full. Any thread. */
    bool registerThread (juce::Thread::ThreadID id)
    {
        const juce::SpinLock::ScopedLockType sl (registerLock);
        const int n = numRegistered.load (std::memory_order_acquire);

        for (int i = 0; i < n; ++i)
            if (registered[i].id == id)
                return true;

        if (n >= maxRegisteredThreads)
            return false;

        registered[n].id = id;
        registered[n].token = std::make_unique<moodycamel::ProducerToken> (queue);
        numRegistered.store (n + 1, std::memory_order_release);
        return true;
    }

    bool registerCurrentThread() { return registerThread (juce::Thread::getCurrentThreadId()); }

    /** True once a thread is registered (useTokens). */
    bool isUsingTokens() const noexcept { return numRegistered.load (std::memory_order_acquire) > 0; }

    /** Any thread; never fails. */
    bool push (const T& element)
    {
        if (auto* token = findToken (juce::Thread::getCurrentThreadId()))
            return queue.enqueue (*token, element);

        return queue.enqueue (element);
    }

    /** Takes the elements out one at a time until the queue is empty, calling f for each (see
        ReturnStatus); an empty f drops them all. One consumer at a time. Returns false when f
        stopped with AbortClearing. */
    bool clear (const ClearFunction& f = {})
    {
        bool skipRest = ! static_cast<bool> (f);
        T element;

        while (queue.try_dequeue (element))
        {
            if (! skipRest)
            {
                const auto status = f (element);

                if (status == ReturnStatus::SkipAllRemaining)
                    skipRest = true;
                else if (status == ReturnStatus::AbortClearing)
                {
                    element = T();
                    return false;
                }
            }

            element = T();
        }

        return true;
    }

    /** Approximate number of queued elements. */
    int size() const { return (int) queue.size_approx(); }
    bool isEmpty() const { return size() == 0; }

private:
    moodycamel::ProducerToken* findToken (juce::Thread::ThreadID id) const noexcept
    {
        const int n = numRegistered.load (std::memory_order_acquire);

        for (int i = 0; i < n; ++i)
            if (registered[i].id == id)
                return registered[i].token.get();

        return nullptr;
    }

    struct Registration
    {
        juce::Thread::ThreadID id = nullptr;
        std::unique_ptr<moodycamel::ProducerToken> token;
    };

    juce::SpinLock registerLock;
    std::atomic<int> numRegistered { 0 };
    Registration registered[maxRegisteredThreads];
    moodycamel::ConcurrentQueue<T> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultithreadedQueue)
};
} // namespace ovra
