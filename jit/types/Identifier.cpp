#include "jit/types/Identifier.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace tumo
{
namespace jit
{

const char Identifier::emptyText[1] = { 0 };

Identifier::Identifier (const char* text) : record (text != nullptr ? NameTable::intern (text, std::strlen (text)) : nullptr) {}

Identifier::Identifier (const juce::String& text) : record (NameTable::intern (text.toRawUTF8(), text.getNumBytesAsUTF8())) {}

Identifier::Identifier (juce::String::CharPointerType start, juce::String::CharPointerType end)
    : record (NameTable::intern (start.getAddress(), static_cast<size_t> (end.getAddress() - start.getAddress())))
{
}

Identifier::Identifier (const juce::Identifier& other) : Identifier (other.toString()) {}

Identifier Identifier::fromBytes (const char* start, size_t length)
{
    return Identifier (NameTable::intern (start, length));
}

/** A block of records, carved front to back; it goes back to the heap when the last of its
    records does. A text too long for a block of the usual size gets a block of its own. */
struct NameBlock
{
    static constexpr size_t usualBytes = 65536;

    size_t numBytes, used, numRecords;

    /** The records' bytes, right after the header (whose three words keep them 8-aligned). A
        pointer past the header rather than a trailing array member: the bounds checks know that
        member's size and take every record after the first for an overrun. */
    char* data() noexcept { return reinterpret_cast<char*> (this + 1); }

    static NameBlock* make (size_t numBytes)
    {
        static_assert (sizeof (NameBlock) % 8 == 0, "records start 8-aligned");
        auto* b = static_cast<NameBlock*> (std::malloc (sizeof (NameBlock) + numBytes));

        if (b == nullptr)
            throw std::bad_alloc();

        b->numBytes = numBytes;
        b->used = 0;
        b->numRecords = 0;
        return b;
    }
};

namespace
{
constexpr size_t recordBytes (size_t length)
{
    return (offsetof (Identifier::Record, text) + length + 1 + 7) & ~static_cast<size_t> (7);
}

uint64_t hashText (const char* text, size_t length) noexcept
{
    uint64_t h = 14695981039346656037ull;

    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char> (text[i])) * 1099511628211ull;

    return h ^ (h >> 29);
}

struct Table
{
    std::mutex lock;
    std::vector<Identifier::Record*> slots = std::vector<Identifier::Record*> (4096, nullptr);
    size_t numRecords = 0, numBlockBytes = 0;
    NameBlock* current = nullptr;

    Identifier::Record* find (const char* text, size_t length, uint64_t hash, size_t& slot) const noexcept
    {
        const auto mask = slots.size() - 1;

        for (slot = static_cast<size_t> (hash) & mask;; slot = (slot + 1) & mask)
        {
            auto* r = slots[slot];

            if (r == nullptr)
                return nullptr;

            if (r->hash == hash && r->length == length && std::memcmp (r->text, text, length) == 0)
                return r;
        }
    }

    Identifier::Record* add (const char* text, size_t length, uint64_t hash)
    {
        const auto bytes = recordBytes (length);

        if (current == nullptr || current->used + bytes > current->numBytes)
        {
            auto* b = NameBlock::make (std::max (NameBlock::usualBytes, bytes));
            numBlockBytes += b->numBytes;

            // A long text's block of its own leaves the current one in use.
            if (bytes <= NameBlock::usualBytes)
                current = b;

            b->used = 0;
            return place (b, text, length, hash, bytes);
        }

        return place (current, text, length, hash, bytes);
    }

    static Identifier::Record* place (NameBlock* b, const char* text, size_t length, uint64_t hash, size_t bytes)
    {
        auto* r = reinterpret_cast<Identifier::Record*> (b->data() + b->used);
        b->used += bytes;
        ++b->numRecords;
        new (&r->references) std::atomic<int32_t> (0);
        r->length = static_cast<uint32_t> (length);
        r->hash = hash;
        r->block = b;
        std::memcpy (r->text, text, length);
        r->text[length] = 0;
        return r;
    }

    /** Before the table grows: the records no identifier holds go, and the table is laid out
        again for the rest, larger until they fill at most a quarter of it (so that at least a
        quarter of the slots is added before the next sweep). */
    void sweepOrGrow()
    {
        std::vector<Identifier::Record*> kept;
        kept.reserve (numRecords);

        for (auto* r : slots)
        {
            if (r == nullptr)
                continue;

            if (r->references.load (std::memory_order_acquire) > 0)
            {
                kept.push_back (r);
                continue;
            }

            auto* b = r->block;

            if (--b->numRecords == 0)
            {
                // The block being carved stays while it has room, so that it is not made anew.
                if (b != current)
                {
                    numBlockBytes -= b->numBytes;
                    std::free (b);
                }
                else
                {
                    b->used = 0;
                }
            }
        }

        numRecords = kept.size();
        auto size = slots.size();

        while (numRecords * 4 >= size)
            size *= 2;

        slots.assign (size, nullptr);
        const auto mask = size - 1;

        for (auto* r : kept)
        {
            auto slot = static_cast<size_t> (r->hash) & mask;

            while (slots[slot] != nullptr)
                slot = (slot + 1) & mask;

            slots[slot] = r;
        }
    }
};

// Never destroyed: identifiers in statics of other files may be dropped after it would be.
Table& getTable()
{
    static auto* table = new Table();
    return *table;
}
} // namespace

Identifier::Record* NameTable::intern (const char* text, size_t length)
{
    if (length == 0)
        return nullptr;

    const auto hash = hashText (text, length);
    auto& t = getTable();
    const std::lock_guard<std::mutex> sl (t.lock);
    size_t slot = 0;

    if (auto* r = t.find (text, length, hash, slot))
    {
        r->references.fetch_add (1, std::memory_order_relaxed);
        return r;
    }

    // At most half full, so that a probe ends soon.
    if ((t.numRecords + 1) * 2 > t.slots.size())
    {
        t.sweepOrGrow();
        t.find (text, length, hash, slot);
    }

    auto* r = t.add (text, length, hash);
    r->references.store (1, std::memory_order_relaxed);
    t.slots[slot] = r;
    ++t.numRecords;
    return r;
}

size_t NameTable::getNumRecords()
{
    auto& t = getTable();
    const std::lock_guard<std::mutex> sl (t.lock);
    return t.numRecords;
}

size_t NameTable::getNumBlockBytes()
{
    auto& t = getTable();
    const std::lock_guard<std::mutex> sl (t.lock);
    return t.numBlockBytes;
}

} // namespace jit
} // namespace tumo
