#pragma once

#include "scripting/engine/AssignableObject.h"
#include "scripting/engine/ScriptingObject.h"

#include <atomic>

namespace ovra
{
namespace ScriptingObjects
{

/** The script object "MidiList": 128 integers, one per note or controller number, -1 meaning "no
    value", with the number of set entries kept so that emptiness needs no scan. Scripts read and
    write it with methods or as `list[i]`.

    Every operation but the two text methods is allocation-free and lock-free, for MIDI callbacks
    on the audio thread. A list may be shared by callbacks on different threads (the audio and the
    message thread): each entry is an atomic 32-bit integer, and every change of an entry adjusts
    the count by what it actually replaced, so the count stays the number of set entries whatever
    the interleaving. Empty means a count of 0, read from the same atomic word. */
class MidiList : public ConstScriptingObject,
                 public AssignableObject
{
public:
    static constexpr int numEntries = 128;

    explicit MidiList (ScriptObjectOwner* owner);
    ~MidiList() override;

    juce::Identifier getObjectName() const override { return "MidiList"; }
    juce::String getDebugValue() const override { return "MidiList"; }

    void fill (int value);
    void clear();

    /** The entry at the index, -1 outside 0..127. */
    int getValue (int index) const;

    /** The number of entries equal to the value (for an empty list: 128 for -1, else 0). */
    int getValueAmount (int value) const;

    /** The lowest index holding the value; -1 when there is none or the list is empty. */
    int getIndex (int value) const;

    bool isEmpty() const noexcept { return numSetValues.load (std::memory_order_acquire) == 0; }
    int getNumSetValues() const noexcept { return numSetValues.load (std::memory_order_acquire); }

    /** Nothing for an index outside 0..127. */
    void setValue (int index, int value);

    /** The 128 entries as little-endian 32-bit integers in RFC 4648 base64 (684 characters). */
    juce::String getBase64String() const;

    /** Decodes the text over the entries from index 0 on; what the text does not reach (or where it
        stops at a character outside the alphabet) keeps its value. Nothing is reported. */
    void restoreFromBase64String (const juce::String& text);

    void assign (int index, juce::var newValue) override { setValue (index, (int) newValue); }
    juce::var getAssignedValue (int index) const override { return getValue (index); }
    int getCachedIndex (const juce::var& indexExpression) const override { return (int) indexExpression; }

private:
    struct Wrapper;

    /** Stores the value and moves the count by what it replaced. */
    void store (int index, int value) noexcept;

    std::atomic<juce::int32> values[numEntries];
    std::atomic<int> numSetValues { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiList)
};

} // namespace ScriptingObjects
} // namespace ovra
