#pragma once

namespace ovra
{

/** What a processor that follows a MIDI player asks that player while audio runs: whether it
    plays, where it is, and the length and time signature of the sequence it plays. The player
    implements it; followers that sit below the player's folder find it through the processor
    tree and never need the player's own type.

    Threads: every call on the audio thread; no allocation, no waiting. */
class MidiPlaybackSource
{
public:
    /** The current sequence's length and time signature. */
    struct Timeline
    {
        double lengthInQuarters = 0.0;
        double numerator = 4.0;
        double denominator = 4.0;
    };

    virtual ~MidiPlaybackSource() = default;

    /** False while the transport is stopped. */
    virtual bool isPlaybackRunning() const noexcept = 0;

    /** Fills the timeline of the current sequence; false (and nothing filled) when there is none. */
    virtual bool getPlaybackTimeline (Timeline& timeline) const noexcept = 0;

    /** The playback position as a fraction of the current sequence, 0 to 1. */
    virtual double getPlaybackPosition() const noexcept = 0;
};

} // namespace ovra
