/*
 * Holds MIDI tracks stamped in ticks and converts them to and from MIDI files, sample-stamped
 * event lists, stored value trees and note rectangles. Loading builds new tracks apart and swaps
 * them in under the write lock, while playback and conversions read under the read lock. Playback
 * moves through the current track by one shared index, the last event handed out, which the
 * position and track setters also adjust. Loop points are fractions of the length, so they become
 * ticks only when multiplied by it. Changes of tracks, length or current track raise the content
 * version.
 */
#include "vq_modules/midi_processors/OvraMidiSequence.h"

#include "codec/zstd/ZCompressor.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ovra
{

namespace
{
// Export and restore share these keys. Renaming one makes restoring an existing state miss the
// property and take the fallback instead.
const juce::Identifier numBarsId ("NumBars");
const juce::Identifier nominatorId ("Nominator");
const juce::Identifier denominatorId ("Denominator");
const juce::Identifier loopStartId ("LoopStart");
const juce::Identifier loopEndId ("LoopEnd");

using SequenceCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

/** Whether the bytes begin with a zstd frame's magic number (a plain MIDI file begins "MThd"). */
bool isZstdFrame (const juce::MemoryBlock& block)
{
    const juce::uint8 magic[] = { 0x28, 0xb5, 0x2f, 0xfd };
    return block.getSize() >= sizeof (magic) && std::memcmp (block.getData(), magic, sizeof (magic)) == 0;
}

// A note-on with velocity zero counts as a note-off too, as the MIDI standard has it.
bool isNoteOffMessage (const juce::MidiMessage& m) noexcept
{
    return m.isNoteOff (true);
}
} // namespace

juce::ValueTree OvraMidiSequence::TimeSignature::exportAsValueTree() const
{
    juce::ValueTree v ("TimeSignature");
    v.setProperty (numBarsId, numBars, nullptr);
    v.setProperty (nominatorId, nominator, nullptr);
    v.setProperty (denominatorId, denominator, nullptr);
    v.setProperty (loopStartId, loopStart, nullptr);
    v.setProperty (loopEndId, loopEnd, nullptr);
    return v;
}

// Same as restoreChecked, for callers that do not need the messages about refused values.
void OvraMidiSequence::TimeSignature::restoreFromValueTree (const juce::ValueTree& v)
{
    restoreChecked (v);
}

// Reads each value on its own, so one unusable entry does not cost the others. A missing property
// takes the fallback, while an unusable one keeps the current value and adds a message to the
// returned list.
juce::StringArray OvraMidiSequence::TimeSignature::restoreChecked (const juce::ValueTree& v)
{
    juce::StringArray refused;

    auto read = [&] (const juce::Identifier& key, double fallback, double current, bool (*usable) (double)) {
        const double value = v.getProperty (key, fallback);

        if (usable (value))
            return value;

        refused.add ("The stored " + key.toString() + " " + juce::String (value) + " cannot be used; "
                     + juce::String (current) + " stays");
        return current;
    };

    auto barsUsable = [] (double x) { return std::isfinite (x) && x >= 0.0; };
    // Numerator and denominator are checked one at a time, so the other argument is a value known
    // to pass.
    auto metreUsable = [] (double x) { return isUsableMetre (x, 4.0); };
    auto pointUsable = [] (double x) { return std::isfinite (x); };

    numBars = read (numBarsId, 0.0, numBars, barsUsable);
    nominator = read (nominatorId, 4.0, nominator, metreUsable);
    denominator = read (denominatorId, 4.0, denominator, metreUsable);

    // The start is read first and pushes the old end up if it passes it; then the new end pulls
    // the start down if it lies before it. A stored range of 0.8 to 0.6 therefore ends as 0.6 to
    // 0.6, which keepShortestLoop widens below.
    loopStart = juce::jlimit (0.0, 1.0, read (loopStartId, 0.0, loopStart, pointUsable));
    if (loopStart > loopEnd)
        loopEnd = loopStart;

    loopEnd = juce::jlimit (0.0, 1.0, read (loopEndId, 1.0, loopEnd, pointUsable));
    if (loopEnd < loopStart)
        loopStart = loopEnd;

    // A loop shorter than a beat (an inverted stored range ends empty) would restart its notes
    // on every block; the attribute path keeps the same shortest loop.
    keepShortestLoop();
    return refused;
}

bool OvraMidiSequence::TimeSignature::isUsableMetre (double n, double d) noexcept
{
    // A bar of more than 1024 beats, or a beat value beyond 1024, is no metre a file can mean.
    auto usable = [] (double x) { return std::isfinite (x) && x > 0.0 && x <= 1024.0; };
    return usable (n) && usable (d);
}

// The shortest loop as a fraction of the whole length: 4 bars with denominator 4 give 1/16, or
// 0.0625. The result is capped at 1, the full length. Zero means that there are no bars to measure
// against, and keepShortestLoop then leaves the range alone.
double OvraMidiSequence::TimeSignature::getShortestLoop() const noexcept
{
    const auto beats = denominator * numBars;
    return beats > 0.0 && std::isfinite (beats) ? juce::jmin (1.0, 1.0 / beats) : 0.0;
}

void OvraMidiSequence::TimeSignature::keepShortestLoop() noexcept
{
    const double shortest = getShortestLoop();

    if (shortest == 0.0)
        return;

    if (loopEnd - loopStart < shortest)
    {
        // The end grows first, and the start gives way only where the end hits 1. With a shortest
        // loop of 0.0625, an empty range at 0.6 becomes 0.6 to 0.6625, and one at 1.0 becomes
        // 0.9375 to 1.0.
        loopEnd = juce::jmin (1.0, loopStart + shortest);
        loopStart = juce::jmax (0.0, juce::jmin (loopStart, loopEnd - shortest));
    }
}

OvraMidiSequence::OvraMidiSequence() = default;

OvraMidiSequence::TimeSignature OvraMidiSequence::getTimeSignature() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return signature;
}

OvraMidiSequence::~OvraMidiSequence()
{
    tracks.clear();
    masterReference.clear();
}

// The result is cut to whole samples: 44100 Hz at 120 bpm gives 22050. Both event list conversions
// use it, so they share the same rounding. A tempo of zero or below counts as 120.
int OvraMidiSequence::getSamplesPerQuarter (double sampleRate, double bpm) noexcept
{
    if (bpm <= 0.0)
        bpm = 120.0;

    return (int) ((float) sampleRate * (60.0f / (float) bpm));
}

// Takes no lock itself, so that methods already holding one can call it. An index of -1 means the
// current track, and an index outside the array gives null.
const juce::MidiMessageSequence* OvraMidiSequence::getTrackUnlocked (int trackIndex) const
{
    if (trackIndex == -1)
        trackIndex = currentTrackIndex;

    return tracks[trackIndex];
}

// The length in ticks. A length set explicitly wins (-1 marks it as unset), then the bars of the
// time signature, and only without either the end of the longest track.
double OvraMidiSequence::getLengthUnlocked() const
{
    if (artificialLengthInQuarters != -1.0)
        return artificialLengthInQuarters * ticksPerQuarter;

    if (signature.numBars != 0.0)
        return signature.getNumQuarters() * ticksPerQuarter;

    double maxLength = 0.0;

    for (auto* t : tracks)
        maxLength = juce::jmax (maxLength, t->getEndTime());

    return maxLength;
}

double OvraMidiSequence::getLength() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return getLengthUnlocked();
}

double OvraMidiSequence::getLengthInQuarters() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    if (artificialLengthInQuarters != -1.0)
        return artificialLengthInQuarters;

    if (signature.numBars != 0.0)
        return signature.getNumQuarters();

    if (auto* first = tracks.getFirst())
        return first->getEndTime() / ticksPerQuarter;

    return 0.0;
}

void OvraMidiSequence::setLengthInQuarters (double numQuarters)
{
    // Under the write lock, so that the audio thread never reads a half-changed length.
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    artificialLengthInQuarters = numQuarters;
    // Keeps the bar count in step with the new length: 6 quarters in 6/8 are 6 * 8 * 0.25 / 6 = 2
    // bars.
    signature.numBars = numQuarters * signature.denominator * 0.25 / signature.nominator;
    contentVersion.fetch_add (1, std::memory_order_acq_rel);
}

void OvraMidiSequence::setLengthFromTimeSignature (const TimeSignature& s)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    signature.nominator = s.nominator;
    signature.denominator = s.denominator;
    signature.loopStart = s.loopStart;
    signature.loopEnd = s.loopEnd;
    setLengthInQuarters (s.getNumQuarters());
}

int OvraMidiSequence::getNumTracks() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return tracks.size();
}

// The track stays owned by the sequence, so the pointer must not be kept across a load or an edit,
// which deletes the replaced track.
const juce::MidiMessageSequence* OvraMidiSequence::getReadPointer (int trackIndex) const
{
    return getTrackUnlocked (trackIndex);
}

// Of several events at the same time the first is found. The result equals the number of events
// when all lie earlier, so callers must check it before they use it as an index.
int OvraMidiSequence::getFirstIndexAtOrAfter (const juce::MidiMessageSequence& track, double ticks) const noexcept
{
    // The track is sorted by time, so a binary search finds the place.
    int low = 0, high = track.getNumEvents();

    while (low < high)
    {
        const int mid = (low + high) / 2;

        if (track.getEventPointer (mid)->message.getTimeStamp() < ticks)
            low = mid + 1;
        else
            high = mid;
    }

    return low;
}

void OvraMidiSequence::setCurrentTrackIndex (int index)
{
    // As unsigned, a negative index becomes a huge one, so a single comparison refuses both ends.
    // Choosing the current track again changes nothing and does not raise the version.
    if ((unsigned int) index >= (unsigned int) tracks.size() || index == currentTrackIndex)
        return;

    SimpleReadWriteLock::ScopedReadLock sl (lock);

    double lastTimestamp = -1.0;
    bool remembered = false;

    if (lastPlayedIndex != -1)
        if (auto* old = getTrackUnlocked (-1))
            if (auto* e = old->getEventPointer (lastPlayedIndex))
            {
                lastTimestamp = e->message.getTimeStamp();
                remembered = true;
            }

    currentTrackIndex = index;

    if (remembered)
        lastPlayedIndex = getFirstIndexAtOrAfter (*tracks[index], lastTimestamp);
    contentVersion.fetch_add (1, std::memory_order_acq_rel);
}

void OvraMidiSequence::setPlaybackPosition (double normalisedPosition)
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    // One less than the event found, because getNextEvent looks at the index after the last played
    // one. Position 0 gives -1, which means that nothing has been played.
    if (auto* t = getTrackUnlocked (-1))
        lastPlayedIndex = getFirstIndexAtOrAfter (*t, normalisedPosition * getLengthUnlocked()) - 1;
}

// Takes the read lock for a single lookup; a caller that already holds the lock uses
// getNextEventWhileLocked. The returned holder belongs to the track.
juce::MidiMessageSequence::MidiEventHolder* OvraMidiSequence::getNextEvent (juce::Range<double> range)
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return getNextEventWhileLocked (range);
}

// Hands out at most one event per call and moves the play index onto it, so a range with several
// events takes several calls, until null comes back. The range is half open: an event exactly at
// its end belongs to the next range. If the range contains the loop end, the part beyond it is
// carried over to the loop start.
juce::MidiMessageSequence::MidiEventHolder* OvraMidiSequence::getNextEventWhileLocked (juce::Range<double> range)
{
    auto* track = tracks[currentTrackIndex];

    if (track == nullptr)
        return nullptr;

    const int numEvents = track->getNumEvents();
    int next = lastPlayedIndex + 1;

    // Past the last event the search begins again at the first. On an empty track that index is
    // still out of range, which is why the pointer below is checked against the event count.
    if (next >= numEvents)
    {
        lastPlayedIndex = -1;
        next = 0;
    }

    const auto start = range.getStart();
    const auto end = range.getEnd();
    const auto length = getLengthUnlocked();
    const auto loopEndTicks = length * signature.loopEnd;
    auto* e = next < numEvents ? track->getEventPointer (next) : nullptr;

    // The plain case, with no loop end inside the range: only the next event in order can match,
    // and the index stays put if it does not.
    if (! (start <= loopEndTicks && loopEndTicks < end))
    {
        if (e != nullptr)
        {
            const auto ts = e->message.getTimeStamp();

            if (start <= ts && ts < end)
            {
                lastPlayedIndex = next;
                return e;
            }
        }

        return nullptr;
    }

    // Splits the range at the loop end. With a length of 1000 ticks, a loop from 0.25 to 1.0 and a
    // range of 990 to 1010, the first part is 990 to 1000 and the wrapped part 250 to 260.
    const auto loopStartTicks = length * signature.loopStart;
    const auto wrapEnd = juce::jmax (end - loopEndTicks + loopStartTicks, loopStartTicks);
    const juce::Range<double> firstPart (start, juce::jmax (loopEndTicks, start));
    const juce::Range<double> wrapPart (loopStartTicks, wrapEnd);

    if (e != nullptr)
    {
        const auto ts = e->message.getTimeStamp();

        if (firstPart.contains (ts) || wrapPart.contains (ts))
        {
            lastPlayedIndex = next;
            return e;
        }

        if (ts < loopEndTicks)
            return nullptr;
    }

    // The rest of the range lies after the wrap: look from the loop start, where the note-offs of
    // notes from before the wrap must not be played again.
    for (int i = getFirstIndexAtOrAfter (*track, loopStartTicks); i < numEvents; ++i)
    {
        auto* candidate = track->getEventPointer (i);

        if (isNoteOffMessage (candidate->message))
            continue;

        if (wrapPart.contains (candidate->message.getTimeStamp()))
        {
            lastPlayedIndex = i;
            return candidate;
        }

        // The track is in time order, so once an event other than a note-off lies outside the
        // wrapped part, the later ones need no look.
        return nullptr;
    }

    return nullptr;
}

// Builds the notes of the current track in a unit square, time from left to right and the highest
// pitch on top, then scales them to the target. Only note-ons with a matched note-off are drawn.
juce::RectangleList<float> OvraMidiSequence::getRectangleList (juce::Rectangle<float> target, bool fitToPitchRange) const
{
    juce::RectangleList<float> list;
    const auto length = getLength();

    // Every position below is divided by the length, so an empty sequence ends here.
    if (length == 0.0)
        return list;

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);

        if (auto* track = getTrackUnlocked (-1))
        {
            int lowest = 0, highest = 127;

            if (fitToPitchRange)
            {
                // Starting inverted lets the first note set both limits. If they are still
                // inverted after the loop, the track holds no complete note.
                lowest = 127;
                highest = 0;

                for (auto* e : *track)
                {
                    if (e->message.isNoteOn() && e->noteOffObject != nullptr)
                    {
                        lowest = juce::jmin (lowest, e->message.getNoteNumber());
                        highest = juce::jmax (highest, e->message.getNoteNumber());
                    }
                }

                if (lowest > highest)
                    return list;
            }

            // Each pitch from lowest to highest gets one row: notes from 60 to 71 make 12 rows,
            // with 71 in row 0 and 60 in row 11.
            const auto numRows = (float) (highest - lowest + 1);

            // RectangleList::add merges with every rectangle already there, which makes a
            // long file quadratic. Notes of one pitch share a row and notes of different pitches
            // never overlap, so overlapping notes are joined per row as they come (the track is
            // in time order) and the rows are handed over without merging.
            std::array<int, 128> openIndex;
            // For each pitch, the index of its latest rectangle; -1 until the first note of that
            // pitch.
            openIndex.fill (-1);
            juce::Array<juce::Rectangle<float>> rectangles;
            rectangles.ensureStorageAllocated (track->getNumEvents() / 2);

            for (auto* e : *track)
            {
                if (! e->message.isNoteOn() || e->noteOffObject == nullptr)
                    continue;

                const auto x = (float) (e->message.getTimeStamp() / length);

                // Later events start no earlier, so the loop can end at the first note at or
                // beyond the end.
                if (x >= 1.0f)
                    break;

                const auto w = (float) (e->noteOffObject->message.getTimeStamp() / length) - x;

                if (w <= 0.0f)
                    continue;

                const auto note = e->message.getNoteNumber();
                auto& open = openIndex[(size_t) note];

                // A note starting inside the previous one of its pitch extends that rectangle: 0.1
                // to 0.3 followed by 0.2 to 0.5 becomes 0.1 to 0.5.
                if (open >= 0 && x < rectangles.getReference (open).getRight())
                {
                    auto& r = rectangles.getReference (open);
                    r.setRight (juce::jmax (r.getRight(), x + w));
                    continue;
                }

                open = rectangles.size();
                rectangles.add ({ x, (float) (highest - note) / numRows, w, 1.0f / numRows });
            }

            list.ensureStorageAllocated (rectangles.size());

            for (const auto& r : rectangles)
                list.addWithoutMerging (r);
        }
    }

    // With an empty target the rectangles stay in unit coordinates.
    if (target.getWidth() > 0.0f && target.getHeight() > 0.0f)
    {
        list.transformAll (juce::AffineTransform::scale (target.getWidth(), target.getHeight())
                               .translated (target.getX(), target.getY()));
    }

    return list;
}

// Reads the metre before the meta events are dropped, then copies the tracks, rescales their times
// and swaps them in. If a file has several usable time signatures, the last one read counts for
// the whole sequence.
void OvraMidiSequence::loadFrom (const juce::MidiFile& file)
{
    juce::OwnedArray<juce::MidiMessageSequence> newTracks;
    juce::StringArray warnings;

    double nom = 4.0, denom = 4.0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (auto* e : *file.getTrack (t))
        {
            const auto& m = e->message;

            if (m.isTimeSignatureMetaEvent())
            {
                // JUCE shifts by the stored exponent; one beyond 10 (1/1024) means nothing here.
                const auto* data = m.getMetaEventData();
                const int n = m.getMetaEventLength() >= 2 ? (int) data[0] : 0;
                const int exponent = m.getMetaEventLength() >= 2 ? (int) data[1] : 99;
                const double d = exponent <= 10 ? (double) (1 << exponent) : 0.0;

                if (TimeSignature::isUsableMetre ((double) n, d))
                {
                    nom = n;
                    denom = d;
                }
                else
                {
                    warnings.add ("The MIDI file's time signature " + juce::String (n) + "/" + (exponent <= 10 ? juce::String ((int) d) : "?")
                                  + " cannot be used; it is read as 4/4");
                }
            }
        }
    }

    const auto timeFormat = (juce::int16) file.getTimeFormat();
    // A positive time format is the file's ticks per quarter, and the times are scaled to this
    // class's resolution; a file with half that resolution has its times doubled. Zero or a
    // negative (SMPTE) format leaves the times as they are.
    const double factor = timeFormat > 0 ? (double) ticksPerQuarter / (double) timeFormat : 1.0;
    double maxLength = 0.0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        auto copy = std::make_unique<juce::MidiMessageSequence> (*file.getTrack (t));

        // Runs backwards, so that a deletion does not shift the events still to be visited.
        for (int i = copy->getNumEvents(); --i >= 0;)
        {
            const auto& m = copy->getEventPointer (i)->message;

            if (m.isSysEx() || m.isMetaEvent())
                copy->deleteEvent (i, false);
        }

        // Tracks that held nothing but meta or SysEx events are left out, so a track index here
        // can be lower than the one in the file.
        if (copy->getNumEvents() == 0)
            continue;

        if (factor != 1.0)
            for (auto* e : *copy)
                e->message.setTimeStamp (e->message.getTimeStamp() * factor);

        // Drawing and getEventList skip note-ons without a matched note-off, so the pairs must be
        // in place before the track is used.
        copy->updateMatchedPairs();
        maxLength = juce::jmax (maxLength, copy->getEndTime());
        newTracks.add (copy.release());
    }

    signature.nominator = nom;
    signature.denominator = denom;
    // The bar count may be fractional, so that the length still ends with the longest track: 8
    // quarters in 3/4 are about 2.67 bars.
    signature.numBars = maxLength / ticksPerQuarter * denom * 0.25 / nom;
    loadWarnings = warnings;

    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    // The old tracks end up in newTracks, which was declared before the lock and is therefore
    // destroyed after its release; readers do not wait for the deletion.
    tracks.swapWith (newTracks);
    contentVersion.fetch_add (1, std::memory_order_acq_rel);
}

// Replaces the current track with events stamped in samples. At 44100 Hz and 120 bpm, an event at
// sample 22050 lands exactly one quarter into the track.
void OvraMidiSequence::loadFromEventList (const juce::Array<OvraEvent>& events, double bpm, double sampleRate)
{
    if (bpm == 0.0)
        bpm = 120.0;

    const auto samplesPerQuarter = (double) getSamplesPerQuarter (sampleRate, bpm);
    const auto length = getLength();

    // A working copy, because the search below writes transpose amounts into note-offs that the
    // loop reaches later.
    auto list = events;
    auto newSequence = std::make_unique<juce::MidiMessageSequence>();

    for (int i = 0; i < list.size(); ++i)
    {
        auto e = list[i];

        if (e.getType() == OvraEvent::Type::Empty)
            continue;

        auto ticks = (double) e.getTimestamp() / samplesPerQuarter * ticksPerQuarter;

        // Events beyond the end are pulled back to it, so an edit does not lengthen the sequence.
        // A length of zero sets no limit.
        if (length != 0.0)
            ticks = juce::jmin (ticks, length);

        // The note-off takes the note-on's transpose, so both carry the same sounding note.
        if (e.isNoteOn() && e.getTransposeAmount() != 0)
        {
            for (int j = i + 1; j < list.size(); ++j)
            {
                auto& off = list.getReference (j);

                if (off.isNoteOff() && off.getEventId() == e.getEventId())
                {
                    off.setTransposeAmount (e.getTransposeAmount());
                    break;
                }
            }
        }

        auto m = e.toMidiMessage();
        m.setTimeStamp (ticks);
        newSequence->addEvent (m);
    }

    // Pairing looks forward from each note-on for its note-off, so the events must be in time
    // order first.
    newSequence->sort();
    newSequence->updateMatchedPairs();
    swapCurrentSequence (newSequence.release());
}

// Turns the complete notes of the current track into note-on and note-off events stamped in
// samples. Other messages, such as controllers, are not included.
juce::Array<OvraEvent> OvraMidiSequence::getEventList (double sampleRate, double bpm) const
{
    juce::Array<OvraEvent> list;
    const auto samplesPerQuarter = (double) getSamplesPerQuarter (sampleRate, bpm);

    SimpleReadWriteLock::ScopedReadLock sl (lock);

    auto* track = getTrackUnlocked (-1);

    if (track == nullptr)
        return list;

    list.ensureStorageAllocated (track->getNumEvents());
    const auto lastTick = getLengthUnlocked() - 1.0;
    juce::uint16 counter = 0;

    auto toSamples = [samplesPerQuarter] (double ticks) {
        return (int) juce::jlimit (0.0, (double) OvraEvent::maxTimestamp, std::floor (ticks * samplesPerQuarter / ticksPerQuarter));
    };

    for (auto* e : *track)
    {
        if (! e->message.isNoteOn() || e->noteOffObject == nullptr)
            continue;

        OvraEvent on (e->message);
        OvraEvent off (e->noteOffObject->message);
        // Both halves of a note carry the same id, by which loadFromEventList finds the note-off
        // again. The counter is 16 bits wide and starts over after 65536 notes.
        on.setEventId (counter);
        off.setEventId (counter);
        ++counter;

        // Both ends are held one tick before the length. With 1000 ticks, a note from 998 to 1000
        // becomes 998 to 999, while one from 999 to 1005 collapses to a single tick and is
        // dropped.
        const auto onTicks = juce::jmin (e->message.getTimeStamp(), lastTick);
        const auto offTicks = juce::jmin (e->noteOffObject->message.getTimeStamp(), lastTick);

        if (onTicks == offTicks)
            continue;

        on.setTimestamp (toSamples (onTicks));
        off.setTimestamp (toSamples (offTicks));
        list.add (on);
        list.add (off);
    }

    // Pairs were added note by note, so overlapping notes are out of order: 0 to 100 and 50 to 80
    // arrive as 0, 100, 50, 80. A stable sort keeps events with equal times in the order they were
    // added.
    std::stable_sort (list.begin(), list.end(), [] (const OvraEvent& a, const OvraEvent& b) { return a.getTimestamp() < b.getTimestamp(); });
    return list;
}

// Takes ownership of the new track. It replaces and deletes the current one, or is appended if the
// current index has no track yet, as in an empty sequence.
void OvraMidiSequence::swapCurrentSequence (juce::MidiMessageSequence* newSequence)
{
    std::unique_ptr<juce::MidiMessageSequence> owned (newSequence);
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    if (currentTrackIndex >= tracks.size())
        tracks.add (owned.release());
    else
        tracks.set (currentTrackIndex, owned.release(), true);
    contentVersion.fetch_add (1, std::memory_order_acq_rel);
}

// The new track also becomes the current one, and the play index is reset because it counted
// events of the previous track.
void OvraMidiSequence::createEmptyTrack()
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    tracks.add (new juce::MidiMessageSequence());
    currentTrackIndex = tracks.size() - 1;
    lastPlayedIndex = -1;
    contentVersion.fetch_add (1, std::memory_order_acq_rel);
}

juce::File OvraMidiSequence::getTempFolder()
{
    // One folder per user, made readable by its owner only: a folder shared by every user of the
    // machine would let another user plant links or read what was dragged out.
    const auto uid = (juce::int64) ::getuid();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra_midi_sequences-" + juce::String (uid));
    const auto path = folder.getFullPathName();

    ::mkdir (path.toRawUTF8(), 0700);

    struct stat info {};

    // lstat describes a link itself rather than its destination, so a link fails the directory
    // test. The result of mkdir is not needed, since this check also covers a folder that already
    // existed.
    if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid())
    {
        ::chmod (path.toRawUTF8(), 0700);
        return folder;
    }

    // Somebody else's folder or a link stands there: a fresh private one instead.
    const auto fresh = juce::File::createTempFile ("ovra_midi_sequences");
    ::mkdir (fresh.getFullPathName().toRawUTF8(), 0700);
    return fresh;
}

juce::File OvraMidiSequence::writeToTempFile() const
{
    juce::MidiFile file;
    // Written into the file header, so that a reader gives the tick times their right musical
    // length.
    file.setTicksPerQuarterNote (ticksPerQuarter);

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);

        for (auto* t : tracks)
            file.addTrack (*t);
    }

    // The id may hold characters that a file name cannot.
    const auto name = id.isNull() ? juce::String ("temp") : juce::File::createLegalFileName (id.toString());
    auto folder = getTempFolder();

    // A number is added if the name is taken, so earlier exports stay untouched.
    auto target = folder.getNonexistentChildFile (name, ".mid", true);
    juce::FileOutputStream out (target, 16384);

    if (out.openedOk())
        file.writeTo (out, 1);

    return target;
}

// Stores the tracks as a MIDI file, compressed and then Base64 encoded. Metre and loop go into a
// child of their own, because loading strips the meta events from the tracks. The lock covers only
// the copying of the tracks, not the compression.
juce::ValueTree OvraMidiSequence::exportAsValueTree() const
{
    juce::ValueTree v ("MidiFile");
    v.setProperty ("ID", id.toString(), nullptr);
    v.addChild (signature.exportAsValueTree(), -1, nullptr);

    juce::MidiFile file;

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);

        for (auto* t : tracks)
            file.addTrack (*t);
    }

    juce::MemoryOutputStream out;
    file.writeTo (out, 1);

    auto block = out.getMemoryBlock();
    SequenceCompressor().compressInPlace (block);
    v.setProperty ("Data", block.toBase64Encoding(), nullptr);
    return v;
}

void OvraMidiSequence::restoreFromValueTree (const juce::ValueTree& v)
{
    const auto idText = v.getProperty ("ID").toString();

    // An empty text cannot form an identifier, so the present id stays.
    if (idText.isNotEmpty())
        id = juce::Identifier (idText);

    juce::MemoryBlock block;
    loadWarnings.clearQuick();

    // Text that is not valid Base64 leaves the present tracks and time signature as they were.
    if (! block.fromBase64Encoding (v.getProperty ("Data").toString()))
        return;

    // A block that is no frame stays as it is (older states held the plain file); a frame that
    // does not expand within a MIDI file's budget is refused and nothing of it is read.
    if (const auto r = SequenceCompressor (zstd::Budgets::midiSequence).expandInPlace (block); r.failed() && isZstdFrame (block))
    {
        loadWarnings.add ("The MIDI data was refused: " + r.getErrorMessage());
        return;
    }

    juce::MemoryInputStream in (block, false);
    juce::MidiFile file;
    file.readFrom (in);
    // Must come before the time signature is restored: loadFrom derives a metre and bar count from
    // the tracks and replaces the warning list, so values and messages added earlier would be
    // lost.
    loadFrom (file);

    auto ts = v.getChildWithName ("TimeSignature");

    if (ts.isValid())
    {
        loadWarnings.addArray (signature.restoreChecked (ts));
        const auto restored = signature;
        // Makes the stored bar count the explicit length, so trailing silence after the last note
        // survives a restore. Without the child, the length derived by loadFrom stands.
        setLengthFromTimeSignature (restored);
    }
}

} // namespace ovra
