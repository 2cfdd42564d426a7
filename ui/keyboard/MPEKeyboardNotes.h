#pragma once

#include <array>

namespace ovra
{

/** One note an on-screen MPE keyboard holds: pressed with the mouse or a finger, or arrived as
    MIDI. Positions are in the keyboard's pixels. Message thread only (mouse events and the
    keyboard's asynchronous update), no lock. */
struct MPEKeyboardNote
{
    /** 1 for a note started on the keyboard, 0 for one that came as MIDI. */
    int fromTouch = 0;
    /** The mouse or touch source that holds the note; -1 for a note that came as MIDI, which
        matches every source. */
    int sourceIndex = -1;
    int channel = 0; // 1 to 16
    int noteNumber = 0;
    int slide = 64;    // controller 74
    int glide = 8192;  // 14-bit pitch wheel
    int strokeVelocity = 0;
    int liftVelocity = 0;
    int pressure = 0;  // 0 to 127
    int startX = 0, startY = 0;
    int currentX = 0, currentY = 0;

    /** Same note and channel, and the same source or either one a MIDI note. */
    bool matches (const MPEKeyboardNote& other) const noexcept
    {
        return noteNumber == other.noteNumber && channel == other.channel
               && (sourceIndex == other.sourceIndex || sourceIndex == -1 || other.sourceIndex == -1);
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
    MPEKeyboardNote& operator[] (int index) noexcept { return slots[(size_t) index]; }

    /** Forgets every note. */
    void clear() noexcept
    {
        for (int i = 0; i < count; ++i)
            slots[(size_t) i] = MPEKeyboardNote();

        count = 0;
    }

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
