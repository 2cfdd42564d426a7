// ThreadSanitizer support for the lock-free queue libraries (only compiled in under TSan).
//
// concurrentqueue hands a drained block back to its producer through relaxed loads of the
// block's "empty" flags followed by std::atomic_thread_fence(acquire). That is correct C++, but
// GCC's ThreadSanitizer does not model standalone fences, so it reports the producer's write into
// the recycled block as a race with the consumer's earlier read. The suppressions below cover
// exactly those two enqueue paths of the library; races anywhere else are still reported.
// (readerwriterqueue has the same pattern and is handled in LockfreeQueue.h by enabling the
// library's own TSan annotations.)

#include "vq_core/notification/queues/MultithreadedQueue.h"

// Visible by default although the build hides symbols: the TSan runtime looks it up.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__ ((weak, visibility ("default"))) const char* __tsan_default_suppressions()
{
    return "race:moodycamel::ConcurrentQueue<*>::ExplicitProducer::enqueue\n"
           "race:moodycamel::ConcurrentQueue<*>::ImplicitProducer::enqueue\n";
}
#endif

namespace ovra::detail
{
void linkQueueSanitizerSupport() noexcept {}
} // namespace ovra::detail
