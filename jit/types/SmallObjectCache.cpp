#include "jit/types/SmallObjectCache.h"

#include <cstdint>
#include <new>

namespace tumo
{
namespace jit
{

namespace SmallObjectCacheHelpers
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool caching = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool caching = false;
#else
constexpr bool caching = true;
#endif
#else
constexpr bool caching = true;
#endif

constexpr std::size_t granularity = 16;
constexpr std::size_t maxObjectSize = 512;
constexpr std::size_t numClasses = maxObjectSize / granularity;

// About twice what the largest compile of the benchmark keeps alive in nodes and registers.
constexpr std::size_t maxCachedBytes = std::size_t (1) << 20;

struct FreeBlock
{
    FreeBlock* next;
};

/** Asks for every cache line a block touches, to be written soon. */
inline void prefetchForWriting (const void* block, std::size_t size) noexcept
{
    constexpr std::uintptr_t lineSize = 64;
    const auto start = reinterpret_cast<std::uintptr_t> (block);

#if defined(__GNUC__) || defined(__clang__)
    for (auto line = start & ~(lineSize - 1); line < start + size; line += lineSize)
        __builtin_prefetch (reinterpret_cast<const void*> (line), 1, 3);
#else
    (void) start;
    (void) size;
#endif
}

constexpr std::size_t classIndex (std::size_t size) noexcept { return (size + granularity - 1) / granularity - 1; }
constexpr std::size_t classSize (std::size_t index) noexcept { return (index + 1) * granularity; }

// The cache of a thread: plain data, so that it needs no construction guard and can still be
// read by frees that run after the thread's destructors (state 2). State 0: not used yet.
struct CacheData
{
    FreeBlock* lists[numClasses];
    std::size_t cachedBytes;
    int state;
};

thread_local CacheData cacheData {};

// Gives the blocks back when the thread ends.
struct CacheCleaner
{
    ~CacheCleaner()
    {
        cacheData.state = 2;

        for (auto*& list : cacheData.lists)
        {
            while (list != nullptr)
            {
                auto* next = list->next;
                ::operator delete (list);
                list = next;
            }
        }

        cacheData.cachedBytes = 0;
    }
};

// Only a thread that allocates sets its cache up (which registers the cleaner, and may allocate
// for it): a thread that only frees, such as one that drops a compiled object, frees straight
// to the heap.
CacheData* getCache (bool setUp) noexcept
{
    auto* cache = &cacheData;

    if (cache->state == 1)
        return cache;

    if (cache->state == 2 || ! setUp)
        return nullptr;

    static thread_local CacheCleaner cleaner;
    (void) cleaner;
    cache->state = 1;
    return cache;
}
} // namespace SmallObjectCacheHelpers

bool SmallObjectCache::isCaching() noexcept
{
    return SmallObjectCacheHelpers::caching;
}

void* SmallObjectCache::allocate (std::size_t size)
{
    using namespace SmallObjectCacheHelpers;

    if (! caching || size == 0 || size > maxObjectSize)
        return ::operator new (size);

    const auto index = classIndex (size);

    if (auto* cache = getCache (true))
    {
        if (auto* block = cache->lists[index])
        {
            auto* next = block->next;
            cache->lists[index] = next;
            cache->cachedBytes -= classSize (index);

            // The list runs through blocks freed at the end of the last compile, which are out
            // of the caches when another program ran in between: fetching the next block while
            // this one is built keeps the misses from forming a chain, one per object.
            if (next != nullptr)
                prefetchForWriting (next, classSize (index));

            return block;
        }
    }

    return ::operator new (classSize (index));
}

void SmallObjectCache::release (void* block, std::size_t size) noexcept
{
    using namespace SmallObjectCacheHelpers;

    if (block == nullptr)
        return;

    if (! caching || size == 0 || size > maxObjectSize)
    {
        ::operator delete (block);
        return;
    }

    const auto index = classIndex (size);
    auto* cache = getCache (false);

    if (cache == nullptr || cache->cachedBytes + classSize (index) > maxCachedBytes)
    {
        ::operator delete (block);
        return;
    }

    auto* freeBlock = static_cast<FreeBlock*> (block);
    freeBlock->next = cache->lists[index];
    cache->lists[index] = freeBlock;
    cache->cachedBytes += classSize (index);
}

std::size_t SmallObjectCache::getNumCachedBytes() noexcept
{
    auto* cache = SmallObjectCacheHelpers::getCache (false);
    return cache != nullptr ? cache->cachedBytes : 0;
}

} // namespace jit
} // namespace tumo
