#pragma once

#include "jit/types/SmallObjectCache.h"

#include <cstring>
#include <utility>

namespace tumo
{
namespace jit
{

/** The children of a syntax-tree node: reference-counted pointers in order, nulls allowed. Up to
    two live inside the node itself, which is what nearly every node needs (an operation, an
    assignment, a cast, a reference has none): a separate block per node cost an allocation and a
    free each, and a tree walk a second cache line for every node it passes. More children move
    to a block from the small-object cache that doubles as it grows.

    Same rules as juce::ReferenceCountedArray where the nodes use it: an index out of range reads
    null; insert and set beyond the end append, set at a negative index does nothing; move takes
    an index in range and puts the element at the given place (the last one when out of range);
    the children are released last first, each taken out before its count drops. */
template <class Node>
class ChildList
{
public:
    ChildList() noexcept { items.inlineItems[0] = items.inlineItems[1] = nullptr; }

    ~ChildList()
    {
        while (numUsed > 0)
        {
            auto* last = data()[--numUsed];
            release (last);
        }

        if (numAllocated > 0)
            SmallObjectCache::release (items.heapItems, static_cast<std::size_t> (numAllocated) * sizeof (Node*));
    }

    int size() const noexcept { return numUsed; }

    Node* const* begin() const noexcept { return data(); }
    Node* const* end() const noexcept { return data() + numUsed; }

    Node* getObjectPointer (int index) const noexcept
    {
        return static_cast<unsigned> (index) < static_cast<unsigned> (numUsed) ? data()[index] : nullptr;
    }

    juce::ReferenceCountedObjectPtr<Node> operator[] (int index) const noexcept
    {
        return juce::ReferenceCountedObjectPtr<Node> (getObjectPointer (index));
    }

    int indexOf (const Node* n) const noexcept
    {
        const auto* d = data();

        for (int i = 0; i < numUsed; ++i)
            if (d[i] == n)
                return i;

        return -1;
    }

    bool contains (const Node* n) const noexcept { return indexOf (n) >= 0; }

    void add (Node* n)
    {
        insert (numUsed, n);
    }

    void insert (int index, Node* n)
    {
        if (numUsed == capacity())
            grow();

        auto* d = data();

        if (static_cast<unsigned> (index) < static_cast<unsigned> (numUsed))
            std::memmove (d + index + 1, d + index, static_cast<std::size_t> (numUsed - index) * sizeof (Node*));
        else
            index = numUsed;

        d[index] = n;
        ++numUsed;

        if (n != nullptr)
            n->incReferenceCount();
    }

    void set (int index, Node* n)
    {
        if (index < 0)
            return;

        if (index >= numUsed)
        {
            add (n);
            return;
        }

        if (n != nullptr)
            n->incReferenceCount();

        auto& slot = data()[index];
        auto* old = slot;
        slot = n;
        release (old);
    }

    void move (int from, int to) noexcept
    {
        if (from == to || static_cast<unsigned> (from) >= static_cast<unsigned> (numUsed))
            return;

        if (static_cast<unsigned> (to) >= static_cast<unsigned> (numUsed))
            to = numUsed - 1;

        auto* d = data();
        auto* moved = d[from];

        if (from < to)
            std::memmove (d + from, d + from + 1, static_cast<std::size_t> (to - from) * sizeof (Node*));
        else
            std::memmove (d + to + 1, d + to, static_cast<std::size_t> (from - to) * sizeof (Node*));

        d[to] = moved;
    }

private:
    static constexpr int numInline = 2;

    Node** data() noexcept { return numAllocated > 0 ? items.heapItems : items.inlineItems; }
    Node* const* data() const noexcept { return numAllocated > 0 ? items.heapItems : items.inlineItems; }
    int capacity() const noexcept { return numAllocated > 0 ? numAllocated : numInline; }

    static void release (Node* n)
    {
        if (n != nullptr && n->decReferenceCountWithoutDeleting())
            delete n;
    }

    void grow()
    {
        const auto newCapacity = numAllocated > 0 ? 2 * numAllocated : 4;
        auto** block = static_cast<Node**> (SmallObjectCache::allocate (static_cast<std::size_t> (newCapacity) * sizeof (Node*)));
        std::memcpy (block, data(), static_cast<std::size_t> (numUsed) * sizeof (Node*));

        if (numAllocated > 0)
            SmallObjectCache::release (items.heapItems, static_cast<std::size_t> (numAllocated) * sizeof (Node*));

        items.heapItems = block;
        numAllocated = newCapacity;
    }

    union Items
    {
        Node* inlineItems[numInline];
        Node** heapItems;
    } items;

    int numUsed = 0;
    int numAllocated = 0; // 0 while the children live inside the node

    ChildList (const ChildList&) = delete;
    ChildList& operator= (const ChildList&) = delete;
};

} // namespace jit
} // namespace tumo
