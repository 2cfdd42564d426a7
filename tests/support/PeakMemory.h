#pragma once

// How much more memory the process held at its peak during a scope than at its start.
//
// Normally the kernel's high-water mark of the resident size, set back to the current size first
// (clear_refs 5). Under the sanitizers the resident size measures something else: AddressSanitizer
// keeps freed blocks in its quarantine (up to 256 MB) and pads every block, so the resident size
// grows by every byte allocated during the scope, not by what was live at once; ThreadSanitizer
// maps shadow memory for every page the program touches. There the peak of the live heap is
// counted instead, through the sanitizer's malloc and free hooks (both runtimes call them).

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OVRA_PEAK_MEMORY_FROM_HOOKS 1
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size (const volatile void* block);
#else
#define OVRA_PEAK_MEMORY_FROM_HOOKS 0
#endif

namespace ovra::test
{
#if OVRA_PEAK_MEMORY_FROM_HOOKS
namespace peakMemoryDetail
{
inline std::atomic<long long> live { 0 }, peak { 0 };

inline void onMalloc (const volatile void*, size_t size)
{
    const auto now = live.fetch_add ((long long) size, std::memory_order_relaxed) + (long long) size;

    for (auto p = peak.load (std::memory_order_relaxed); now > p && ! peak.compare_exchange_weak (p, now, std::memory_order_relaxed);)
    {
    }
}

inline void onFree (const volatile void* block)
{
    live.fetch_sub ((long long) __sanitizer_get_allocated_size (block), std::memory_order_relaxed);
}

inline bool installHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
    return installed;
}
} // namespace peakMemoryDetail
#endif

class PeakMemoryGrowth
{
public:
    PeakMemoryGrowth()
    {
#if OVRA_PEAK_MEMORY_FROM_HOOKS
        using namespace peakMemoryDetail;
        worked = installHooks();
        start = live.load();
        peak.store (start);
#else
        std::ofstream reset ("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        worked = reset.good();
        start = statusBytes ("VmRSS:");
#endif
    }

    /** The growth in bytes; -1 when it cannot be measured here. */
    juce::int64 get() const
    {
        if (! worked)
            return -1;

#if OVRA_PEAK_MEMORY_FROM_HOOKS
        return (juce::int64) peakMemoryDetail::peak.load() - start;
#else
        return statusBytes ("VmHWM:") - start;
#endif
    }

private:
    /** A line of /proc/self/status in kB, as bytes. */
    static juce::int64 statusBytes (const char* key)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (key, 0) == 0)
                return std::stoll (line.substr (std::strlen (key))) * 1024;

        return -1;
    }

    bool worked = false;
    juce::int64 start = 0;
};
} // namespace ovra::test
