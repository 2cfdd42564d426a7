#pragma once

#include <array>
#include <cstddef>

namespace ovra
{

/** A fixed-capacity list of unique elements that does not keep insertion order: the active voices
    of a sound generator, the active modulators of a modulator chain. Storage lives inside the
    object, so every operation is allocation-free and real-time safe. Not thread-safe: the owner
    uses it on one thread at a time (the audio thread while rendering).

    At most N - 1 elements are counted. An element inserted into a full list is written into the
    last slot without being counted, so it takes no part in iteration; the list never overflows.
    Removing an element moves the last counted element into its slot.

    T is a pointer or a small value type (a pair of two 64-bit words) compared with ==. */
template <typename T, int N>
class FixedUnorderedList
{
    static_assert (N > 1, "the list needs room for at least one counted element");

public:
    static constexpr int capacity = N;
    static constexpr int maxCount = N - 1;

    FixedUnorderedList() noexcept = default;

    /** Adds e unless it is already counted. Returns true when e was counted; false when it was
        already there or the list was full (then e only occupies the uncounted last slot). */
    bool insert (const T& e) noexcept
    {
        if (contains (e))
            return false;

        if (count < maxCount)
        {
            data[(std::size_t) count++] = e;
            return true;
        }

        data[(std::size_t) maxCount] = e;
        return false;
    }

    /** Removes e when it is counted: the last element moves into its slot, the vacated slot is
        emptied. Returns the new count; an element not in the list changes nothing. */
    int remove (const T& e) noexcept
    {
        const int index = indexOf (e);

        if (index >= 0)
        {
            const int last = count - 1;
            data[(std::size_t) index] = data[(std::size_t) last];
            data[(std::size_t) last] = T {};
            count = last;
        }

        return count;
    }

    bool contains (const T& e) const noexcept { return indexOf (e) >= 0; }

    int indexOf (const T& e) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (data[(std::size_t) i] == e)
                return i;

        return -1;
    }

    void clear() noexcept
    {
        data.fill (T {});
        count = 0;
    }

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    const T& operator[] (int index) const noexcept { return data[(std::size_t) index]; }

    const T* begin() const noexcept { return data.data(); }
    const T* end() const noexcept { return data.data() + count; }

private:
    std::array<T, (std::size_t) N> data {};
    int count = 0;
};

} // namespace ovra
