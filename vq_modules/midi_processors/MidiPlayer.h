#pragma once

#include "vq_core/data/SimpleReadWriteLock.h"
#include "vq_core/midi/MidiProcessor.h"

namespace ovra
{

/** A MIDI sequence with its time signature and length. The length and the time signature are
    read under the sequence's read lock; setters take the write lock. Any thread. */
class OvraMidiSequence : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<OvraMidiSequence>;

    struct TimeSignature
    {
        double numBars = 0.0;
        double nominator = 4.0;
        double denominator = 4.0;
    };

    /** A fixed length when set; otherwise bars x 4 x numerator / denominator when there are bars;
        otherwise the last event's timestamp in ticks / 960; 0 without events. */
    double getLengthInQuarters() const;

    TimeSignature getTimeSignature() const;
    void setTimeSignature (TimeSignature newSignature);

    /** 0 clears the fixed length. */
    void setLengthInQuarters (double quarters);

    /** Events with timestamps in ticks (960 per quarter). */
    void setSequence (const juce::MidiMessageSequence& events);

private:
    mutable SimpleReadWriteLock lock;
    TimeSignature signature;
    double fixedLength = 0.0;
    juce::MidiMessageSequence sequence;
};

/** Plays MIDI sequences into its sound generator. This holds its sequences, the current one, the
    play state and the playback position as the other processors read them.

    Threads: the sequence list on the message thread under the player's write lock; the
    current sequence is read under the read lock from any thread; the play state and the
    position are atomics. */
class MidiPlayer : public MidiProcessor
{
public:
    enum class PlayState
    {
        Stop = 0,
        Play = 1,
        Record = 2
    };

    MidiPlayer (MainController* mc, const juce::String& id);
    ~MidiPlayer() override;

    static juce::Identifier getClassType() { return "MidiPlayer"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MIDI Player"; }
    juce::String getDescription() const override { return "A player for MIDI sequences."; }

    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}
    void processEvent (OvraEvent&) override {}

    /** The current sequence, or an empty reference when none is selected. */
    OvraMidiSequence::Ptr getCurrentSequence() const;

    void addSequence (OvraMidiSequence::Ptr sequence);
    /** 0-based; -1 selects none. */
    void setCurrentSequenceIndex (int index);

    PlayState getPlayState() const noexcept { return playState.load(); }
    void setPlayState (PlayState newState) noexcept { playState.store (newState); }

    /** The playback position as a fraction of the current sequence. */
    double getPlaybackPosition() const noexcept { return position.load(); }
    void setPlaybackPosition (double newPosition) noexcept { position.store (newPosition); }

private:
    mutable SimpleReadWriteLock sequenceLock;
    juce::ReferenceCountedArray<OvraMidiSequence> sequences;
    int currentIndex = -1;
    std::atomic<PlayState> playState { PlayState::Stop };
    std::atomic<double> position { 0.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPlayer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPlayer)
};

} // namespace ovra
