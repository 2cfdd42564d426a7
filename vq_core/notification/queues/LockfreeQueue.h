#pragma once

// readerwriterqueue synchronises through relaxed atomics and standalone fences, which
// ThreadSanitizer does not model; the library then annotates its fences for TSan, but it detects
// TSan only through clang's __has_feature, which GCC 12 lacks. Under GCC's TSan, give the library
// that answer while its header is read, so its annotations are compiled in. Include the library
// only through this header.
#if defined(__SANITIZE_THREAD__) && ! defined(__has_feature)
 #define OVRA_RWQ_HAS_FEATURE_thread_sanitizer 1
 #define __has_feature(x) OVRA_RWQ_HAS_FEATURE_##x
 #include <readerwriterqueue/readerwriterqueue.h>
 #undef __has_feature
 #undef OVRA_RWQ_HAS_FEATURE_thread_sanitizer
#else
 #include <readerwriterqueue/readerwriterqueue.h>
#endif

#include <juce_core/juce_core.h>

namespace ovra
{
/** A bounded single-producer, single-consumer lock-free queue over readerwriterqueue
    with blocks of at most 512 elements. All storage is allocated by the constructor; a push into a
    full queue fails instead of allocating. The usable size is the library's: never below the
    request (512 gives one block of 1024 slots, 1023 usable; 8192 gives 18 blocks of 512).

    One thread may push and one (other) thread may pop at the same time; several producers must
    not push at once (use BoundedMultiProducerQueue or MultithreadedQueue for that). */
template <typename T>
class LockfreeQueue
{
public:
    explicit LockfreeQueue (int capacity) : queue ((size_t) juce::jmax (1, capacity)) {}
    virtual ~LockfreeQueue() = default;

    /** Copies item into the next free slot; false, with nothing stored, when full. Producer only. */
    bool push (const T& item) { return queue.try_enqueue (item); }

    /** Moves the oldest item into out; false when empty. Consumer only. */
    bool pop (T& out) { return queue.try_dequeue (out); }

    /** Approximate number of queued items (exact when neither side is running). */
    int size() const { return (int) queue.size_approx(); }

private:
    moodycamel::ReaderWriterQueue<T, 512> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockfreeQueue)
};
} // namespace ovra
