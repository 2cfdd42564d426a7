#pragma once

#include <mutex>
#include <utility>

namespace tumo
{
namespace jit
{

/** Up to Capacity things a compile gave up, kept under a lock for the next compile on any
    thread. For a trivially destructible T the pool is too, and stays usable while the statics
    of the process are destroyed. */
template <typename T, int Capacity>
struct SparePool
{
    /** One kept, or an empty T. */
    T take()
    {
        const std::lock_guard<std::mutex> sl (lock);
        return size > 0 ? std::move (items[--size]) : T();
    }

    /** False when the pool is full: the thing stays the caller's. */
    bool keep (T& item)
    {
        const std::lock_guard<std::mutex> sl (lock);

        if (size >= Capacity)
            return false;

        items[size++] = std::move (item);
        return true;
    }

private:
    std::mutex lock;
    T items[Capacity] {};
    int size = 0;
};

} // namespace jit
} // namespace tumo
