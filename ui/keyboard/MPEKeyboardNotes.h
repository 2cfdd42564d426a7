#pragma once

#include <array>

namespace ovra
{

/** The notes an on-screen MPE keyboard holds: pressed with the mouse or touch, or arrived as
    MIDI. Message thread only (mouse events and the keyboard's asynchronous update), no lock. */
struct MPEKeyboardNote
{
    /** -1 for a note that came as MIDI: it matches every touch index. */
    int touchIndex = 0;
    int midiChannel = 0; // 1 to 16
    int noteNumber = 0;
    int startVelocity = 0;
    float pitchBend = 0.0f, pressure = 0.0f, slide = 0.0f;
    bool isPressed = false;

    /** Same note and channel, and the same touch or either one a MIDI note. */
    bool matches (const MPEKeyboardNote& other) const noexcept
    {
        return noteNumber == other.noteNumber && midiChannel == other.midiChannel
               && (touchIndex == other.touchIndex || touchIndex == -1 || other.touchIndex == -1);
    }
};

/** A fixed list of 256 slots; at most 255 notes count. The order of the notes is not kept when
    one is removed. */
class MPEKeyboardNoteList
{
public:
    static constexpr int numSlots = 256;

    /** Ignored when a held note matches. With 255 held the note lands in the last slot without
        being counted, so the next addition overwrites it. */
    void addNote (const MPEKeyboardNote& note) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (slots[(size_t) i].matches (note))
                return;

        slots[(size_t) count] = note;
        count = count + 1 < numSlots - 1 ? count + 1 : numSlots - 1;
    }

    /** The last note moves into the freed slot; an index outside the list does nothing. */
    void removeNoteAt (int index) noexcept
    {
        // The count never exceeds the last slot; saying so lets the compiler see the bounds.
        if (index < 0 || index >= count || count >= numSlots)
            return;

        --count;
        slots[(size_t) index] = slots[(size_t) count];
        slots[(size_t) count] = MPEKeyboardNote();
    }

    int size() const noexcept { return count; }
    const MPEKeyboardNote& operator[] (int index) const noexcept { return slots[(size_t) index]; }

    /** Whether a held note matches. */
    bool contains (const MPEKeyboardNote& note) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (slots[(size_t) i].matches (note))
                return true;

        return false;
    }

private:
    std::array<MPEKeyboardNote, numSlots> slots {};
    int count = 0;
};

} // namespace ovra
