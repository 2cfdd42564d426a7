/*
 * Mirrors the plain values found at a fixed list of addresses into atomic slots, so that another
 * thread can read them while the script goes on. The writer makes the sequence odd, fills the
 * slots and makes it even again; a reader accepts a slot only if it saw the same even number
 * before and after. Kinds that do not fit into 64 bits go through the engine pointer instead,
 * which a spin lock shares with detach.
 */
#include "scripting/engine/PublishedScriptValues.h"

#include "scripting/engine/OvraJavascriptEngine.h"

#include <cstring>

namespace ovra
{
// Keeps the addresses, not the values, so each variable must outlive the last publish.
PublishedScriptValues::PublishedScriptValues (OvraJavascriptEngine& e, const juce::Array<const juce::var*>& addresses)
    : slots (new Slot[(size_t) juce::jmax (1, addresses.size())]), numSlots (addresses.size()), engine (&e)
{
    for (int i = 0; i < numSlots; ++i)
        slots[(size_t) i].address = addresses.getUnchecked (i);
}

// Allows one writer at a time: the sequence is loaded and stored in separate steps, so overlapping
// calls could leave it even during a write.
void PublishedScriptValues::publish() noexcept
{
    // An odd sequence tells a reader that the slots are being written.
    const auto s = sequence.load (std::memory_order_relaxed);
    sequence.store (s + 1, std::memory_order_relaxed);
    // A reader that sees a slot value written below also finds the sequence changed at its second
    // look.
    std::atomic_thread_fence (std::memory_order_release);

    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[(size_t) i];
        const auto& v = *slot.address;
        juce::uint8 kind = otherValue;
        juce::uint64 bits = 0;

        if (v.isInt())
        {
            // Widened with its sign, so -1 sets all 64 bits and the reader's cast gives -1 again.
            kind = intValue;
            bits = (juce::uint64) (juce::int64) (int) v;
        }
        else if (v.isInt64())
        {
            kind = int64Value;
            bits = (juce::uint64) (juce::int64) v;
        }
        else if (v.isDouble())
        {
            kind = doubleValue;
            const double d = (double) v;
            // Copies the bit pattern; a numeric cast would turn 0.5 into 0.
            std::memcpy (&bits, &d, sizeof (d));
        }
        else if (v.isBool())
        {
            kind = boolValue;
            bits = (bool) v ? 1 : 0;
        }
        else if (v.isUndefined())
        {
            kind = undefinedValue;
        }
        else if (v.isVoid())
        {
            kind = voidValue;
        }

        slot.bits.store (bits, std::memory_order_relaxed);
        slot.kind.store (kind, std::memory_order_relaxed);
    }

    sequence.store (s + 2, std::memory_order_release);
    numPublishes.fetch_add (1, std::memory_order_relaxed);
}

bool PublishedScriptValues::readSlot (int index, juce::uint8& kind, juce::uint64& bits) const noexcept
{
    const auto& slot = slots[(size_t) index];

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);

        // An odd number uses up one of the eight attempts.
        if ((before & 1u) != 0)
            continue;

        kind = slot.kind.load (std::memory_order_relaxed);
        bits = slot.bits.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);

        // If the sequence was 4 and is now 5 or 6, kind and bits may stem from different
        // publishes.
        if (sequence.load (std::memory_order_relaxed) == before)
            return true;
    }

    return false;
}

bool PublishedScriptValues::readPublishedValue (int index, const juce::var* address, juce::var& result)
{
    if (! juce::isPositiveAndBelow (index, numSlots) || slots[(size_t) index].address != address)
        return false;

    juce::uint8 kind = notPublished;
    juce::uint64 bits = 0;

    // A write in progress each time: the caller keeps what it had.
    if (! readSlot (index, kind, bits))
        return false;

    switch (kind)
    {
        case intValue:       result = (int) (juce::int64) bits; return true;
        case int64Value:     result = (juce::int64) bits; return true;
        case boolValue:      result = bits != 0; return true;
        case voidValue:      result = juce::var(); return true;
        case undefinedValue: result = juce::var::undefined(); return true;

        case doubleValue:
        {
            double d;
            std::memcpy (&d, &bits, sizeof (d));
            result = d;
            return true;
        }

        // Reached by otherValue, and by notPublished before the first publish.
        default: break;
    }

    // Not a number: read at the address, only while the script's locks can be had at once.
    const juce::SpinLock::ScopedLockType sl (engineLock);
    return engine != nullptr && engine->readValueWithoutWaiting (*address, result);
}

bool PublishedScriptValues::readWithoutWaiting (const std::function<void()>& read)
{
    const juce::SpinLock::ScopedLockType sl (engineLock);
    return engine != nullptr && engine->inspectWithoutWaiting (read);
}

void PublishedScriptValues::detach()
{
    // Waits for a read that is using the engine; later ones find null.
    const juce::SpinLock::ScopedLockType sl (engineLock);
    engine = nullptr;
}
} // namespace ovra
