#pragma once

#include <cstddef>

namespace tumo
{
namespace jit
{

/** Memory for the small objects a compile makes by the thousand and frees nearly all together
    (syntax-tree nodes, registers). Each thread keeps the blocks it frees, by size class, for the
    next objects of that class (only blocks of the chunk it carves from, so at most one chunk's
    worth); so a compile mostly takes the blocks of the last one instead of a trip through the
    heap for each object. Other blocks are carved one after the other from the thread's chunk of
    1 MB (mapped from the system, not from the heap), so that objects made one after the other lie
    side by side; a chunk is given up once all its blocks are freed (up to 64 are kept for the
    next compiles). An object may be freed on any thread (the block then waits in that thread's
    cache, or goes back to its chunk). */
struct SmallObjectCache
{
    static void* allocate (std::size_t size);
    static void release (void* block, std::size_t size) noexcept;

    /** False in AddressSanitizer builds, where every block goes straight back to the heap so
        that a use after free is still caught. */
    static bool isCaching() noexcept;

    /** The bytes of all threads' chunks that still hold a block in use or being carved (spare
        chunks not counted). */
    static std::size_t getNumChunkBytes() noexcept;

    /** The bytes the calling thread keeps for reuse. */
    static std::size_t getNumCachedBytes() noexcept;
};

/** Class-specific allocation through the cache. The size passed to the delete is the size of
    the object's own class (its destructor is virtual), which picks the same class the new did. */
#define TUMO_JIT_SMALL_OBJECT_ALLOCATION                                                                   \
    static void* operator new (std::size_t size) { return ::tumo::jit::SmallObjectCache::allocate (size); } \
    static void operator delete (void* block, std::size_t size) noexcept { ::tumo::jit::SmallObjectCache::release (block, size); }

} // namespace jit
} // namespace tumo
