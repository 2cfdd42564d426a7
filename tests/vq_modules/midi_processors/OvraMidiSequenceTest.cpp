/*
 * Checks OvraMidiSequence on its own, without a player: lengths, track selection, the search for
 * the next event, stored state, note rectangles, event lists and temp files. The helpers build a
 * paired track and swap it into a new sequence, which has no bar length until a test calls
 * setLengthInQuarters. Several results depend on that length, because playback positions and loop
 * ends are fractions of it. Ticks run at 960 per quarter, so a 4/4 bar is 3840 ticks.
 */
#include "vq_modules/midi_processors/OvraMidiSequence.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace OvraMidiSequenceTest
{

using namespace ovra;

namespace
{
// A track of notes (note, on tick, off tick), paired.
juce::MidiMessageSequence* makeTrack (std::initializer_list<std::array<int, 3>> notes)
{
    auto* t = new juce::MidiMessageSequence();

    for (auto& n : notes)
    {
        t->addEvent (juce::MidiMessage::noteOn (1, n[0], (juce::uint8) 100), n[1]);
        t->addEvent (juce::MidiMessage::noteOff (1, n[0]), n[2]);
    }

    // The order matters: updateMatchedPairs looks forward from a note-on for its note-off and sets
    // noteOffObject, so the events have to be in time order first.
    t->sort();
    t->updateMatchedPairs();
    return t;
}

OvraMidiSequence::Ptr makeSequence (std::initializer_list<std::array<int, 3>> notes)
{
    // The empty track has to be created first, because swapCurrentSequence replaces the notes of
    // the current track.
    OvraMidiSequence::Ptr s = new OvraMidiSequence();
    s->createEmptyTrack();
    s->swapCurrentSequence (makeTrack (notes));
    return s;
}
} // namespace

TEST (OvraMidiSequence, LengthsFollowFixedLengthThenBarsThenLastEvent)
{
    OvraMidiSequence empty;
    EXPECT_EQ (empty.getLength(), 0.0);
    EXPECT_EQ (empty.getLengthInQuarters(), 0.0);
    EXPECT_EQ (empty.getNextEvent ({ 0.0, 1000.0 }), nullptr);
    EXPECT_TRUE (empty.getRectangleList ({}).isEmpty());

    // Two tracks ending at 960 and 1920: the length takes the longest, the quarters the first.
    auto s = makeSequence ({ { 60, 0, 960 } });
    // The new track becomes the current one, so the swap below fills it and leaves the first track
    // alone.
    s->createEmptyTrack();
    s->swapCurrentSequence (makeTrack ({ { 62, 0, 1920 } }));
    EXPECT_EQ (s->getLength(), 1920.0);
    EXPECT_EQ (s->getLengthInQuarters(), 1.0);

    s->setLengthInQuarters (16.0);
    // 16 quarters at 4 per bar are 4 bars. From here on the length comes from the bars and not
    // from the events: 15360 ticks instead of 1920.
    EXPECT_DOUBLE_EQ (s->getTimeSignature().numBars, 4.0);
    EXPECT_EQ (s->getLength(), 16.0 * 960.0);

    // The reference changes the sequence's own signature, and the bars follow at the next
    // setLengthInQuarters. In 3/4 the 16 quarters make 16 / 3, about 5.33 bars.
    auto& sig = s->getTimeSignatureObject();
    sig.nominator = 3.0;
    s->setLengthInQuarters (16.0);
    EXPECT_DOUBLE_EQ (s->getTimeSignature().numBars, 16.0 * 4.0 * 0.25 / 3.0);
}

TEST (OvraMidiSequence, TrackSelectionIgnoresIndicesOutsideTheList)
{
    auto s = makeSequence ({ { 60, 0, 480 }, { 62, 960, 1440 } });
    s->createEmptyTrack();
    s->swapCurrentSequence (makeTrack ({ { 64, 0, 100 }, { 65, 1000, 1100 } }));
    s->setCurrentTrackIndex (0);
    ASSERT_EQ (s->getCurrentTrackIndex(), 0);

    s->setCurrentTrackIndex (-3);
    s->setCurrentTrackIndex (2);
    EXPECT_EQ (s->getCurrentTrackIndex(), 0);

    // Playing at the event of 960 ticks continues at the first event at or after it.
    s->setPlaybackPosition (0.5);
    // Without bars the length is the last event of the longest track, 1440, so position 0.5 is
    // tick 720. The next event from there is note 62 at 960.
    ASSERT_NE (s->getNextEvent ({ 960.0, 961.0 }), nullptr);
    s->setCurrentTrackIndex (1);
    // The events of track 1 lie at 0, 100, 1000 and 1100, so the first at or after 960 has index
    // 2.
    EXPECT_EQ (s->getLastPlayedIndex(), 2);
}

TEST (OvraMidiSequence, NextEventWrapsAtTheLoopEndAndSkipsNoteOffsAtTheLoopStart)
{
    // One bar: notes at 0 (off at 960) and 3800 (off at 3830). Length 3840.
    auto s = makeSequence ({ { 60, 0, 960 }, { 62, 3800, 3830 } });
    s->setLengthInQuarters (4.0);

    s->setPlaybackPosition (3790.0 / 3840.0);
    // The block runs 20 ticks past the bar's end at 3840, so after the wrap it covers ticks 0 to
    // 20 of the next pass.
    const juce::Range<double> block (3790.0, 3840.0 + 20.0);

    std::vector<int> seen;

    // Each call moves the cursor on, and nullptr ends the block: after the wrap the event
    // following tick 0 is at 960, beyond tick 20. The break guards against a search that wraps for
    // ever.
    while (auto* e = s->getNextEvent (block))
    {
        seen.push_back ((int) e->message.getTimeStamp());

        if (seen.size() > 8)
            break;
    }

    // 3800 note-on, 3830 note-off before the end, then the note-on at 0 after the wrap.
    EXPECT_EQ (seen, (std::vector<int> { 3800, 3830, 0 }));

    // A cursor at the last event wraps to the first event.
    auto t = makeSequence ({ { 60, 0, 10 } });
    t->setLengthInQuarters (1.0);
    t->setPlaybackPosition (10.0 / 960.0);
    ASSERT_NE (t->getNextEvent ({ 10.0, 11.0 }), nullptr);
    EXPECT_EQ (t->getLastPlayedIndex(), 1);
    auto* first = t->getNextEvent ({ 0.0, 5.0 });
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->message.getTimeStamp(), 0.0);

    // Past the loop end the search starts again at the loop start and skips the note-off there.
    auto u = makeSequence ({ { 60, 0, 960 }, { 61, 960, 1000 }, { 63, 3000, 3100 } });
    u->setLengthInQuarters (4.0);
    u->getTimeSignatureObject().loopStart = 0.25; // 960 ticks
    u->getTimeSignatureObject().loopEnd = 0.75;   // 2880 ticks
    u->setPlaybackPosition (2870.0 / 3840.0);
    // The block passes the loop end at 2880 by 20 ticks, which continue at 960 to 980. At 960 the
    // note-off of 60 stands before the note-on of 61. Its note began before the loop start and has
    // not sounded in this pass, so the note-off is skipped.
    auto* wrapped = u->getNextEvent ({ 2870.0, 2900.0 });
    ASSERT_NE (wrapped, nullptr);
    EXPECT_TRUE (wrapped->message.isNoteOn());
    EXPECT_EQ (wrapped->message.getNoteNumber(), 61);
}

TEST (OvraMidiSequence, ExportAndRestoreKeepTracksSignatureAndFixedLength)
{
    auto s = makeSequence ({ { 60, 0, 480 }, { 64, 960, 1920 } });
    s->setId ("Loop");
    auto& sig = s->getTimeSignatureObject();
    sig.nominator = 3.0;
    sig.loopStart = 0.25;
    // 6 quarters in 3/4 are 2 bars. The nominator has to be set first, since the bars are worked
    // out from it.
    s->setLengthInQuarters (6.0);

    const auto v = s->exportAsValueTree();
    EXPECT_EQ (v.getType().toString(), "MidiFile");

    juce::MemoryBlock data;
    ASSERT_TRUE (data.fromBase64Encoding (v.getProperty ("Data").toString()));

    OvraMidiSequence r;
    r.restoreFromValueTree (v);
    EXPECT_EQ (r.getId().toString(), "Loop");
    ASSERT_EQ (r.getNumTracks(), 1);
    EXPECT_EQ (r.getTimeSignature().nominator, 3.0);
    EXPECT_EQ (r.getTimeSignature().loopStart, 0.25);
    EXPECT_DOUBLE_EQ (r.getTimeSignature().numBars, 2.0);
    EXPECT_DOUBLE_EQ (r.getLengthInQuarters(), 6.0);

    const auto* t = r.getReadPointer (0);
    ASSERT_EQ (t->getNumEvents(), 4);
    EXPECT_EQ (t->getEventPointer (2)->message.getTimeStamp(), 960.0);
    EXPECT_EQ (t->getEventPointer (2)->message.getNoteNumber(), 64);
    // Pointers between events cannot be stored in the tree, so the restore has to pair the notes
    // again.
    EXPECT_NE (t->getEventPointer (2)->noteOffObject, nullptr);

    // An empty track does not survive; bad base64 leaves everything as it was.
    OvraMidiSequence e;
    e.createEmptyTrack();
    OvraMidiSequence er;
    er.restoreFromValueTree (e.exportAsValueTree());
    EXPECT_EQ (er.getNumTracks(), 0);

    auto bad = v.createCopy();
    bad.setProperty ("Data", "not base64", nullptr);
    r.restoreFromValueTree (bad);
    EXPECT_EQ (r.getNumTracks(), 1);
}

TEST (OvraMidiSequence, NoteRectanglesAreNormalisedOrMappedIntoTheTarget)
{
    auto s = makeSequence ({ { 60, 0, 960 }, { 72, 3840, 3900 } });
    s->setLengthInQuarters (4.0);

    const auto normalised = s->getRectangleList ({});
    ASSERT_EQ (normalised.getNumRectangles(), 1); // the note at the end lies beyond it
    // Note 60 lies in row 127 - 60 = 67 of 128, counted from the top, and 960 of 3840 ticks give a
    // width of 0.25. In the target below this becomes y = 20 + 67 = 87 and a width of 25.
    EXPECT_EQ (normalised.getRectangle (0), juce::Rectangle<float> (0.0f, 67.0f / 128.0f, 0.25f, 1.0f / 128.0f));

    const auto mapped = s->getRectangleList ({ 10.0f, 20.0f, 100.0f, 128.0f });
    EXPECT_EQ (mapped.getRectangle (0), juce::Rectangle<float> (10.0f, 87.0f, 25.0f, 1.0f));
}

TEST (OvraMidiSequence, NoteRectanglesCoverTheSameAreaAsJucesMergingListWithoutOverlaps)
{
    // The reference is JUCE's own RectangleList::add, which merges on every call: the note
    // rectangles must cover exactly what it covers, with no two of ours overlapping. Random
    // notes on a few pitches overlap, touch and nest often.
    juce::Random random (253);

    for (int round = 0; round < 20; ++round)
    {
        auto* t = new juce::MidiMessageSequence();

        for (int i = 0; i < 120; ++i)
        {
            const auto note = 60 + random.nextInt (4);
            // Notes start inside the bar but may end after it, at tick 4439 at the latest. The
            // reference below keeps their full width, so the sequence must not cut them at 3840.
            const auto on = random.nextInt (3840);
            t->addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), on);
            t->addEvent (juce::MidiMessage::noteOff (1, note), on + 1 + random.nextInt (600));
        }

        t->sort();
        t->updateMatchedPairs();
        OvraMidiSequence::Ptr s = new OvraMidiSequence();
        s->createEmptyTrack();
        s->swapCurrentSequence (t);
        s->setLengthInQuarters (4.0);

        for (const bool fit : { false, true })
        {
            SCOPED_TRACE ("round " + std::to_string (round) + (fit ? ", rows fitted" : ""));
            // The area makes one unit equal one tick across and one row down. Fitted, only pitches
            // 60 to 63 get rows, with 63 on top; otherwise there are 128 rows.
            const juce::Rectangle<float> area (0.0f, 0.0f, 3840.0f, fit ? 4.0f : 128.0f);
            const auto ours = s->getRectangleList (area, fit);

            juce::RectangleList<float> reference;
            const auto length = s->getLength();

            for (auto* e : *s->getReadPointer())
            {
                if (! e->message.isNoteOn() || e->noteOffObject == nullptr || e->message.getTimeStamp() >= length)
                    continue;

                const auto row = fit ? (float) (63 - e->message.getNoteNumber()) : (float) (127 - e->message.getNoteNumber());
                reference.add ({ (float) e->message.getTimeStamp(), row, (float) (e->noteOffObject->message.getTimeStamp() - e->message.getTimeStamp()), 1.0f });
            }

            if (fit)
            {
                EXPECT_EQ (ours.getBounds().getHeight(), 4.0f) << "four pitches fill the height";
            }

            // Shrinking the rectangles by 0.01 hides rounding at the edges but also small gaps, so
            // the total areas are compared as well, to within a thousandth of the reference.
            double ourArea = 0.0, referenceArea = 0.0;

            for (int i = 0; i < ours.getNumRectangles(); ++i)
            {
                const auto r = ours.getRectangle (i);
                ourArea += (double) r.getWidth() * r.getHeight();
                EXPECT_TRUE (reference.containsRectangle (r.reduced (0.01f))) << r.toString(); // rounding at the edges

                for (int j = i + 1; j < ours.getNumRectangles(); ++j)
                    EXPECT_FALSE (r.reduced (0.01f).intersects (ours.getRectangle (j))) << r.toString() << " and " << ours.getRectangle (j).toString();
            }

            for (const auto& r : reference)
            {
                referenceArea += (double) r.getWidth() * r.getHeight();
                EXPECT_TRUE (ours.containsRectangle (r.reduced (0.01f))) << r.toString();
            }

            EXPECT_NEAR (ourArea, referenceArea, 1.0e-3 * referenceArea);
        }
    }
}

TEST (OvraMidiSequence, TheContentVersionMovesWithEveryChangeOfTheNotesOrTheLength)
{
    auto s = makeSequence ({ { 60, 0, 960 } });
    // The changes run in this order on the same sequence. createEmptyTrack makes its new track
    // current, so selecting track 0 after it is a real change.
    const std::function<void()> changes[] = {
        [&] { s->swapCurrentSequence (makeTrack ({ { 62, 0, 480 } })); },
        [&] { s->setLengthInQuarters (8.0); },
        [&] { s->createEmptyTrack(); },
        [&] { s->setCurrentTrackIndex (0); },
        [&] { s->loadFromEventList ({}, 120.0, 48000.0); },
        [&] { s->restoreFromValueTree (makeSequence ({ { 64, 0, 960 } })->exportAsValueTree()); },
    };

    for (const auto& change : changes)
    {
        const auto before = s->getContentVersion();
        change();
        EXPECT_NE (s->getContentVersion(), before);
    }
}

TEST (OvraMidiSequence, StoredLoopRangeEndsOrdered)
{
    juce::ValueTree v ("TimeSignature");
    v.setProperty ("LoopStart", 0.8, nullptr);
    v.setProperty ("LoopEnd", 0.5, nullptr);
    OvraMidiSequence::TimeSignature sig;
    // The start is pulled down to the end, from 0.8 to 0.5, and the loop may be left empty because
    // no bar count is stored.
    sig.restoreFromValueTree (v);
    EXPECT_EQ (sig.loopStart, 0.5);
    EXPECT_EQ (sig.loopEnd, 0.5);
}

TEST (OvraMidiSequence, EventListRoundTripsNotesInSamples)
{
    auto s = makeSequence ({ { 60, 0, 480 }, { 64, 960, 1920 } });
    s->setLengthInQuarters (4.0);
    // getEventList takes the sample rate first and the tempo second, while loadFromEventList below
    // takes the tempo first. Both are plain numbers, so a mix-up would compile.
    const auto list = s->getEventList (48000.0, 120.0);
    ASSERT_EQ (list.size(), 4);
    EXPECT_EQ (list[2].getTimestamp(), 24000);
    EXPECT_EQ (list[2].getEventId(), list[3].getEventId());

    auto copy = list;
    // Only the note-on is transposed, to 62, while its note-off still says 60. Loading has to pair
    // them all the same, which matching by pitch alone would not do.
    copy.getReference (0).setTransposeAmount (2);

    auto r = makeSequence ({});
    r->setLengthInQuarters (4.0);
    r->loadFromEventList (copy, 120.0, 48000.0);
    const auto* t = r->getReadPointer();
    ASSERT_EQ (t->getNumEvents(), 4);
    EXPECT_EQ (t->getEventPointer (0)->message.getNoteNumber(), 62);
    ASSERT_NE (t->getEventPointer (0)->noteOffObject, nullptr);
    EXPECT_EQ (t->getEventPointer (0)->noteOffObject->message.getTimeStamp(), 480.0);
}

TEST (OvraMidiSequence, TempFilesAreNumberedAndLegal)
{
    OvraMidiSequence s;
    s.createEmptyTrack();
    s.swapCurrentSequence (makeTrack ({ { 60, 0, 480 } }));
    s.setId ("a:b");

    const auto first = s.writeToTempFile();
    const auto second = s.writeToTempFile();
    EXPECT_EQ (first.getFileName(), juce::File::createLegalFileName ("a:b") + ".mid");
    EXPECT_EQ (second.getFileName(), juce::File::createLegalFileName ("a:b") + "(2).mid");
    EXPECT_EQ (first.getParentDirectory(), OvraMidiSequence::getTempFolder());

    juce::FileInputStream in (first);
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (in));
    EXPECT_EQ (read.getTimeFormat(), 960);
    EXPECT_EQ (read.getNumTracks(), 1);
    // Files left behind would take the first name and shift the numbering on the next run.
    first.deleteFile();
    second.deleteFile();

    OvraMidiSequence unnamed;
    const auto temp = unnamed.writeToTempFile();
    EXPECT_TRUE (temp.getFileName().startsWith ("temp"));
    temp.deleteFile();
}

} // namespace OvraMidiSequenceTest
