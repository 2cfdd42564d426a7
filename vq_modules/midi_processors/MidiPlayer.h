#pragma once

#include "pools/PoolReference.h"
#include "vq_core/midi/MidiPlaybackSource.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/processor/TempoListener.h"
#include "vq_modules/midi_processors/OvraMidiSequence.h"

#include <atomic>

namespace ovra
{

/** Plays the current track of one of its sequences into the MIDI chain in sync with the host
    tempo, loops a range of it, records incoming notes over it and applies edits as undoable
    actions.

    Every note it plays is an artificial note-on whose note-off is scheduled in the same block
    (in the block itself or in the chain's waiting events), so stopping never leaves a note hanging
    and never has to search for one.

    Threads: preprocessing and processEvent on the audio thread; the sequence list under its own
    spin lock; the record buffer handed between the audio thread and the recording jobs by the
    atomic record state; file and pool work, conversions and edits never on the audio thread. */
class MidiPlayer : public MidiProcessor,
                   public TempoListener,
                   public MidiPlaybackSource
{
public:
    enum class PlayState { Stop, Play, Record };
    enum RecordState { Inactive, PreparationPending, Prepared, FlushPending };
    enum Attributes { CurrentPosition, CurrentSequence, CurrentTrack, LoopEnabled, LoopStart, LoopEnd, PlaybackSpeed };

    class SequenceListener
    {
    public:
        virtual ~SequenceListener() = default;
        virtual void sequenceLoaded (OvraMidiSequence::Ptr newSequence) = 0;
        virtual void sequencesCleared() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SequenceListener)
    };

    /** Replaces the current track with a list of events; undo puts back the events it found. */
    class EditAction : public juce::UndoableAction
    {
    public:
        EditAction (juce::WeakReference<MidiPlayer> player, const juce::Array<OvraEvent>& newContent, double sampleRate, double bpm);

        bool perform() override;
        bool undo() override;

    private:
        bool apply (const juce::Array<OvraEvent>& events);

        OvraMidiSequence::TimeSignature oldTimeSignature;
        juce::WeakReference<MidiPlayer> currentPlayer;
        juce::Array<OvraEvent> newEvents;
        juce::Array<OvraEvent> oldEvents;
        double sampleRate;
        double bpm;
        juce::Identifier sequenceId;
    };

    MidiPlayer (MainController* mc, const juce::String& id);
    ~MidiPlayer() override;

    static juce::Identifier getClassType() { return "MidiPlayer"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MIDI Player"; }
    juce::String getDescription() const override { return "A player for MIDI sequences."; }

    float getAttribute (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    // The chain calls the whole-buffer hook once per block before it passes the events on.
    bool wantsWholeBuffer() const override { return true; }
    void processEventBlock (OvraEventBuffer& buffer, int numSamples) override { preprocessBuffer (buffer, numSamples); }
    void preprocessBuffer (OvraEventBuffer& buffer, int numSamples);
    void processEvent (OvraEvent& e) override;

    void tempoChanged (double newTempo) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // Sequences
    OvraMidiSequence::Ptr getCurrentSequence() const;
    int getNumSequences() const;
    void addSequence (OvraMidiSequence::Ptr s, bool select = true);
    void clearSequences();
    void loadMidiFile (const PoolReference& reference);
    PoolReference getPoolReference() const;
    void addSequenceListener (SequenceListener* l);
    void removeSequenceListener (SequenceListener* l);
    void sendSequenceUpdateMessage (juce::NotificationType n);

    // Transport: each acts at a sample offset inside the current block.
    bool play (int timestamp = 0);
    bool stop (int timestamp = 0);
    bool record (int timestamp = 0);
    void finishRecording();
    PlayState getPlayState() const noexcept { return playState; }
    int getRecordState() const noexcept { return recordState.load(); }
    double getPlaybackPosition() const noexcept override;
    bool isPlaybackRunning() const noexcept override { return playState != PlayState::Stop; }
    bool getPlaybackTimeline (Timeline& timeline) const noexcept override;
    void updatePositionInCurrentSequence();

    // Editing
    bool flushEdit (const juce::Array<OvraEvent>& newEvents);
    void resetCurrentSequence();
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    bool saveAsMidiFile (const juce::String& referenceText, int trackIndex);

    /** Waits until the queued recording jobs have run (message thread; tests and shutdown). */
    void waitForRecordingJobs (int timeoutMs = 5000);

    const juce::Array<OvraEvent>& getRecordBuffer() const noexcept { return currentlyRecordedEvents; }

    /** The events recorded so far in this pass, copied while the audio thread may still append
        (the interface draws them). Any thread but the audio thread. */
    juce::Array<OvraEvent> getRecordedEventsCopy() const;

    /** Empties the record buffer; the next recording prepares a new one. Message thread. */
    void clearRecordBuffer() { resetRecordBuffer(); }

    /** Whether a finished recording is written into the current sequence as an undoable edit (on
        by default). Off, the recording only fills the record buffer. */
    void setWriteBackRecording (bool shouldWriteBack) noexcept { writeBackRecording.store (shouldWriteBack); }
    bool isWritingBackRecording() const noexcept { return writeBackRecording.load(); }

    /** Ends the notes that the player left waiting in its sound generator's MIDI chain for coming
        blocks: every waiting note-off moves to two samples before the end of a block, every
        waiting note-on is ignored, so nothing sounds on after a stop within the block. Takes the
        audio lock; any thread but the audio thread. */
    void endNotesOfCurrentBlock();

private:
    /** Shows on the console what loading or restoring a sequence refused. */
    void reportLoadWarnings (const OvraMidiSequence& s, const juce::String& source) const;

    double getBpmOrDefault() const;
    void runPreparationJob (bool copyExistingNotes);
    void runFlushJob (double position);
    void sendSequenceUpdateMessageSync();
    void resetRecordBuffer();

    mutable SimpleReadWriteLock lock;
    juce::Array<OvraEvent> currentlyRecordedEvents;
    // The copy for the interface reads the events below this count, which the audio thread
    // publishes after each append; the jobs and the reset hold the lock while they replace events.
    std::atomic<int> numPublishedRecordedEvents { 0 };
    mutable juce::CriticalSection recordCopyLock;
    std::atomic<bool> writeBackRecording { true };
    std::atomic<int> recordState { Inactive };
    int recordBufferCapacity = 0; // appends stop here, so the audio thread never grows the buffer
    std::unique_ptr<juce::UndoManager> ownUndoManager;
    juce::CriticalSection editLock;
    juce::UndoManager* undoManager = nullptr;
    juce::Array<PoolReference> loadedFiles;
    juce::Array<juce::WeakReference<SequenceListener>> sequenceListeners;
    int lastBlockSize = -1;
    juce::ReferenceCountedArray<OvraMidiSequence> sequences;
    PlayState playState = PlayState::Stop;
    std::atomic<double> ticksSincePlaybackStart { 0.0 };
    std::atomic<double> currentPosition { -1.0 };
    int currentSequenceIndex = -1;
    int currentTrackIndex = 0;
    bool loopEnabled = true;
    int timeStampForNextCommand = 0;
    double ticksPerSample = 0.0;
    int eventTimestampInBlock = 0;
    double playbackSpeed = 1.0;

    // The recording jobs run here, one at a time, off the audio thread. A command only sets a
    // flag and wakes the thread, so the audio thread can queue a job without allocating.
    class RecordingThread : public juce::Thread
    {
    public:
        explicit RecordingThread (MidiPlayer& p) : juce::Thread ("MIDI Recording"), player (p) {}
        void run() override;
        void queuePreparation() noexcept;
        void queueFlush (double position) noexcept;
        // The pending flags are read before the busy flag: a job taken between the two reads has
        // raised busy before it cleared its flag, so it cannot slip past unseen.
        bool isIdle() const noexcept { return ! preparationPending.load() && ! flushPending.load() && ! busy.load(); }

    private:
        MidiPlayer& player;
        std::atomic<bool> preparationPending { false }, flushPending { false }, busy { false };
        std::atomic<double> flushPosition { 0.0 };
    };

    RecordingThread recordingThread { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPlayer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPlayer)
};

} // namespace ovra
