/*
 * Plays MIDI sequences into the audio engine's event buffer, records incoming notes back into
 * them, and loads, saves and restores them. Commands such as play, stop and record set the play
 * state and a start offset; preprocessBuffer then moves the position on block by block and turns
 * sequence notes into engine events. While recording, processEvent appends notes to a buffer that
 * a background thread prepares beforehand and writes back afterwards through flushEdit.
 * recordState decides who may touch that buffer: the audio thread appends only in Prepared, and
 * the recording thread owns it while a preparation or flush is pending. Content changes go through
 * EditAction, which replaces the whole event list so that it can be undone.
 */
#include "vq_modules/midi_processors/MidiPlayer.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/SharedPool.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/events/EventIdHandler.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/LockHelpers.h"

#include <algorithm>
#include <cmath>

namespace ovra
{

namespace
{
constexpr int ticksPerQuarter = OvraMidiSequence::ticksPerQuarter;
// Enough to notice a repeat: if the events of a block come round in a cycle, the first one
// remembered is met again, however many followed it.
constexpr int numRememberedEvents = 16;
// Room for new events on top of the notes copied from the sequence, allocated before recording so
// that processEvent can append into existing storage.
constexpr int minRecordBufferSize = 2048;

int clampTimestamp (double samples) noexcept
{
    // The limit is applied while the value is still a double, because converting a double beyond
    // the int range is undefined behaviour.
    return (int) juce::jlimit (0.0, (double) OvraEvent::maxTimestamp, samples);
}

MidiFilePool* mainMidiPool (MainController* mc)
{
    auto* collection = mc != nullptr ? mc->getMainFileHandler().getPoolCollection() : nullptr;
    return collection != nullptr ? &collection->getMidiFilePool() : nullptr;
}

// A copy of a track of a file with this time format, in 960 ticks per quarter.
juce::MidiMessageSequence inPlayerTicks (const juce::MidiMessageSequence& track, short timeFormat)
{
    juce::MidiMessageSequence copy (track);

    // Only a positive time format counts ticks per quarter; a negative one is SMPTE time and is
    // left as it is. For a format of 480, a time stamp of 240 becomes 240 * 960 / 480 = 480.
    if (timeFormat > 0 && timeFormat != ticksPerQuarter)
        for (auto* e : copy)
            e->message.setTimeStamp (e->message.getTimeStamp() * ticksPerQuarter / timeFormat);

    return copy;
}


} // namespace

// ---------------------------------------------------------------------------------------------
// EditAction

MidiPlayer::EditAction::EditAction (juce::WeakReference<MidiPlayer> p, const juce::Array<OvraEvent>& newContent, double rate, double tempo)
    : currentPlayer (std::move (p)), newEvents (newContent), sampleRate (rate), bpm (tempo)
{
    // The old content is captured here, before perform() changes anything. Old and new lists are
    // both in samples at this rate and tempo, and apply() converts them back with the same pair,
    // so a later tempo change does not shift an undo.
    if (auto* player = currentPlayer.get())
    {
        if (auto s = player->getCurrentSequence())
        {
            oldEvents = s->getEventList (sampleRate, bpm);
            oldTimeSignature = s->getTimeSignature();
            sequenceId = s->getId();
        }
    }
}

// Shared by perform and undo: replaces the current sequence's whole content with the given list.
// It returns false and changes nothing if the player is gone or another sequence has become
// current.
bool MidiPlayer::EditAction::apply (const juce::Array<OvraEvent>& events)
{
    auto* player = currentPlayer.get();

    if (player == nullptr)
        return false;

    auto s = player->getCurrentSequence();

    // The id ties the edit to the sequence it was made for; without it, an undo after switching
    // sequences would overwrite the wrong one.
    if (s == nullptr || s->getId() != sequenceId)
        return false;

    s->loadFromEventList (events, bpm, sampleRate);
    // The length is set again from the captured time signature, so it does not depend on where the
    // last event of the new list lies.
    s->setLengthFromTimeSignature (oldTimeSignature);
    // ticksSincePlaybackStart is mapped onto the reloaded sequence again, because the reload
    // replaced the content the position referred to.
    player->updatePositionInCurrentSequence();
    player->sendSequenceUpdateMessage (juce::sendNotificationAsync);
    return true;
}

bool MidiPlayer::EditAction::perform() { return apply (newEvents); }
bool MidiPlayer::EditAction::undo() { return apply (oldEvents); }

// ---------------------------------------------------------------------------------------------
// MidiPlayer

MidiPlayer::MidiPlayer (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id),
      ownUndoManager (std::make_unique<juce::UndoManager>()),
      undoManager (ownUndoManager.get())
{
    for (auto name : { "Stop", "Play", "Record", "CurrentPosition", "CurrentSequence", "CurrentTrack", "ClearSequences", "PlaybackSpeed" })
        parameterNames.add (name);

    // Called once by hand, because the listener added next only hears of later tempo changes.
    tempoChanged (getBpmOrDefault());

    if (mc != nullptr)
        mc->addTempoListener (this);

    // Started last, since its jobs use the player's members from the first pass on.
    recordingThread.startThread();
}

MidiPlayer::~MidiPlayer()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);

    // The thread has to end before the members below are torn down: its jobs read the sequences
    // and write to the record buffer.
    recordingThread.stopThread (5000);
    // From here on weak references to the player yield null, so a queued sequence update or an old
    // EditAction does nothing.
    masterReference.clear();
    sequenceListeners.clear();
    loadedFiles.clear();
    currentlyRecordedEvents.clear();
    sequences.clear();
    // undoManager may point to ownUndoManager, so the plain pointer is dropped before the object
    // it could refer to.
    undoManager = nullptr;
    ownUndoManager.reset();
}

double MidiPlayer::getBpmOrDefault() const
{
    auto* mc = getMainController();
    const auto bpm = mc != nullptr ? mc->getBpm() : 120.0;
    return bpm > 0.0 ? bpm : 120.0;
}

// Sequence and track numbers count from 1 outside and from 0 inside, so a CurrentSequence of 0
// means that none is selected. Without a sequence the loop reads as the full range, 0 to 1.
float MidiPlayer::getAttribute (int index) const
{
    auto s = getCurrentSequence();

    switch (index)
    {
        case CurrentPosition: return (float) getPlaybackPosition();
        case CurrentSequence: return (float) (currentSequenceIndex + 1);
        case CurrentTrack: return (float) (currentTrackIndex + 1);
        case LoopEnabled: return loopEnabled ? 1.0f : 0.0f;
        case LoopStart: return s != nullptr ? (float) s->getTimeSignature().loopStart : 0.0f;
        case LoopEnd: return s != nullptr ? (float) s->getTimeSignature().loopEnd : 1.0f;
        case PlaybackSpeed: return (float) playbackSpeed;
        default: return 0.0f;
    }
}

AttributeRange MidiPlayer::getAttributeRange (int index) const
{
    switch (index)
    {
        case CurrentPosition:
        case LoopEnabled:
        case LoopStart:
        case LoopEnd: return AttributeRange::unit();
        case CurrentSequence:
        case CurrentTrack: return { 0.0f, 65536.0f };
        case PlaybackSpeed: return { 0.0f, 16.0f };
        default: return AttributeRange::any();
    }
}

void MidiPlayer::applyInternalAttribute (int index, float v)
{
    switch (index)
    {
        case CurrentPosition:
        {
            if (auto s = getCurrentSequence())
            {
                const auto sig = s->getTimeSignature();
                const auto p = juce::jlimit ((float) sig.loopStart, (float) sig.loopEnd, v);
                ticksSincePlaybackStart = s->getLengthInQuarters() * ticksPerQuarter * (double) p;
                updatePositionInCurrentSequence();
            }
            break;
        }
        case CurrentSequence:
        {
            {
                // The lock covers only the size check and the index change. It is released before
                // resetRecordBuffer, which may wait for a recording job that needs the same lock
                // to fetch the current sequence.
                SimpleReadWriteLock::ScopedReadLock sl (lock);
                // A value of 0 gives -1, no sequence. With three sequences, 3 gives index 2 and 9
                // is limited to 2 as well; with none, every value ends at -1.
                currentSequenceIndex = juce::jlimit (-1, sequences.size() - 1, (int) (v - 1.0f));
            }
            resetRecordBuffer();
            updatePositionInCurrentSequence();
            break;
        }
        case CurrentTrack:
        {
            // Both 0 and 1 select the first track, since there is no state without a track.
            currentTrackIndex = juce::jmax (0, (int) (v - 1.0f));

            if (auto s = getCurrentSequence())
                s->setCurrentTrackIndex (currentTrackIndex);

            // The buffered events belong to the track recorded so far, so they are dropped with
            // the change.
            resetRecordBuffer();
            break;
        }
        case LoopEnabled:
            loopEnabled = v > 0.5f;
            break;
        case LoopStart:
        {
            if (auto s = getCurrentSequence())
            {
                auto& sig = s->getTimeSignatureObject();
                const auto value = juce::jlimit (0.0, 1.0, (double) v);
                // The loop start gives way to the end, not the other way round: with an end of 0.5
                // and a shortest loop of 0.1, a requested start of 0.9 becomes 0.4.
                sig.loopStart = juce::jmin (sig.loopEnd - sig.getShortestLoop(), value);
                sig.loopEnd = juce::jmax (sig.loopEnd, sig.loopStart);
            }
            updatePositionInCurrentSequence();
            break;
        }
        case LoopEnd:
        {
            if (auto s = getCurrentSequence())
            {
                auto& sig = s->getTimeSignatureObject();
                const auto value = juce::jlimit (0.0, 1.0, (double) v);
                // Here the start stays and the end gives way: with a start of 0.5 and a shortest
                // loop of 0.1, a requested end of 0.2 becomes 0.6.
                sig.loopEnd = juce::jmax (value, sig.loopStart + sig.getShortestLoop());
                sig.loopStart = juce::jmin (sig.loopStart, sig.loopEnd);
            }
            updatePositionInCurrentSequence();
            break;
        }
        case PlaybackSpeed:
        {
            if ((double) v != playbackSpeed)
            {
                // The lower limit keeps the speed above zero, because preprocessBuffer divides by
                // it when it turns ticks into sample offsets.
                playbackSpeed = juce::jlimit (0.1, 10.0, (double) v);

                // The scheduled note-offs were timed for the old speed.
                if (auto* mc = getMainController())
                    mc->requestAllNotesOff();
            }
            break;
        }
        default:
            break;
    }
}

void MidiPlayer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MidiProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    // The ticks per sample depend on the sample rate as well as on the tempo, so they are worked
    // out again when the rate may have changed.
    tempoChanged (getBpmOrDefault());
}

void MidiPlayer::tempoChanged (double newTempo)
{
    const auto samplesPerQuarter = OvraMidiSequence::getSamplesPerQuarter (getSampleRate(), newTempo);
    // At 48000 Hz and 120 bpm a quarter lasts 24000 samples, which gives 960 / 24000 = 0.04 ticks
    // per sample. If no quarter length is known the result is 0 and the position stands still.
    ticksPerSample = samplesPerQuarter > 0 ? (double) ticksPerQuarter / (double) samplesPerQuarter : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Sequences

OvraMidiSequence::Ptr MidiPlayer::getCurrentSequence() const
{
    // The counted pointer is taken under the lock, so a clearSequences on another thread cannot
    // free the sequence between the lookup and its use. Callers must expect null, as when the
    // index is -1.
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return sequences[currentSequenceIndex];
}

int MidiPlayer::getNumSequences() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return sequences.size();
}

void MidiPlayer::addSequence (OvraMidiSequence::Ptr s, bool select)
{
    {
        SimpleReadWriteLock::ScopedWriteLock sl (lock);
        sequences.add (s);

        // The index changes under the same write lock as the list, so no reader sees the new index
        // with the old list.
        if (select)
            currentSequenceIndex = sequences.size() - 1;
    }

    if (select)
        sendChangeMessage();

    sendSequenceUpdateMessage (juce::sendNotificationAsync);
}

void MidiPlayer::clearSequences()
{
    // Only the player's own history is cleared. Edits left in another undo manager are refused by
    // EditAction::apply once their sequence is no longer the current one.
    if (undoManager == ownUndoManager.get())
        ownUndoManager->clearUndoHistory();

    {
        SimpleReadWriteLock::ScopedWriteLock sl (lock);
        sequences.clear();
        currentSequenceIndex = -1;
    }

    // Entry i of loadedFiles names the source of sequence i, as getPoolReference and
    // exportAsValueTree read them, so the two lists are emptied together.
    loadedFiles.clear();
    resetRecordBuffer();
}

void MidiPlayer::resetRecordBuffer()
{
    // A queued job still owns the buffer; it finds the state changed and the next record starts anew.
    const auto state = recordState.load();

    if (state == PreparationPending || state == FlushPending)
        waitForRecordingJobs();

    // Inactive first, so that the audio thread stops appending before the buffer is emptied.
    recordState.store (Inactive);
    // The lock keeps getRecordedEventsCopy from reading while the list is emptied. The published
    // count drops first, and clearQuick keeps the storage allocated.
    const juce::ScopedLock sl (recordCopyLock);
    numPublishedRecordedEvents.store (0);
    currentlyRecordedEvents.clearQuick();
}

void MidiPlayer::loadMidiFile (const PoolReference& reference)
{
    // Expansions carry no pools of their own here, so every reference goes to the main pool.
    auto* pool = mainMidiPool (getMainController());

    if (pool == nullptr)
        return;

    auto handle = pool->loadFromReference (reference, MidiFilePool::FindOrLoadWeak);

    if (auto* shared = handle.getData())
    {
        const auto* file = &shared->getFile();
        // Added together with the sequence below, so that the reference sits at the same index as
        // the sequence it describes.
        loadedFiles.add (reference);
        OvraMidiSequence::Ptr s = new OvraMidiSequence();
        s->loadFrom (*file);
        reportLoadWarnings (*s, reference.getReferenceString());
        addSequence (s, true);
    }

    if (reference.isValid())
        pool->releaseIfUnused (handle);
}

void MidiPlayer::reportLoadWarnings (const OvraMidiSequence& s, const juce::String& source) const
{
    if (auto* mc = getMainController())
        for (const auto& w : s.getLoadWarnings())
            mc->writeToConsole (getId() + ": " + (source.isNotEmpty() ? source + ": " : juce::String()) + w);
}

PoolReference MidiPlayer::getPoolReference() const
{
    return loadedFiles[currentSequenceIndex];
}

void MidiPlayer::addSequenceListener (SequenceListener* l)
{
    sequenceListeners.addIfNotAlreadyThere (l);
}

void MidiPlayer::removeSequenceListener (SequenceListener* l)
{
    sequenceListeners.removeAllInstancesOf (l);
}

void MidiPlayer::sendSequenceUpdateMessage (juce::NotificationType n)
{
    if (n == juce::sendNotificationAsync)
    {
        // The player may be deleted before the message thread gets to the callback, so only a weak
        // reference travels with it.
        juce::WeakReference<MidiPlayer> safe (this);

        juce::MessageManager::callAsync ([safe]() {
            if (auto* p = safe.get())
                p->sendSequenceUpdateMessageSync();
        });
    }
    else
    {
        sendSequenceUpdateMessageSync();
    }
}

void MidiPlayer::sendSequenceUpdateMessageSync()
{
    auto s = getCurrentSequence();

    for (auto& l : sequenceListeners)
    {
        // Listeners are held weakly: one that was deleted without being removed reads as null and
        // is skipped.
        if (auto* listener = l.get())
        {
            if (s != nullptr)
                listener->sequenceLoaded (s);
            else
                listener->sequencesCleared();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Transport

bool MidiPlayer::play (int timestamp)
{
    sendPooledChangeMessage();

    auto s = getCurrentSequence();

    if (s == nullptr)
        return false;

    // Going from recording to playback keeps currentPosition, so playback carries on from there
    // while the flush is queued. From any other state the sequence starts again at 0.
    if (playState == PlayState::Record)
    {
        finishRecording();
    }
    else
    {
        currentPosition = 0.0;
        s->resetPlayback();
    }

    playState = PlayState::Play;
    timeStampForNextCommand = timestamp;
    ticksSincePlaybackStart = 0.0;
    return true;
}

bool MidiPlayer::stop (int timestamp)
{
    sendPooledChangeMessage();

    auto s = getCurrentSequence();

    if (s == nullptr)
        return false;

    // This has to come before currentPosition is set to -1, because finishRecording hands the
    // current position to the flush as the end of the recorded pass.
    if (playState == PlayState::Record)
        finishRecording();

    s->resetPlayback();
    playState = PlayState::Stop;
    timeStampForNextCommand = timestamp;
    // -1 marks the stopped transport: preprocessBuffer returns early on it, and
    // getPlaybackPosition reports it as 0.
    currentPosition = -1.0;
    return true;
}

bool MidiPlayer::record (int timestamp)
{
    sendPooledChangeMessage();

    auto s = getCurrentSequence();

    // From Stop, recording starts at the beginning. During playback the position is left alone, so
    // recording joins in where the sequence is.
    if (playState == PlayState::Stop)
    {
        ticksSincePlaybackStart = 0.0;
        currentPosition = 0.0;

        if (s != nullptr)
            s->resetPlayback();
    }

    playState = PlayState::Record;
    timeStampForNextCommand = timestamp;
    updatePositionInCurrentSequence();

    int expected = Inactive;

    // Only an inactive buffer is prepared. In Prepared it keeps its events, so a further pass adds
    // to the earlier one; while a job is pending nothing more is queued. Until the job has stored
    // Prepared, processEvent drops incoming notes.
    if (recordState.compare_exchange_strong (expected, PreparationPending))
    {
        recordingThread.queuePreparation();
    }

    // Recording needs a sequence to record into.
    return s != nullptr;
}

void MidiPlayer::finishRecording()
{
    // The state is checked first: while a job owns the buffer, nobody else may look at it.
    if (recordState.load() != Prepared || currentlyRecordedEvents.isEmpty())
        return;

    int expected = Prepared;

    // The exchange lets just one caller through, so two stops in a row cannot queue the same pass
    // twice.
    if (! recordState.compare_exchange_strong (expected, FlushPending))
        return;

    recordingThread.queueFlush (currentPosition.load());
}

double MidiPlayer::getPlaybackPosition() const noexcept
{
    const auto position = currentPosition.load();
    // currentPosition can run past 1 while looping, so only its fraction is reported: 1.25 gives
    // 0.25. Negative values and NaN give 0.
    const auto p = std::fmod (position, 1.0);
    return std::isnan (p) ? 0.0 : (position < 0.0 ? 0.0 : p);
}

bool MidiPlayer::getPlaybackTimeline (Timeline& timeline) const noexcept
{
    // The counted pointer keeps the sequence alive while it is read.
    auto s = getCurrentSequence();

    if (s == nullptr)
        return false;

    const auto signature = s->getTimeSignature();
    timeline.lengthInQuarters = s->getLengthInQuarters();
    timeline.numerator = signature.nominator;
    timeline.denominator = signature.denominator;
    return true;
}

// Works out the position from the ticks played, wrapped into the loop. With a length of 3840
// ticks, a loop from 0.25 to 0.75 and 2400 ticks played, fmod (2400, 1920) = 480, plus the loop
// start of 960 makes 1440, so the position is 0.375. An empty loop or sequence gives 0 instead of
// a division by zero.
void MidiPlayer::updatePositionInCurrentSequence()
{
    auto s = getCurrentSequence();

    if (s == nullptr)
        return;

    const auto sig = s->getTimeSignature();
    const auto length = s->getLength();
    const auto loopLength = (sig.loopEnd - sig.loopStart) * length;

    const auto position = loopLength > 0.0 ? (std::fmod (ticksSincePlaybackStart.load(), loopLength) + sig.loopStart * length) / length : 0.0;
    currentPosition.store (position);
    s->setPlaybackPosition (position);
}

// ---------------------------------------------------------------------------------------------
// Audio thread

void MidiPlayer::preprocessBuffer (OvraEventBuffer& buffer, int numSamples)
{
    // processEvent subtracts this to get from the advanced position back to the start of the
    // block.
    lastBlockSize = numSamples;

    // Every ordered comparison with NaN is false, so without this a NaN position would pass the
    // checks below and spread into the event timestamps.
    if (std::isnan (currentPosition.load()))
        currentPosition = -1.0;

    if (currentSequenceIndex < 0 || currentPosition.load() == -1.0)
        return;

    // The counted pointer keeps the sequence alive for the whole block.
    auto s = getCurrentSequence();

    const auto sig = s != nullptr ? s->getTimeSignature() : OvraMidiSequence::TimeSignature();

    if (currentPosition.load() > sig.loopEnd && (! loopEnabled || playState == PlayState::Record))
    {
        // A recording ends after one pass; without the loop, playback ends at the loop end.
        // Stopping flushes a running recording once: a second flush here could run after the
        // first had finished and record the same pass again as its own undo step.
        stop (0);
        return;
    }

    if (s == nullptr)
        return;

    if (playState == PlayState::Stop)
    {
        s->resetPlayback();
        currentPosition = -1.0;
        timeStampForNextCommand = 0;
        return;
    }

    s->setCurrentTrackIndex (currentTrackIndex);

    // The end of a block adds to the position without wrapping it, so a looping sequence is
    // brought back into its loop here, at the start of the next block.
    if (currentPosition.load() < sig.loopStart || currentPosition.load() > sig.loopEnd)
        updatePositionInCurrentSequence();

    // A command given at sample 100 of a 512 sample block leaves 412 samples to play. At 0.04
    // ticks per sample and normal speed that is 16.48 ticks.
    const auto ticksThisBlock = ticksPerSample * playbackSpeed * (double) (numSamples - timeStampForNextCommand);
    const auto length = s->getLength();

    if (length != 0.0)
    {
        const auto m = getPlaybackPosition() * length;
        // With the loop on, the range may reach past the end of the sequence, and events found
        // after the wrap are placed by the correction of delta below. Without the loop it is cut
        // at the end.
        const auto end = (loopEnabled || m + ticksThisBlock < length) ? m + ticksThisBlock : length;
        const juce::Range<double> range (m, juce::jmax (end, m));

        const auto samplesPerQuarter = (double) OvraMidiSequence::getSamplesPerQuarter (getSampleRate(), getBpmOrDefault());
        const auto loopLengthTicks = (sig.loopEnd - sig.loopStart) * length;
        auto* mc = getMainController();
        const auto channel = (juce::uint8) juce::jlimit (1, 16, currentTrackIndex + 1);

        const void* handled[numRememberedEvents] = {};
        int numHandled = 0;

        auto toOffset = [&] (double deltaTicks) {
            // Converts ticks from the block's start position into a sample offset. With 24000
            // samples per quarter, 10 ticks are 250 samples at normal speed and 125 at double
            // speed, on top of the start offset of the command.
            return clampTimestamp ((double) timeStampForNextCommand + std::floor (deltaTicks / playbackSpeed * samplesPerQuarter / ticksPerQuarter));
        };

        // The track may be replaced by an edit meanwhile: the read lock keeps the events of this
        // block alive until they are turned into engine events.
        SimpleReadWriteLock::ScopedReadLock sl (s->getLock());

        while (auto* e = s->getNextEventWhileLocked (range))
        {
            // If the loop is shorter than the block, the same event can come up again; stopping at
            // the first repeat keeps this loop from running on endlessly.
            if (std::find (handled, handled + numHandled, (const void*) e) != handled + numHandled)
                break;

            if (numHandled < numRememberedEvents)
                handled[numHandled++] = e;

            auto delta = e->message.getTimeStamp() - m;

            // A negative distance means that the event lies behind the loop's wrap. With a loop
            // from tick 0 to 1920 and a start at 1910, an event at tick 5 is 5 - 1910 + 1920 = 15
            // ticks away.
            if (delta < 0.0)
                delta += loopLengthTicks;

            // Note-offs are not sent on their own but together with their note-on below, so each
            // gets the id of its note. A bypassed player still takes the events from the sequence,
            // which keeps its read position moving.
            if (! e->message.isNoteOn() || isBypassed() || mc == nullptr)
                continue;

            OvraEvent on (e->message);
            on.setChannel (channel);
            on.setTimestamp (toOffset (delta));
            // The mark also keeps playback out of a recording, since processEvent skips artificial
            // events.
            on.setArtificial();
            // The registration comes before getEventIdForNoteOff is asked below, so that the
            // note-off can be matched to this note-on.
            mc->getEventHandler().registerArtificialNoteOn (on);
            buffer.addEvent (on);

            if (auto* offHolder = e->noteOffObject)
            {
                OvraEvent off (offHolder->message);
                off.setChannel (channel);
                off.setArtificial();
                off.setEventId (mc->getEventHandler().getEventIdForNoteOff (off));

                auto offDelta = offHolder->message.getTimeStamp() - m;

                if (offDelta < 0.0)
                    offDelta += length;

                off.setTimestamp (toOffset (offDelta));

                // A note-off inside this block goes straight into the buffer. A later one is
                // handed to the owner chain, with its timestamp still counted from the start of
                // this block.
                if (off.getTimestamp() < numSamples)
                    buffer.addEvent (off);
                else
                    addEventToOwnerChain (off);
            }
        }
    }

    currentPosition.store (currentPosition.load() + (length != 0.0 ? ticksThisBlock / length : 0.0));
    ticksSincePlaybackStart.store (ticksSincePlaybackStart.load() + ticksThisBlock);
    // The offset applies only to the first block after a command; the following ones are played
    // from their first sample.
    timeStampForNextCommand = 0;
}

void MidiPlayer::processEvent (OvraEvent& e)
{
    eventTimestampInBlock = e.getTimestamp();

    if (isBypassed())
        return;

    if (e.isAllNotesOff())
    {
        stop (eventTimestampInBlock);
        return;
    }

    // Artificial events are left out so that the sequence does not record its own playback. In any
    // state but Prepared the list may be in the hands of the recording thread.
    if (playState != PlayState::Record || e.isArtificial() || recordState.load() != Prepared)
        return;

    // Reading the list under its lock would not allocate; the pointer copy only bumps a count.
    auto s = getCurrentSequence();

    // Once the list is full further events are dropped, so that it does not outgrow its prepared
    // storage on the audio thread.
    if (s == nullptr || currentlyRecordedEvents.size() >= recordBufferCapacity)
        return;

    const auto samplesPerQuarter = (double) OvraMidiSequence::getSamplesPerQuarter (getSampleRate(), getBpmOrDefault());
    const auto ticks = s->getLengthInQuarters() * getPlaybackPosition() * ticksPerQuarter;
    const auto samples = (int) (samplesPerQuarter * ticks / ticksPerQuarter);

    auto copy = e;
    copy.setChannel (juce::jlimit (1, 16, currentTrackIndex + 1));
    // The position already includes the current block, so the block size is taken off before the
    // event's own offset is added. With the position at sample 2048, a block of 512 and an event
    // at 100, the result is 2048 - 512 + 100 = 1636.
    copy.setTimestamp (clampTimestamp ((double) juce::jmax (0, samples - lastBlockSize) + eventTimestampInBlock));
    currentlyRecordedEvents.add (copy);
    // Published after the append: the release store pairs with the acquire load in
    // getRecordedEventsCopy, so a reader that sees the new count also sees the finished event.
    numPublishedRecordedEvents.store (currentlyRecordedEvents.size(), std::memory_order_release);
}

// The lock keeps out resets, preparation and the flush, which swap or rewrite the list.
// processEvent does not take it, so a reader never holds up the audio thread.
juce::Array<OvraEvent> MidiPlayer::getRecordedEventsCopy() const
{
    const juce::ScopedLock sl (recordCopyLock);
    const auto n = numPublishedRecordedEvents.load (std::memory_order_acquire);

    // Only the raw storage is read: the audio thread writes the element count as it appends, but
    // never the storage (the buffer is prepared with room for every append it makes).
    return juce::Array<OvraEvent> (currentlyRecordedEvents.getRawDataPointer(), n);
}

// Ends the sounding notes within the current block: pending note-offs move to its end and pending
// note-ons are ignored, so that no new note starts. It works on the first MidiProcessorChain of
// the owner synth and does nothing without one.
void MidiPlayer::endNotesOfCurrentBlock()
{
    MidiProcessorChain* chain = nullptr;

    if (auto* owner = getOwnerSynth())
        for (int i = 0; i < owner->getNumInternalChains() && chain == nullptr; ++i)
            chain = dynamic_cast<MidiProcessorChain*> (owner->getChildProcessor (i));

    if (chain == nullptr)
        return;

    const LockHelpers::SafeLock sl (getMainController(), LockHelpers::AudioLock);
    auto& events = chain->getPendingEvents();
    // With a largest block size of 512 the note-offs land on sample 510; tiny sizes are held at 0.
    const auto endOfBlock = juce::jmax (0, getLargestBlockSize() - 2);
    bool movedNoteOff = false;

    for (auto& e : events)
    {
        if (e.isNoteOff())
        {
            e.setTimestamp (endOfBlock);
            movedNoteOff = true;
        }
        else if (e.isNoteOn())
        {
            e.ignoreEvent (true);
        }
    }

    // The moved note-offs may now lie before entries with smaller timestamps, so the order is
    // restored.
    if (movedNoteOff)
        events.sortTimestamps();
}

// ---------------------------------------------------------------------------------------------
// Recording jobs

void MidiPlayer::runPreparationJob (bool copyExistingNotes)
{
    juce::Array<OvraEvent> list;

    // The flush replaces the whole content of the sequence, so its existing notes have to be in
    // the buffer from the start or they would be lost.
    if (auto s = getCurrentSequence(); s != nullptr && copyExistingNotes)
        list = s->getEventList (getSampleRate(), getBpmOrDefault());

    list.ensureStorageAllocated (list.size() + minRecordBufferSize);
    // With 300 copied events the list may grow to 2348 in total.
    recordBufferCapacity = list.size() + minRecordBufferSize;

    {
        const juce::ScopedLock sl (recordCopyLock);
        // The swap keeps the time under the lock short. The previous buffer ends up in the local
        // list and is freed on this thread when the job ends.
        currentlyRecordedEvents.swapWith (list);
        numPublishedRecordedEvents.store (currentlyRecordedEvents.size());
    }

    // Stored last, because this hands the buffer over to the audio thread, which may append from
    // now on.
    recordState.store (Prepared);
}

// Brings the recorded events into matched pairs of note-on and note-off and writes them back as
// one edit. The state stays FlushPending throughout, so processEvent appends nothing meanwhile;
// every way out returns it to Prepared.
void MidiPlayer::runFlushJob (double position)
{
    auto s = getCurrentSequence();

    if (s == nullptr)
    {
        recordState.store (Prepared);
        return;
    }

    const auto samplesPerQuarter = (double) OvraMidiSequence::getSamplesPerQuarter (getSampleRate(), getBpmOrDefault());
    // The last sample before the end of the pass. At position 0.5 of 3840 ticks with 24000 samples
    // per quarter this is 48000 - 1 = 47999.
    const auto endSample = clampTimestamp (std::floor (s->getLength() * position * samplesPerQuarter / ticksPerQuarter) - 1.0);

    auto& list = currentlyRecordedEvents;
    const juce::ScopedLock copyLock (recordCopyLock); // the events change under any reader

    // Moves the transposition into the note number itself: 60 with a transposition of 5 becomes 65
    // with none. The result is held within 0 to 127.
    auto foldTranspose = [] (OvraEvent& e) {
        const auto n = juce::jmin (127, (int) e.getNoteNumber() + e.getTransposeAmount());
        e.setNoteNumber (juce::jmax (0, n));
        e.setTransposeAmount (0);
    };

    for (int i = 0; i < list.size(); ++i)
    {
        // A copy rather than a reference, since list.add below may move the storage while e is
        // still in use.
        auto e = list[i];

        if (e.isNoteOn())
        {
            int offIndex = -1;

            for (int j = 0; j < list.size(); ++j)
                if (list[j].isNoteOff() && list[j].getEventId() == e.getEventId())
                {
                    offIndex = j;
                    break;
                }

            if (offIndex == -1)
            {
                // Folded before the note-off is made, so that both carry the same final note
                // number.
                foldTranspose (list.getReference (i));
                OvraEvent off (OvraEvent::Type::NoteOff, list[i].getNoteNumber(), 1, e.getChannel());
                off.setEventId (e.getEventId());
                off.setTimestamp (endSample);
                // A key still held at the end of the pass gets its note-off here. The outer loop
                // reaches the added event later, finds its note-on and keeps it.
                list.add (off);
            }
            else
            {
                auto& off = list.getReference (offIndex);

                // A note-off earlier than its note-on would give a negative length, so the note is
                // held to the end of the pass instead.
                if (off.getTimestamp() < e.getTimestamp())
                    off.setTimestamp (endSample);

                if (e.getTransposeAmount() != 0)
                {
                    foldTranspose (list.getReference (i));
                    off.setNoteNumber (list[i].getNoteNumber());
                }
            }
        }
        else if (e.isNoteOff())
        {
            bool hasNoteOn = false;

            for (auto& other : list)
                if (other.isNoteOn() && other.getEventId() == e.getEventId())
                {
                    hasNoteOn = true;
                    break;
                }

            if (! hasNoteOn)
            {
                // A note-off without a note-on has nothing to end. Stepping i back makes the loop
                // visit the event that has moved into the freed place.
                list.remove (i--);
                continue;
            }
        }
    }

    // Pairing may have added or removed events, so the count that readers use has to follow before
    // the lock is released.
    numPublishedRecordedEvents.store (list.size());
    const auto recorded = list;

    if (writeBackRecording.load())
    {
        const juce::ScopedUnlock unlocked (recordCopyLock); // the edit takes locks of its own
        flushEdit (recorded);
    }

    recordState.store (Prepared);
}

// Meant for other threads than the recording thread: a job that waited for itself could not finish
// and would sit out the whole timeout.
void MidiPlayer::waitForRecordingJobs (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! recordingThread.isIdle() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
}

void MidiPlayer::RecordingThread::queuePreparation() noexcept
{
    preparationPending.store (true);
    notify();
}

void MidiPlayer::RecordingThread::queueFlush (double position) noexcept
{
    // The position is stored before the flag, so that the thread never picks up a flush with the
    // position of an earlier one.
    flushPosition.store (position);
    flushPending.store (true);
    notify();
}

void MidiPlayer::RecordingThread::run()
{
    while (! threadShouldExit())
    {
        // Raised before the flags are taken; otherwise there would be a moment in which a job has
        // left its flag but does not yet show as busy.
        busy.store (true);

        // Preparation goes first, so if both are pending the flush works on a prepared buffer.
        if (preparationPending.exchange (false))
            player.runPreparationJob (true);

        if (flushPending.exchange (false))
            player.runFlushJob (flushPosition.load());

        busy.store (false);

        // Work queued during the jobs is handled at once. Otherwise notify() ends the wait early,
        // and 100 ms is the longest pause before the flags are looked at again.
        if (! preparationPending.load() && ! flushPending.load())
            wait (100);
    }
}

// ---------------------------------------------------------------------------------------------
// Editing

bool MidiPlayer::flushEdit (const juce::Array<OvraEvent>& newEvents)
{
    // Edits come from the message, script and recording threads; one at a time reaches the
    // undo manager.
    const juce::ScopedLock sl (editLock);
    auto action = std::make_unique<EditAction> (this, newEvents, getSampleRate(), getBpmOrDefault());

    if (undoManager != nullptr)
    {
        ownUndoManager->beginNewTransaction();
        // The undo manager takes ownership of the action, hence the release. Without a manager the
        // edit is carried out below and its action destroyed, so it cannot be undone.
        return undoManager->perform (action.release());
    }

    return action->perform();
}

void MidiPlayer::resetCurrentSequence()
{
    auto* pool = mainMidiPool (getMainController());

    if (pool == nullptr || getCurrentSequence() == nullptr)
        return;

    // The file is read again through the pool, and its content is applied as an edit instead of
    // swapping the sequence, so the reset itself can be undone.
    auto handle = pool->loadFromReference (getPoolReference(), MidiFilePool::FindOrLoadWeak);

    if (auto* shared = handle.getData())
    {
        const auto* file = &shared->getFile();
        OvraMidiSequence::Ptr original = new OvraMidiSequence();
        original->loadFrom (*file);
        flushEdit (original->getEventList (getSampleRate(), getBpmOrDefault()));
    }
}

// Writes the current track into the MIDI file behind the reference. trackIndex counts from 0 and
// names the place in the target file; it is independent of currentTrackIndex, which chooses the
// track to write. An existing file keeps its other tracks.
bool MidiPlayer::saveAsMidiFile (const juce::String& referenceText, int trackIndex)
{
    auto s = getCurrentSequence();

    if (s == nullptr || s->getReadPointer (currentTrackIndex) == nullptr)
        return false;

    auto refuse = [this] (const juce::String& why) {
        if (auto* mc = getMainController())
            mc->writeToConsole (getId() + ": saveAsMidiFile: " + why);

        return false;
    };

    if (trackIndex < 0)
        return refuse ("the track index " + juce::String (trackIndex) + " is negative");

    const auto sig = s->getTimeSignature();
    const auto length = s->getLength();
    const auto timeSignatureEvent = juce::MidiMessage::timeSignatureMetaEvent ((int) sig.nominator, (int) sig.denominator);
    const auto endOfTrack = juce::MidiMessage::endOfTrack();

    juce::MidiMessageSequence c (*s->getReadPointer (currentTrackIndex));
    c.addEvent (timeSignatureEvent, 0.0);
    // The end mark at the full length preserves silence after the last note, which would otherwise
    // be missing when the file is loaded.
    c.addEvent (endOfTrack, length);
    c.sort();

    auto* pool = mainMidiPool (getMainController());
    const PoolReference r (getMainController(), referenceText, PoolFileHandler::MidiFiles);
    const auto target = r.getFile();

    if (pool == nullptr || target == juce::File())
        return false;

    juce::MidiFile out;
    bool replacesTrack = false;

    if (target.existsAsFile())
    {
        // The handle has to outlive the use of existing below, which points into the data it
        // holds.
        auto handle = pool->loadFromReference (r, MidiFilePool::ReloadStrong);
        auto* shared = handle.getData();

        if (shared == nullptr)
            return false;

        const auto* existing = &shared->getFile();

        // The index reaches at most one past the file's tracks (one filler track): an index far
        // beyond would fill the file with thousands of empty tracks.
        if (trackIndex > existing->getNumTracks() + 1)
            return refuse ("the track index " + juce::String (trackIndex) + " lies beyond the file's "
                           + juce::String (existing->getNumTracks()) + " tracks and one more");

        // The written file declares 960 ticks per quarter, so the tracks it keeps are converted
        // from the existing file's time format to that.
        out.setTicksPerQuarterNote (ticksPerQuarter);
        const auto format = existing->getTimeFormat();
        replacesTrack = trackIndex < existing->getNumTracks();

        // The new track c is in 960 ticks per quarter already, so only the kept tracks are
        // converted.
        for (int i = 0; i < existing->getNumTracks(); ++i)
            out.addTrack (i == trackIndex ? c : inPlayerTicks (*existing->getTrack (i), format));

        // For a file with two tracks, index 3 adds one filler as track 2 before the new track
        // lands at 3; index 2 needs none.
        for (int i = existing->getNumTracks(); i < trackIndex; ++i)
        {
            juce::MidiMessageSequence filler;
            filler.addEvent (juce::MidiMessage::pitchWheel (1, 0x2000), 0.0);
            filler.addEvent (timeSignatureEvent, 0.0);
            filler.addEvent (endOfTrack, length);
            out.addTrack (filler);
        }

        if (trackIndex >= existing->getNumTracks())
            out.addTrack (c);
    }
    else
    {
        if (trackIndex > 1)
            return refuse ("the track index " + juce::String (trackIndex) + " lies beyond a new file's first two tracks");

        out.setTicksPerQuarterNote (ticksPerQuarter);

        // Index 0 writes the track alone; index 1 puts a track with just the tempo in front of it.
        for (int i = 0; i < trackIndex; ++i)
        {
            juce::MidiMessageSequence filler;
            filler.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0); // 120 bpm
            out.addTrack (filler);
        }

        out.addTrack (c);
    }

    // Written next to the target and moved over it only when complete, so a failed write keeps
    // the old file.
    target.getParentDirectory().createDirectory();
    const auto temp = target.getSiblingFile ("." + target.getFileName() + ".part");
    bool ok = false;

    {
        // The inner scope closes the stream before the file is moved.
        juce::FileOutputStream stream (temp, 16384);

        if (stream.openedOk())
        {
            // JUCE opens an existing file for appending, so remains of an earlier attempt are cut
            // off before writing.
            stream.setPosition (0);
            stream.truncate();
            ok = out.writeTo (stream, 1);
            stream.flush();
            // Writes are buffered, so an error such as a full disk may show only after the flush.
            ok = ok && stream.getStatus().wasOk();
        }
    }

    ok = ok && temp.moveFileTo (target);
    // Removes what a failed write or move has left behind; after a successful move there is
    // nothing at this path any more.
    temp.deleteFile();

    if (ok)
    {
        // A replaced track changes the file under every holder: the pool starts again from the
        // project folder before the file is read once more.
        if (replacesTrack)
        {
            pool->clearData();
            pool->loadAllFilesFromProjectFolder();
        }

        pool->loadFromReference (r, MidiFilePool::ReloadStrong);
    }

    return ok;
}

// ---------------------------------------------------------------------------------------------
// State

juce::ValueTree MidiPlayer::exportAsValueTree() const
{
    auto v = MidiProcessor::exportAsValueTree();
    // The attributes are read before the lock is taken, since getAttribute takes the same lock for
    // itself.
    v.setProperty ("CurrentSequence", getAttribute (CurrentSequence), nullptr);
    v.setProperty ("CurrentTrack", getAttribute (CurrentTrack), nullptr);
    v.setProperty ("LoopEnabled", getAttribute (LoopEnabled), nullptr);
    v.setProperty ("PlaybackSpeed", getAttribute (PlaybackSpeed), nullptr);

    juce::ValueTree files ("MidiFiles");

    SimpleReadWriteLock::ScopedReadLock sl (lock);

    for (int i = 0; i < sequences.size(); ++i)
    {
        auto child = sequences[i]->exportAsValueTree();
        child.setProperty ("FileName", loadedFiles[i].getReferenceString(), nullptr);
        files.addChild (child, -1, nullptr);
    }

    v.addChild (files, -1, nullptr);
    return v;
}

void MidiPlayer::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);
    // Old sequences, file references and recorded events go first, so that the restored lists
    // start together at index 0.
    clearSequences();

    for (auto child : v.getChildWithName ("MidiFiles"))
    {
        OvraMidiSequence::Ptr s = new OvraMidiSequence();
        s->restoreFromValueTree (child);
        reportLoadWarnings (*s, child.getProperty ("FileName", "").toString());
        loadedFiles.add (PoolReference (getMainController(), child.getProperty ("FileName", "").toString(), PoolFileHandler::MidiFiles));
        // Added without selecting, because the saved selection is applied once all sequences are
        // there.
        addSequence (s, false);
    }

    // This has to follow the loop above: the index is limited to the sequences present, so any
    // earlier it would end up as no selection. The track comes next because it is also set on the
    // sequence that is then current.
    setInternalAttribute (CurrentSequence, (float) v.getProperty ("CurrentSequence", 0));
    setInternalAttribute (CurrentTrack, (float) v.getProperty ("CurrentTrack", 0));
    setInternalAttribute (LoopEnabled, (float) v.getProperty ("LoopEnabled", 0));
    setInternalAttribute (PlaybackSpeed, (float) v.getProperty ("PlaybackSpeed", 1.0));
}

} // namespace ovra
