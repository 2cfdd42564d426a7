/*
 * Keeps a fixed array of atomic entries plus a running count of those that are not -1. The
 * constructor registers the Wrapper functions, which convert script arguments and forward to the
 * C++ methods. Every later change of an entry goes through store(), the one place that adjusts the
 * count, so searches can answer for an empty list without a scan. The text methods work on a byte
 * image of the array.
 */
#include "scripting/objects/MidiList.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
void writeEntryBytes (juce::uint8* target, juce::uint32 value) noexcept
{
    // Shifting out the low byte first gives the same layout on any host: 258 becomes 2, 1, 0, 0,
    // and -1 becomes four bytes of 255.
    for (int b = 0; b < 4; ++b)
        target[b] = (juce::uint8) (value >> (8 * b));
}
} // namespace

struct MidiList::Wrapper
{
    // The cast is unchecked, so these functions may be registered only on a MidiList, as the
    // constructor does.
    static MidiList& self (ApiClass* a) { return *static_cast<MidiList*> (a); }

    static juce::var fill (ApiClass* a, juce::var v) { self (a).fill ((int) v); return {}; }
    static juce::var clear (ApiClass* a) { self (a).clear(); return {}; }
    static juce::var getValue (ApiClass* a, juce::var i) { return self (a).getValue ((int) i); }
    static juce::var getValueAmount (ApiClass* a, juce::var v) { return self (a).getValueAmount ((int) v); }
    static juce::var getIndex (ApiClass* a, juce::var v) { return self (a).getIndex ((int) v); }
    static juce::var isEmpty (ApiClass* a) { return self (a).isEmpty(); }
    static juce::var getNumSetValues (ApiClass* a) { return self (a).getNumSetValues(); }
    static juce::var setValue (ApiClass* a, juce::var i, juce::var v) { self (a).setValue ((int) i, (int) v); return {}; }
    static juce::var restoreFromBase64String (ApiClass* a, juce::var t) { self (a).restoreFromBase64String (t.toString()); return {}; }
    static juce::var getBase64String (ApiClass* a) { return self (a).getBase64String(); }
};

MidiList::MidiList (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 0)
{
    addFunction1 ("fill", Wrapper::fill);
    addFunction ("clear", Wrapper::clear);
    addFunction1 ("getValue", Wrapper::getValue);
    addFunction1 ("getValueAmount", Wrapper::getValueAmount);
    addFunction1 ("getIndex", Wrapper::getIndex);
    addFunction ("isEmpty", Wrapper::isEmpty);
    addFunction ("getNumSetValues", Wrapper::getNumSetValues);
    addFunction2 ("setValue", Wrapper::setValue);
    addFunction1 ("restoreFromBase64String", Wrapper::restoreFromBase64String);
    addFunction ("getBase64String", Wrapper::getBase64String);

    // Written directly rather than with fill(): store() compares with the previous entry, and the
    // count already starts at 0, which is right for an array full of -1.
    for (auto& v : values)
        v.store (-1, std::memory_order_relaxed);
}

MidiList::~MidiList() = default;

void MidiList::store (int index, int value) noexcept
{
    // The exchange returns exactly the value this call replaced, so two threads writing one entry
    // cannot both count the same change. Setting a fresh entry to 100 moves the count from 0 to 1,
    // changing it to 90 leaves it, and writing -1 takes it back to 0.
    const auto old = values[index].exchange (value, std::memory_order_acq_rel);

    if (old == -1 && value != -1)
        numSetValues.fetch_add (1, std::memory_order_acq_rel);
    else if (old != -1 && value == -1)
        numSetValues.fetch_sub (1, std::memory_order_acq_rel);
}

void MidiList::fill (int value)
{
    for (int i = 0; i < numEntries; ++i)
        store (i, value);
}

void MidiList::clear()
{
    fill (-1);
}

int MidiList::getValue (int index) const
{
    return juce::isPositiveAndBelow (index, numEntries) ? (int) values[index].load (std::memory_order_acquire) : -1;
}

int MidiList::getValueAmount (int value) const
{
    if (isEmpty())
        return value == -1 ? numEntries : 0;

    int n = 0;

    for (auto& v : values)
        if (v.load (std::memory_order_relaxed) == value)
            ++n;

    return n;
}

int MidiList::getIndex (int value) const
{
    // With just entry 0 set, getIndex (-1) finds the unset entry 1, but on an empty list it
    // returns -1 here.
    if (isEmpty())
        return -1;

    for (int i = 0; i < numEntries; ++i)
        if (values[i].load (std::memory_order_relaxed) == value)
            return i;

    return -1;
}

void MidiList::setValue (int index, int value)
{
    if (juce::isPositiveAndBelow (index, numEntries))
        store (index, value);
}

juce::String MidiList::getBase64String() const
{
    juce::uint8 bytes[numEntries * 4];

    for (int i = 0; i < numEntries; ++i)
        writeEntryBytes (bytes + 4 * i, (juce::uint32) values[i].load (std::memory_order_acquire));

    return juce::Base64::toBase64 (bytes, sizeof (bytes));
}

void MidiList::restoreFromBase64String (const juce::String& text)
{
    // The decoder writes over a copy of the current entries from the first byte on and stops at
    // the end of those bytes, so entries the text does not reach (and the high bytes of one it
    // reaches only partly) keep their values.
    struct EntryBytes : public juce::OutputStream
    {
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return position; }

        bool write (const void* data, size_t numBytes) override
        {
            auto* source = static_cast<const juce::uint8*> (data);

            // Bytes past the end are dropped, so an overlong text cannot write outside the array.
            for (size_t i = 0; i < numBytes && position < (juce::int64) sizeof (bytes); ++i)
                bytes[position++] = source[i];

            return position < (juce::int64) sizeof (bytes);
        }

        juce::uint8 bytes[numEntries * 4];
        juce::int64 position = 0;
    };

    EntryBytes out;

    for (int i = 0; i < numEntries; ++i)
        writeEntryBytes (out.bytes + 4 * i, (juce::uint32) values[i].load (std::memory_order_acquire));

    // A text of five bytes replaces entry 0 and the low byte of entry 1; if entry 1 was -1 and the
    // fifth byte is 7, it becomes -249.
    juce::Base64::convertFromBase64 (out, text);

    for (int i = 0; i < numEntries; ++i)
        store (i, (int) juce::ByteOrder::littleEndianInt (out.bytes + 4 * i));
}

} // namespace ScriptingObjects
} // namespace ovra
