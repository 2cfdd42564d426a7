#pragma once

#include "devtools/debug/DebugInformation.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
class OvraJavascriptEngine;

/** The values at the fixed addresses of a compiled script (its registers and constants), as the
    thread that last ran the script left them, for the developer tools on the message thread.

    The script's thread writes the numbers and booleans among them into a fixed set of slots
    whenever it leaves the script (publish: the end of each callback, compile or evaluation), without allocating or locking: a sequence word around the
    writes lets a reader tell a consistent read from one that met a write, and such a reader tries
    again a few times and then gives up rather than wait. Values of other kinds (strings, arrays,
    objects) are not copied: a reader gets them from the address itself, only while it holds the
    script's locks by try-lock, through the engine.

    The slots are made once, when the script's debug list is built after a compile; publish runs
    inside the engine (its entry lock), as that build does. Readers keep the object alive through
    their records, so it can outlive the engine: detach makes it answer from the slots only. */
class PublishedScriptValues : public PublishedValueSource
{
public:
    PublishedScriptValues (OvraJavascriptEngine& engine, const juce::Array<const juce::var*>& addresses);

    int getNumSlots() const noexcept { return numSlots; }

    /** Copies the number and boolean values into their slots and marks the others (the script's
        thread, inside the engine). Allocates nothing, takes no lock. */
    void publish() noexcept;

    bool readPublishedValue (int slot, const juce::var* address, juce::var& result) override;

    /** Runs read inside the engine while the script's locks can be had at once (the root's and
        globals' properties, which the script changes on its own threads). */
    bool readWithoutWaiting (const std::function<void()>& read) override;

    /** The engine goes or has made new slots: values of other kinds are no longer read. */
    void detach();

    /** How many publishes ran (for tests and the tools). */
    int getNumPublishes() const noexcept { return numPublishes.load(); }

private:
    enum Kind : juce::uint8
    {
        notPublished,
        intValue,
        int64Value,
        doubleValue,
        boolValue,
        voidValue,
        undefinedValue,
        otherValue
    };

    struct Slot
    {
        const juce::var* address = nullptr;
        std::atomic<juce::uint64> bits { 0 };
        std::atomic<juce::uint8> kind { notPublished };
    };

    bool readSlot (int slot, juce::uint8& kind, juce::uint64& bits) const noexcept;

    std::unique_ptr<Slot[]> slots;
    const int numSlots;
    std::atomic<juce::uint32> sequence { 0 };
    std::atomic<int> numPublishes { 0 };

    juce::SpinLock engineLock;
    OvraJavascriptEngine* engine;

    JUCE_DECLARE_NON_COPYABLE (PublishedScriptValues)
};
} // namespace ovra
