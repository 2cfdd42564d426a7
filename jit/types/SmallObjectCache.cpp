#include "jit/types/SmallObjectCache.h"

#include "jit/types/SparePool.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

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

    // The chunk that new blocks are carved from, the bytes of it given out and its blocks.
    char* chunk;
    std::size_t chunkUsed;
    std::int64_t chunkBlocks;
};

thread_local CacheData cacheData {};

// Blocks that no freed one can serve are carved one after the other from a chunk, whatever their
// class: the nodes of a statement, made one after the other, then lie side by side, and a walk
// over a long body runs through memory in the order the body was read. Taken one by one from the
// heap, they lay wherever the last compiles' frees had left room: 40,000 locals compiled in turns
// with smaller programs took 130 ms that way, 106 ms in blocks carved in order. A chunk is aligned
// to its size, so that a block finds its chunk from its address, and is given up when the last of
// its blocks is freed, on whatever thread. An object kept after its compile keeps its
// chunk; the compiles that follow on the thread carve on from the same chunk.
constexpr std::size_t chunkSize = std::size_t (1) << 20;

// At the start of every chunk, on a cache line of its own: frees on other threads write it.
struct alignas (64) ChunkHeader
{
    // While its thread carves from it, the count holds a bias for the blocks still to come and
    // goes down by one for every block freed; the thread adds what it carved when it moves on.
    std::atomic<std::int64_t> count;
};

constexpr std::int64_t carvingBias = std::int64_t (1) << 48;

std::atomic<std::size_t> chunkBytes { 0 };

// Chunks come straight from the system, not from the heap: aligned blocks of a megabyte taken
// from and given back to the heap left holes between them that its other blocks broke up, and a
// process that compiled a function of 40,000 locals again and again grew by 10 to 18 MB a
// compile. Up to 64 freed chunks are kept for the next ones, whose pages are then mapped in
// already: a long function's compile mapped and faulted in every chunk of its tree anew (one of
// 40,000 locals takes 21, and with 16 kept faulted 1,280 pages in each time). A kept chunk's
// pages are marked free to take (MADV_FREE): the system takes them back only when it runs short
// of memory, and until then they are written again without a fault.
using SpareChunks = SparePool<void*, 64>;

// Frees may come while the statics of the process are destroyed: the pool has no destructor.
static_assert (std::is_trivially_destructible_v<SpareChunks>);

SpareChunks& getSpareChunks()
{
    static SpareChunks spares;
    return spares;
}

void* mapChunk()
{
    if (auto* spare = getSpareChunks().take())
        return spare;

    // Twice the size, then the parts before and after the aligned chunk go back.
    auto* mapped = ::mmap (nullptr, 2 * chunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        throw std::bad_alloc();

    const auto start = reinterpret_cast<std::uintptr_t> (mapped);
    const auto aligned = (start + chunkSize - 1) & ~(std::uintptr_t (chunkSize) - 1);

    if (aligned > start)
        ::munmap (mapped, aligned - start);

    if (const auto tail = start + 2 * chunkSize - (aligned + chunkSize); tail > 0)
        ::munmap (reinterpret_cast<void*> (aligned + chunkSize), tail);

    return reinterpret_cast<void*> (aligned);
}

char* newChunk (std::int64_t count)
{
    auto* memory = mapChunk();
    new (memory) ChunkHeader { { count } };
    chunkBytes.fetch_add (chunkSize, std::memory_order_relaxed);
    return static_cast<char*> (memory);
}

void freeChunk (ChunkHeader* h) noexcept
{
    h->~ChunkHeader();
    chunkBytes.fetch_sub (chunkSize, std::memory_order_relaxed);

    // All but the first page, whose header is written again as soon as the chunk is taken.
    static const auto pageBytes = static_cast<std::size_t> (::sysconf (_SC_PAGESIZE));
    ::madvise (reinterpret_cast<char*> (h) + pageBytes, chunkSize - pageBytes, MADV_FREE);

    if (void* chunk = h; ! getSpareChunks().keep (chunk))
        ::munmap (chunk, chunkSize);
}

ChunkHeader* chunkOf (const void* block) noexcept
{
    return reinterpret_cast<ChunkHeader*> (reinterpret_cast<std::uintptr_t> (block) & ~(std::uintptr_t (chunkSize) - 1));
}

void releaseToChunk (void* block) noexcept
{
    auto* h = chunkOf (block);

    if (h->count.fetch_sub (1, std::memory_order_acq_rel) == 1)
        freeChunk (h);
}

/** The thread carves no more from its chunk: from now on the count is the blocks in use, and a
    chunk none of whose blocks is in use goes back at once. The free lists hold blocks of the
    current chunk only (a freed block of another chunk goes back to it), and they go back to it
    now: kept, each would hold its chunk, and blocks of ever more chunks, freed here and there
    by the passes, held megabytes more after every compile of a long function. */
void retireChunk (CacheData& c) noexcept
{
    if (c.chunk == nullptr)
        return;

    for (auto*& list : c.lists)
    {
        while (list != nullptr)
        {
            auto* next = list->next;
            releaseToChunk (list);
            list = next;
        }
    }

    c.cachedBytes = 0;

    const auto change = c.chunkBlocks - carvingBias;

    if (auto* h = reinterpret_cast<ChunkHeader*> (c.chunk); h->count.fetch_add (change, std::memory_order_acq_rel) + change == 0)
        freeChunk (h);

    c.chunk = nullptr;
    c.chunkUsed = 0;
    c.chunkBlocks = 0;
}

/** A block of that class size from the thread's chunk, moving on to a new chunk when it is full.
    Without a cache (a thread that is ending) the block gets a chunk of its own. */
void* carveBlock (CacheData* c, std::size_t size)
{
    if (c == nullptr)
        return newChunk (1) + sizeof (ChunkHeader);

    if (c->chunk == nullptr || c->chunkUsed + size > chunkSize)
    {
        retireChunk (*c);
        c->chunk = newChunk (carvingBias);
        c->chunkUsed = sizeof (ChunkHeader);
    }

    auto* block = c->chunk + c->chunkUsed;
    c->chunkUsed += size;
    ++c->chunkBlocks;
    return block;
}

// Gives the blocks back when the thread ends.
struct CacheCleaner
{
    ~CacheCleaner()
    {
        cacheData.state = 2;
        retireChunk (cacheData);
    }
};

// Only a thread that allocates sets its cache up (which registers the cleaner, and may allocate
// for it): a thread that only frees, such as one that drops a compiled object, frees straight
// to the blocks' chunks.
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
    auto* cache = getCache (true);

    if (cache != nullptr)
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

    return carveBlock (cache, classSize (index));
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

    // Only blocks of the chunk being carved are kept, so what a thread keeps is bounded by one
    // chunk.
    if (cache == nullptr || reinterpret_cast<char*> (chunkOf (block)) != cache->chunk)
    {
        releaseToChunk (block);
        return;
    }

    auto* freeBlock = static_cast<FreeBlock*> (block);
    freeBlock->next = cache->lists[index];
    cache->lists[index] = freeBlock;
    cache->cachedBytes += classSize (index);
}

std::size_t SmallObjectCache::getNumChunkBytes() noexcept
{
    return SmallObjectCacheHelpers::chunkBytes.load (std::memory_order_relaxed);
}

std::size_t SmallObjectCache::getNumCachedBytes() noexcept
{
    auto* cache = SmallObjectCacheHelpers::getCache (false);
    return cache != nullptr ? cache->cachedBytes : 0;
}

} // namespace jit
} // namespace tumo
