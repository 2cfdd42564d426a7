#pragma once

#include "vq_core/data/RestorableObject.h"
#include "vq_core/data/SimpleReadWriteLock.h"
#include "vq_core/events/OvraEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace ovra
{

/** MIDI content for the player: one or more tracks in 960 ticks per quarter, a time signature with
    a loop range, an optional fixed length, an id, the track that plays and a play cursor into it.

    The audio thread reads the tracks (next event, length) while another thread replaces them; the
    spin lock inside keeps the track list consistent. The cursor and the current track index are
    plain values moved by whichever thread plays or issues a transport command. */
class OvraMidiSequence : public juce::ReferenceCountedObject,
                         public RestorableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<OvraMidiSequence>;

    static constexpr int ticksPerQuarter = 960;

    struct TimeSignature : public RestorableObject
    {
        double numBars = 0.0;     // 0: not set
        double nominator = 4.0;
        double denominator = 4.0;
        double loopStart = 0.0;   // normalised
        double loopEnd = 1.0;

        double getNumQuarters() const noexcept { return numBars / denominator * 4.0 * nominator; }

        /** The shortest loop, normalised: one beat. Without bars there is no beat to measure. */
        double getShortestLoop() const noexcept;

        /** Gives the loop range at least the shortest loop inside 0 ... 1 (without bars any
            range stays). */
        void keepShortestLoop() noexcept;

        /** A metre needs a positive, finite number of beats and beat value. */
        static bool isUsableMetre (double nominatorToUse, double denominatorToUse) noexcept;

        juce::ValueTree exportAsValueTree() const override;
        void restoreFromValueTree (const juce::ValueTree& v) override;

        /** The restore, returning what it refused: values that cannot be used (a 0 beat value,
            negative or non-finite bars, a non-finite loop point) keep the current ones, and the
            loop keeps its shortest length. */
        juce::StringArray restoreChecked (const juce::ValueTree& v);
    };

    OvraMidiSequence();
    ~OvraMidiSequence() override;

    // Length, in ticks: the fixed length, else the bars, else the last event over all tracks.
    double getLength() const;
    // Length in quarters; its last fallback looks at the first track only.
    double getLengthInQuarters() const;
    void setLengthInQuarters (double numQuarters);
    void setLengthFromTimeSignature (const TimeSignature& s);

    TimeSignature getTimeSignature() const;
    TimeSignature& getTimeSignatureObject() noexcept { return signature; }

    juce::Identifier getId() const { return id; }
    void setId (const juce::Identifier& newId) { id = newId; }

    int getNumTracks() const;
    // -1 is the current track; null outside the list.
    const juce::MidiMessageSequence* getReadPointer (int trackIndex = -1) const;
    int getCurrentTrackIndex() const noexcept { return currentTrackIndex; }
    void setCurrentTrackIndex (int index);

    void resetPlayback() noexcept { lastPlayedIndex = -1; }
    void setPlaybackPosition (double normalisedPosition);
    int getLastPlayedIndex() const noexcept { return lastPlayedIndex; }

    /** The next event of the current track inside [start, end) ticks, wrapping at the loop end.
        Audio thread; allocation-free. */
    juce::MidiMessageSequence::MidiEventHolder* getNextEvent (juce::Range<double> tickRange);

    /** getNextEvent for a caller that holds getLock() for reading, so that the returned events
        stay valid until it lets go (the player, for the events of one block). */
    juce::MidiMessageSequence::MidiEventHolder* getNextEventWhileLocked (juce::Range<double> tickRange);
    SimpleReadWriteLock& getLock() const noexcept { return lock; }

    /** The notes of the current track that have a note-off, one rectangle per run of
        overlapping notes of a pitch, in the order they start: normalised (0 ... 1 in time, a
        row of 1/128 per pitch, 127 at the top), or mapped into targetBounds when it is not
        empty. With fitToPitchRange the rows span only the pitches used, lowest to highest. Linear
        in the number of notes. */
    juce::RectangleList<float> getRectangleList (juce::Rectangle<float> targetBounds, bool fitToPitchRange = false) const;

    /** Counts every change of the tracks, the current track or the length, so that views can
        keep what they drew from the notes until it moves. Any thread. */
    juce::uint32 getContentVersion() const noexcept { return contentVersion.load (std::memory_order_acquire); }

    void loadFrom (const juce::MidiFile& file);
    void loadFromEventList (const juce::Array<OvraEvent>& events, double bpm, double sampleRate);
    juce::Array<OvraEvent> getEventList (double sampleRate, double bpm) const;

    void swapCurrentSequence (juce::MidiMessageSequence* newSequence);
    void createEmptyTrack();

    // A MIDI file of all tracks in a private folder of the temporary folder; the caller deletes it.
    juce::File writeToTempFile() const;
    /** The current user's own folder for temporary MIDI files (made on first use, readable by
        that user only). */
    static juce::File getTempFolder();

    /** What the last `loadFrom` or restore refused or replaced (for example a 0/4 time signature
        read as 4/4), one line each; the caller shows them. */
    const juce::StringArray& getLoadWarnings() const noexcept { return loadWarnings; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    static int getSamplesPerQuarter (double sampleRate, double bpm) noexcept;

private:
    const juce::MidiMessageSequence* getTrackUnlocked (int trackIndex) const;
    double getLengthUnlocked() const;
    int getFirstIndexAtOrAfter (const juce::MidiMessageSequence& track, double ticks) const noexcept;

    TimeSignature signature;
    mutable SimpleReadWriteLock lock;
    juce::Identifier id;
    juce::OwnedArray<juce::MidiMessageSequence> tracks;
    int currentTrackIndex = 0;
    std::atomic<juce::uint32> contentVersion { 0 };
    std::atomic<int> lastPlayedIndex { -1 }; // moved by the audio thread and by transport commands
    double artificialLengthInQuarters = -1.0;
    juce::StringArray loadWarnings;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OvraMidiSequence)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraMidiSequence)
};

} // namespace ovra
