/*
 * Drives a MidiPlayer inside the MIDI chain of a sine generator and checks playback, loops,
 * recording, undo, stored state and MIDI file saving. A typical test builds a PlayerRig, gives the
 * player a sequence from makeBar, starts play or record, and then pulls blocks through the chain
 * with run or a loop of its own. At 48 kHz and 120 bpm a quarter is 960 ticks or 24000 samples, so
 * one tick is 25 samples and a 4/4 bar is 96000 samples. Recording hands work to jobs, so those
 * tests call waitForRecordingJobs before they read what a job produces.
 */
#include "pools/PoolFileHandler.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/midi_processors/MidiSequenceTestHelpers.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <thread>

namespace MidiPlayerTest
{

using namespace ovra;
using ovra::test::makeBar;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A sine generator with a player in its MIDI chain, at 48 kHz and 120 bpm.
struct PlayerRig
{
    // The tempo is set before the player exists, and prepareToPlay comes last, once the player has
    // its owner and its place in the chain. The rig member is already built when this body runs.
    // The struct keeps raw pointers and deletes neither synth nor player itself.
    PlayerRig()
    {
        rig.mc.setBpm (120.0);
        synth = &rig.add<SineSynth>();
        player = new MidiPlayer (&rig.mc, "player");
        player->setOwnerSynth (synth); // what the factory does for a created processor
        synth->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        player->prepareToPlay (rate, block);
    }

    // absolute counts samples from the start of one run call, not from the player's start. The
    // event is stored by value because its buffer ends with the block.
    struct Emitted { OvraEvent e; int absolute; };

    // Runs the player alone over blocks and collects what reaches each block: its own events and
    // the waiting events of the chain that fall into that block.
    std::vector<Emitted> run (int numBlocks)
    {
        std::vector<Emitted> out;
        auto* chain = synth->getMidiProcessorChain();

        for (int b = 0; b < numBlocks; ++b)
        {
            OvraEventBuffer buffer;
            chain->renderEventBuffer (buffer, block);

            // Timestamps count from the start of the block, so the block's offset is added:
            // timestamp 40 in block 3 becomes 3 * 512 + 40 = 1576.
            for (int i = 0; i < buffer.getNumUsed(); ++i)
                out.push_back ({ buffer.getEvent (i), b * block + buffer.getEvent (i).getTimestamp() });
        }

        return out;
    }

    test::SynthRenderRig rig { rate, block };
    SineSynth* synth = nullptr;
    MidiPlayer* player = nullptr;
};
} // namespace

TEST (MidiPlayer, PlaysNotesAtTheirSampleAndEndsThemThroughTheWaitingEvents)
{
    PlayerRig r;
    // 960 ticks = 24000 samples at 120 bpm and 48 kHz.
    r.player->addSequence (makeBar ({ { 60, 0, 960 }, { 64, 1920, 2400 } }));
    ASSERT_TRUE (r.player->play (0));

    // 120 blocks are 61440 samples, just enough to pass the last note-off at tick 2400, which is
    // sample 60000.
    const auto events = r.run (120);

    std::vector<std::pair<int, int>> ons, offs;
    std::map<int, int> idOfNote;

    for (auto& x : events)
    {
        EXPECT_TRUE (x.e.isArtificial());

        if (x.e.isNoteOn())
        {
            ons.push_back ({ x.e.getNoteNumber(), x.absolute });
            // The id ties a note-off to its note-on, so it is kept by note number until the
            // note-off arrives. This works because no pitch occurs twice in this sequence.
            idOfNote[x.e.getNoteNumber()] = x.e.getEventId();
        }
        else if (x.e.isNoteOff())
        {
            offs.push_back ({ x.e.getNoteNumber(), x.absolute });
            EXPECT_EQ ((int) x.e.getEventId(), idOfNote[x.e.getNoteNumber()]);
        }
    }

    // The chain moves whole-buffer events to its 8-sample grid.
    auto near = [] (const std::vector<std::pair<int, int>>& got, std::vector<std::pair<int, int>> expected) {
        // ASSERT_EQ returns from this lambda only. It guards the indexing below, which could read
        // past the end of expected if the sizes differed.
        ASSERT_EQ (got.size(), expected.size());

        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].first, expected[i].first);
            EXPECT_NEAR (got[i].second, expected[i].second, 8) << i;
        }
    };

    near (ons, { { 60, 0 }, { 64, 48000 } });
    near (offs, { { 60, 24000 }, { 64, 60000 } });
}

TEST (MidiPlayer, WithTheLoopOffPlaybackStopsAfterTheLoopEnd)
{
    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 100 } }));
    r.player->setAttribute (MidiPlayer::LoopEnabled, 0.0f, juce::dontSendNotification);
    r.player->play (0);

    // One bar is 96000 samples: 187.5 blocks. The block after the end stops the player.
    r.run (188);
    // 188 blocks are 96256 samples, so the last of them crosses the end at 96000 and still counts
    // as playing. The stop comes with the next block, which begins past the end.
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Play);
    r.run (1);
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Stop);

    // With the loop on the first note comes again in the second pass.
    PlayerRig looped;
    looped.player->addSequence (makeBar ({ { 60, 0, 100 } }));
    looped.player->play (0);
    int noteOns = 0;

    for (auto& x : looped.run (200))
        noteOns += x.e.isNoteOn() ? 1 : 0;

    EXPECT_EQ (noteOns, 2);
}

TEST (MidiPlayer, PlayOffsetShiftsTheBlockAndSpeedChangeStopsThePlayer)
{
    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 100 } }));
    // 104 is a multiple of 8, so the chain's grid leaves it alone and the comparison below can be
    // exact.
    r.player->play (104);
    const auto events = r.run (1);
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front().absolute, 104);

    // Changing the speed asks the main controller for all-notes-off. run renders only the chain,
    // so nothing here would deliver that event, and the test passes it to the player itself.
    r.player->setAttribute (MidiPlayer::PlaybackSpeed, 2.0f, juce::dontSendNotification);
    EXPECT_TRUE (r.rig.mc.isAllNotesOffPending());

    // The main controller's next block starts with all-notes-off, which stops the player.
    OvraEvent allOff (OvraEvent::Type::AllNotesOff, 0, 0, 1);
    r.player->processEvent (allOff);
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Stop);
    EXPECT_EQ (r.player->getAttribute (MidiPlayer::PlaybackSpeed), 2.0f);
}

TEST (MidiPlayer, SequenceSelectionAndStateRoundTrip)
{
    PlayerRig r;
    for (auto id : { "a", "b", "c" })
        r.player->addSequence (makeBar ({ { 60, 0, 100 } }, id), false);

    // The attribute counts from 1 and uses 0 for no sequence, while the index counts from 0. A
    // value of 100 is held at the third sequence, index 2. The order of the cases matters: 2.0
    // comes last and leaves "b" selected, which the restored player is checked for below.
    struct Case { float value; int expectedIndex; };
    for (auto c : { Case { 100.0f, 2 }, Case { 0.0f, -1 }, Case { 2.0f, 1 } })
    {
        r.player->setAttribute (MidiPlayer::CurrentSequence, c.value, juce::dontSendNotification);
        EXPECT_EQ (r.player->getAttribute (MidiPlayer::CurrentSequence), (float) (c.expectedIndex + 1)) << c.value;
    }

    auto v = r.player->exportAsValueTree();
    EXPECT_EQ (v.getChildWithName ("MidiFiles").getNumChildren(), 3);
    EXPECT_EQ (v.getChildWithName ("MidiFiles").getChild (0).getProperty ("FileName").toString(), "");

    // With the property gone from the state, the restore has to fall back to speed 1 rather than
    // keep the 3 that the restored player is given first.
    v.removeProperty ("PlaybackSpeed", nullptr);
    r.player->setAttribute (MidiPlayer::PlaybackSpeed, 3.0f, juce::dontSendNotification);

    MidiPlayer restored (&r.rig.mc, "p2");
    restored.setAttribute (MidiPlayer::PlaybackSpeed, 3.0f, juce::dontSendNotification);
    restored.restoreFromValueTree (v);
    EXPECT_EQ (restored.getNumSequences(), 3);
    EXPECT_EQ (restored.getCurrentSequence()->getId().toString(), "b");
    EXPECT_EQ (restored.getAttribute (MidiPlayer::PlaybackSpeed), 1.0f);
}

TEST (MidiPlayer, LoopAttributesOnASequenceWithoutBarsStayFinite)
{
    test::TestMainController mc;
    MidiPlayer p (&mc, "p");
    OvraMidiSequence::Ptr s = new OvraMidiSequence();
    // The track holds no events and no length is set. A conversion of the loop position that
    // divides by the length would give NaN or infinity here.
    s->createEmptyTrack();
    p.addSequence (s);

    p.setAttribute (MidiPlayer::LoopStart, 0.5f, juce::dontSendNotification);
    // The end is asked to go below the start set just before, and is held at that start, 0.5.
    p.setAttribute (MidiPlayer::LoopEnd, 0.25f, juce::dontSendNotification);
    EXPECT_TRUE (std::isfinite (p.getAttribute (MidiPlayer::LoopStart)));
    EXPECT_EQ (p.getAttribute (MidiPlayer::LoopStart), 0.5f);
    EXPECT_EQ (p.getAttribute (MidiPlayer::LoopEnd), 0.5f);
}

TEST (MidiPlayer, EditsAreUndoableThroughTheOwnUndoManager)
{
    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 960 } }));
    ASSERT_NE (r.player->getUndoManager(), nullptr);

    // The shared event id joins the two events into one note. Their times are in samples: 24000
    // becomes tick 960 and 48000 becomes tick 1920.
    OvraEvent on (OvraEvent::Type::NoteOn, 72, 100, 1), off (OvraEvent::Type::NoteOff, 72, 0, 1);
    on.setEventId (5);
    off.setEventId (5);
    on.setTimestamp (24000);
    off.setTimestamp (48000);
    // flushEdit replaces the notes of the track rather than adding to them: the bar had two events
    // before, and the two found afterwards are those of note 72.
    ASSERT_TRUE (r.player->flushEdit ({ on, off }));

    auto track = [&] { return r.player->getCurrentSequence()->getReadPointer(); };
    ASSERT_EQ (track()->getNumEvents(), 2);
    EXPECT_EQ (track()->getEventPointer (0)->message.getNoteNumber(), 72);
    EXPECT_EQ (track()->getEventPointer (0)->message.getTimeStamp(), 960.0);

    ASSERT_TRUE (r.player->getUndoManager()->undo());
    EXPECT_EQ (track()->getEventPointer (0)->message.getNoteNumber(), 60);
    EXPECT_DOUBLE_EQ (r.player->getCurrentSequence()->getLengthInQuarters(), 4.0);
}

TEST (MidiPlayer, RecordingOverdubsAndEndsOpenNotesAtTheRecordingEnd)
{
    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 960 } }));
    EXPECT_TRUE (r.player->record (0));
    r.player->waitForRecordingJobs();
    ASSERT_EQ (r.player->getRecordState(), MidiPlayer::Prepared);

    // Play a note-on without its note-off into the chain in the tenth block.
    auto* chain = r.synth->getMidiProcessorChain();
    juce::int64 allocations = 0;

    // 190 blocks are 97280 samples, which takes the pass beyond the bar's 96000 samples so that
    // the recording ends by itself.
    for (int b = 0; b < 190; ++b)
    {
        OvraEventBuffer buffer;

        if (b == 10)
        {
            OvraEvent on (OvraEvent::Type::NoteOn, 67, 90, 1);
            on.setEventId (900);
            on.setTimestamp (0);
            buffer.addEvent (on);
        }

        // The counter is created after the buffer has been filled, so it watches the render call
        // alone. The chain must render a recording block, including the one that ends the pass,
        // without allocating memory.
        test::ScopedAllocationCount counter;
        chain->renderEventBuffer (buffer, block);
        allocations += test::allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
    r.player->waitForRecordingJobs();
    // The loop is on here, as nothing turned it off, yet a recording pass ends at the bar's end
    // instead of going round again.
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Stop);

    const auto* t = r.player->getCurrentSequence()->getReadPointer();
    // Overdubbing keeps the two events of note 60 and adds two for note 67, the second one
    // supplied at the recording's end. In time order the new note-on has index 1, between the
    // note-on at 0 and the note-off at 960.
    ASSERT_EQ (t->getNumEvents(), 4);
    auto* recorded = t->getEventPointer (1);
    EXPECT_EQ (recorded->message.getNoteNumber(), 67);
    // Block 10 starts at sample 5120, and 5120 / 25 = 204.8 ticks, so a stored whole tick is still
    // within the tolerance of 1.
    EXPECT_NEAR (recorded->message.getTimeStamp(), 10.0 * block * 960.0 / 24000.0, 1.0);
    ASSERT_NE (recorded->noteOffObject, nullptr);
    EXPECT_GT (recorded->noteOffObject->message.getTimeStamp(), 3800.0);

    ASSERT_TRUE (r.player->getUndoManager()->undo());
    EXPECT_EQ (r.player->getCurrentSequence()->getReadPointer()->getNumEvents(), 2);
}

} // namespace MidiPlayerTest

namespace MidiPlayerTest
{

TEST (MidiPlayer, LoadsThroughThePoolAndSavesTracksThatJuceReadsBack)
{
    test::TestMainController mc;
    MidiPlayer p (&mc, "p");
    p.prepareToPlay (rate, block);

    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    folder.createDirectory();

    // A file with 480 ticks per quarter: a note of one quarter at the second quarter.
    juce::MidiMessageSequence t;
    t.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 480.0);
    t.addEvent (juce::MidiMessage::noteOff (1, 62), 960.0);
    t.updateMatchedPairs();
    juce::MidiFile source;
    source.setTicksPerQuarterNote (480);
    source.addTrack (t);
    const auto input = folder.getChildFile ("in.mid");
    {
        // The inner scope closes the stream, so the file is complete on disk before the player
        // opens it.
        juce::FileOutputStream out (input);
        ASSERT_TRUE (source.writeTo (out, 1));
    }

    p.loadMidiFile (PoolReference (&mc, input.getFullPathName(), PoolFileHandler::MidiFiles));
    ASSERT_EQ (p.getNumSequences(), 1);
    EXPECT_EQ (p.getPoolReference().getFile(), input);
    const auto* loaded = p.getCurrentSequence()->getReadPointer();
    ASSERT_EQ (loaded->getNumEvents(), 2);
    // Loading converts to 960 ticks per quarter: tick 480 in a file of 480 per quarter is one
    // quarter in, which is 960 here.
    EXPECT_EQ (loaded->getEventPointer (0)->message.getTimeStamp(), 960.0);

    // A missing file changes nothing.
    p.loadMidiFile (PoolReference (&mc, folder.getChildFile ("missing.mid").getFullPathName(), PoolFileHandler::MidiFiles));
    EXPECT_EQ (p.getNumSequences(), 1);

    // Saving as the second track of a new file: a filler track with a 120 bpm tempo, then the notes.
    const auto output = folder.getChildFile ("out.mid");
    // The index counts from 0, so 1 means the second track. The file does not exist yet, so track
    // 0 has to be made up.
    ASSERT_TRUE (p.saveAsMidiFile (output.getFullPathName(), 1));

    juce::FileInputStream in (output);
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (in));
    EXPECT_EQ (read.getTimeFormat(), 960);
    ASSERT_EQ (read.getNumTracks(), 2);

    const auto* filler = read.getTrack (0);
    ASSERT_GE (filler->getNumEvents(), 1);
    EXPECT_TRUE (filler->getEventPointer (0)->message.isTempoMetaEvent());
    EXPECT_DOUBLE_EQ (filler->getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);

    std::vector<std::pair<int, double>> notes;
    for (auto* e : *read.getTrack (1))
        if (e->message.isNoteOnOrOff())
            notes.push_back ({ e->message.getNoteNumber(), e->message.getTimeStamp() });

    EXPECT_EQ (notes, (std::vector<std::pair<int, double>> { { 62, 960.0 }, { 62, 1920.0 } }));
    EXPECT_FALSE (output.getSiblingFile (".out.mid.part").exists());

    // Replacing that track in the existing file keeps the other one.
    ASSERT_TRUE (p.saveAsMidiFile (output.getFullPathName(), 0));
    juce::FileInputStream in2 (output);
    juce::MidiFile reread;
    ASSERT_TRUE (reread.readFrom (in2));
    EXPECT_EQ (reread.getNumTracks(), 2);

    // Adding a track to a file of 480 ticks per quarter converts the track it keeps to 960.
    ASSERT_TRUE (p.saveAsMidiFile (input.getFullPathName(), 1));
    juce::FileInputStream in3 (input);
    juce::MidiFile extended;
    ASSERT_TRUE (extended.readFrom (in3));
    EXPECT_EQ (extended.getTimeFormat(), 960);
    ASSERT_EQ (extended.getNumTracks(), 2);
    double firstNoteOn = -1.0;
    for (auto* e : *extended.getTrack (0))
        if (e->message.isNoteOn() && firstNoteOn < 0.0)
            firstNoteOn = e->message.getTimeStamp();
    // The kept note stood at tick 480 of 480 per quarter and stays one quarter in, which is now
    // tick 960.
    EXPECT_EQ (firstNoteOn, 960.0);

    folder.deleteRecursively();
}

} // namespace MidiPlayerTest

namespace MidiPlayerTest
{

TEST (MidiPlayer, ASineGeneratorSoundsFromTheNoteStart)
{
    PlayerRig r;
    // One note at the third quarter: 48000 samples in.
    r.player->addSequence (makeBar ({ { 69, 1920, 2880 } }));
    r.player->play (0);

    const auto out = r.rig.render (48000 + 4096);
    const auto& left = out[0];

    // -1 stands for silence and lies far outside the tolerance, so a note that makes no sound
    // fails as well.
    int firstSound = -1;
    for (size_t i = 0; i < left.size(); ++i)
        if (std::abs (left[i]) > 1.0e-4f)
        {
            firstSound = (int) i;
            break;
        }

    EXPECT_NEAR (firstSound, 48000, 8);
}

TEST (MidiPlayer, EditsAndRecordingWhilePlayingKeepTheTrackConsistent)
{
    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 480 }, { 62, 960, 1440 }, { 64, 1920, 2400 } }));
    r.player->play (0);

    std::atomic<bool> done { false };
    // The edits run against recording and rendering on purpose. Each one replaces the track with a
    // single note at i * 1000 samples, up to 49000, so a note can vanish from the track while it
    // sounds. The thread uses r and done by reference and has to be joined before they go. An
    // ASSERT that returned before the join would destroy a joinable std::thread, which ends the
    // program.
    std::thread editor ([&] {
        for (int i = 0; i < 50 && ! done.load(); ++i)
        {
            OvraEvent on (OvraEvent::Type::NoteOn, (juce::uint8) (60 + i % 12), 100, 1), off (OvraEvent::Type::NoteOff, (juce::uint8) (60 + i % 12), 0, 1);
            on.setEventId ((juce::uint16) i);
            off.setEventId ((juce::uint16) i);
            on.setTimestamp (i * 1000);
            off.setTimestamp (i * 1000 + 500);
            r.player->flushEdit ({ on, off });
        }
    });

    r.player->record (0);
    const auto events = r.run (400);
    // The flag lets the editor leave its loop early. Joining it and then waiting for the jobs
    // leaves nobody else changing the sequence when it is read below.
    done.store (true);
    editor.join();
    r.player->waitForRecordingJobs();

    // Every note-off that reached the chain belongs to a note-on played before it.
    std::set<int> started;
    for (auto& x : events)
    {
        if (x.e.isNoteOn())
        {
            started.insert (x.e.getEventId());
        }
        else if (x.e.isNoteOff())
        {
            // Ids stay in the set after their note-off, so this asks that a note-on came first,
            // not that each note ends once.
            EXPECT_EQ (started.count (x.e.getEventId()), 1u) << x.e.getEventId();
        }
    }

    EXPECT_NE (r.player->getCurrentSequence()->getReadPointer(), nullptr);
}

} // namespace MidiPlayerTest

namespace MidiPlayerTest
{
namespace
{
// A MIDI file whose first track starts with a time-signature meta event of these raw bytes
// (numerator, exponent of the beat value) and holds one bar of notes.
juce::MidiFile fileWithSignature (int numerator, int exponent)
{
    juce::MidiMessageSequence t;
    // The bytes are written out by hand so that values a normal signature cannot have get through,
    // such as 0 beats or an exponent of 200. An exponent of 2 means 2 * 2 = 4, so the pair 4, 2 is
    // plain 4/4.
    const juce::uint8 meta[] = { 0xff, 0x58, 0x04, (juce::uint8) numerator, (juce::uint8) exponent, 24, 8 };
    t.addEvent (juce::MidiMessage (meta, (int) sizeof (meta)), 0.0);
    t.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    t.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    t.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 1920.0);
    t.addEvent (juce::MidiMessage::noteOff (1, 64), 2400.0);
    t.updateMatchedPairs();

    juce::MidiFile f;
    f.setTicksPerQuarterNote (960);
    f.addTrack (t);
    return f;
}

// Empties the console queue and returns its texts. Tests call it once to drop older messages and
// again after the step under test, so what the second call returns came from that step.
juce::StringArray drainConsole (MainController& mc)
{
    juce::StringArray texts;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        texts.add (MainController::CodeHandler::getDisplayText (m));

    return texts;
}

int countNoteOns (const std::vector<PlayerRig::Emitted>& events)
{
    int n = 0;

    for (auto& x : events)
        n += x.e.isNoteOn() ? 1 : 0;

    return n;
}
} // namespace

// Signatures with a 0 beat count or beat value (in a file or a stored state), inverted loops and
// negative bar counts load with a console message, keep a finite length and never restart their
// notes on every block.
TEST (MidiPlayer, HostileSignaturesAndLoopsLoadWithAMessageAndPlayWithoutRestarts)
{
    // A case spoils the signature either in the file's bytes or in the stored properties. With an
    // empty map the state is restored just as the file load left it.
    struct Case
    {
        const char* name;
        int fileNumerator, fileExponent;              // the file's signature bytes
        std::map<juce::String, double> stored;        // TimeSignature properties of a stored state
        bool expectMessage;
    };

    const Case cases[] = {
        { "0/4 in the file", 0, 2, {}, true },
        { "4/0 in the file (exponent 200)", 4, 200, {}, true },
        { "stored nominator 0", 4, 2, { { "NumBars", 1.0 }, { "Nominator", 0.0 } }, true },
        { "stored denominator 0", 4, 2, { { "NumBars", 1.0 }, { "Denominator", 0.0 } }, true },
        { "stored NaN bars", 4, 2, { { "NumBars", std::nan ("") } }, true },
        { "stored negative bars", 4, 2, { { "NumBars", -4.0 } }, true },
        { "stored inverted loop", 4, 2, { { "NumBars", 1.0 }, { "LoopStart", 0.9 }, { "LoopEnd", 0.1 } }, false },
        { "a good file", 4, 2, {}, false },
    };

    for (const auto& c : cases)
    {
        PlayerRig source;
        OvraMidiSequence::Ptr s = new OvraMidiSequence();
        s->setId ("s");
        // The file's signature is read here, before the rig r exists, so a refusal shows in the
        // load warnings of s and not on r's console.
        s->loadFrom (fileWithSignature (c.fileNumerator, c.fileExponent));
        source.player->addSequence (s);

        auto state = source.player->exportAsValueTree();
        // ValueTree objects share their data, so the properties set on sig change state as well,
        // and the restore below sees them.
        auto sig = state.getChildWithName ("MidiFiles").getChild (0).getChildWithName ("TimeSignature");

        for (auto& [key, value] : c.stored)
            sig.setProperty (juce::Identifier (key), value, nullptr);

        PlayerRig r;
        drainConsole (r.rig.mc);
        r.player->restoreFromValueTree (state);
        r.player->setAttribute (MidiPlayer::CurrentSequence, 1.0f, juce::dontSendNotification);

        const auto restored = r.player->getCurrentSequence();
        ASSERT_NE (restored, nullptr) << c.name;
        const auto t = restored->getTimeSignature();
        EXPECT_GT (t.nominator, 0.0) << c.name;
        EXPECT_GT (t.denominator, 0.0) << c.name;
        EXPECT_TRUE (std::isfinite (restored->getLength()) && restored->getLength() >= 0.0) << c.name;
        EXPECT_TRUE (std::isfinite (restored->getLengthInQuarters())) << c.name;
        EXPECT_LE (t.loopStart, t.loopEnd) << c.name;

        // With bars present the loop also keeps a shortest length, because an almost empty loop
        // would wrap many times within a block and restart its notes each time. The 1e-12 allows
        // for rounding.
        if (t.numBars > 0.0)
        {
            EXPECT_GE (t.loopEnd - t.loopStart, t.getShortestLoop() - 1e-12) << c.name;
        }

        // The file loaded into a fresh sequence shows the same refusal on the console as well.
        const bool messaged = ! drainConsole (r.rig.mc).isEmpty() || ! s->getLoadWarnings().isEmpty();
        EXPECT_EQ (messaged, c.expectMessage) << c.name;

        // 200 blocks: a bar at 120 bpm and 48 kHz is 187.5 blocks, so at most a few note-ons come,
        // never one per block.
        r.player->play (0);
        // In a 4/4 loop of one bar the note-ons come at samples 0, 48000 and 96000, so there are 3
        // within 102400 samples. A restart on each block would give about 200.
        EXPECT_LT (countNoteOns (r.run (200)), 10) << c.name;
    }
}

// A track index below 0, or far beyond the file's tracks, is refused with a console message and
// leaves the file as it was.
TEST (MidiPlayer, SavingToAnOutOfRangeTrackRefusesAndKeepsTheFile)
{
    const auto folder = juce::File::createTempFile ("midi-save");
    folder.createDirectory();
    const auto target = folder.getChildFile ("kept.mid");

    {
        auto f = fileWithSignature (4, 2);
        juce::FileOutputStream out (target);
        ASSERT_TRUE (f.writeTo (out, 1));
    }

    // The raw bytes are kept, so a refused save that rewrote the file with the same notes in
    // another layout would show up too.
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 100 } }));

    // The file has one track, so 0 would replace it and 1 would append. The indices here lie
    // outside that.
    for (int index : { -1, -20000, 3, 20000 })
    {
        drainConsole (r.rig.mc);
        EXPECT_FALSE (r.player->saveAsMidiFile (target.getFullPathName(), index)) << index;
        EXPECT_FALSE (drainConsole (r.rig.mc).isEmpty()) << index;

        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_TRUE (after == before) << index;
    }

    const auto fresh = folder.getChildFile ("new.mid");
    // The limit also holds for a file that does not exist yet: the refusal must come before the
    // file is created and padded with filler tracks.
    EXPECT_FALSE (r.player->saveAsMidiFile (fresh.getFullPathName(), 20000));
    EXPECT_FALSE (fresh.exists());

    // One past the file's track appends.
    EXPECT_TRUE (r.player->saveAsMidiFile (target.getFullPathName(), 1));
    folder.deleteRecursively();
}
} // namespace MidiPlayerTest

namespace MidiPlayerTest
{

TEST (MidiPlayer, EndingTheBlockMovesWaitingNoteOffsToItsEndIgnoresNoteOnsAndSortsAgain)
{
    PlayerRig r;
    auto* chain = r.synth->getMidiProcessorChain();

    // Waiting events as players leave them (note, timestamp); the controller is not a note.
    struct Waiting { OvraEvent::Type type; int number; int timestamp; };
    // The list is in the order of adding, not of time. Note 60 waits far beyond the block and note
    // 64 near its start, so one note-off has to move earlier and the other later to reach the same
    // place.
    const std::vector<Waiting> waiting { { OvraEvent::Type::NoteOff, 60, 5000 },
                                         { OvraEvent::Type::NoteOn, 62, 100 },
                                         { OvraEvent::Type::NoteOff, 64, 30 },
                                         { OvraEvent::Type::Controller, 1, 7 },
                                         { OvraEvent::Type::NoteOn, 65, 0x3fffff } };

    for (auto& w : waiting)
    {
        OvraEvent e (w.type, w.number, 64, 1);
        e.setTimestamp (w.timestamp);
        e.setArtificial();
        chain->addPendingEvent (e);
    }

    // Moving note 64 from 30 to 510 puts it behind note 62 at 100, so the order has to be restored
    // after the times change.
    r.player->endNotesOfCurrentBlock();

    // Expected, worked out by hand: note-offs at 512 - 2, note-ons ignored where they were, then
    // ordered by time (the buffer keeps its events in time order, and equal times keep theirs:
    // 64 waited before 60).
    struct Expected { int number; int timestamp; bool ignored; };
    const std::vector<Expected> expected { { 1, 7, false }, { 62, 100, true }, { 64, 510, false }, { 60, 510, false }, { 65, 0x3fffff, true } };

    const auto& pending = chain->getPendingEvents();
    ASSERT_EQ (pending.getNumUsed(), (int) expected.size());

    for (int i = 0; i < pending.getNumUsed(); ++i)
    {
        const auto& e = pending.getEvent (i);
        EXPECT_EQ ((int) e.getNoteNumber(), expected[(size_t) i].number) << i;
        EXPECT_EQ (e.getTimestamp(), expected[(size_t) i].timestamp) << i;
        EXPECT_EQ (e.isIgnored(), expected[(size_t) i].ignored) << i;
        EXPECT_TRUE (e.isArtificial()) << "the flag bits stay: " << i;
    }

    // A player outside any generator has no waiting events to end.
    MidiPlayer loose (&r.rig.mc, "loose");
    loose.endNotesOfCurrentBlock();
}

TEST (MidiPlayer, WithWriteBackOffAFinishedRecordingLeavesTheSequenceAndKeepsTheBuffer)
{
    PlayerRig r;
    EXPECT_TRUE (r.player->isWritingBackRecording()) << "on by default";
    r.player->setWriteBackRecording (false);
    r.player->addSequence (makeBar ({ { 60, 0, 960 } }));
    const auto before = r.player->getCurrentSequence()->getEventList (rate, 120.0);

    EXPECT_TRUE (r.player->record (0));
    r.player->waitForRecordingJobs();
    ASSERT_EQ (r.player->getRecordState(), MidiPlayer::Prepared);

    auto* chain = r.synth->getMidiProcessorChain();

    for (int b = 0; b < 190; ++b)
    {
        OvraEventBuffer buffer;

        if (b == 10)
        {
            OvraEvent on (OvraEvent::Type::NoteOn, 67, 90, 1);
            on.setEventId (900);
            buffer.addEvent (on);
        }

        chain->renderEventBuffer (buffer, block);
    }

    r.player->waitForRecordingJobs();
    ASSERT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Stop);

    const auto after = r.player->getCurrentSequence()->getEventList (rate, 120.0);
    ASSERT_EQ (after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].getTimestamp(), before[i].getTimestamp()) << i;
        EXPECT_EQ (after[i].getNoteNumber(), before[i].getNoteNumber()) << i;
    }
    EXPECT_FALSE (r.player->getUndoManager()->canUndo()) << "no edit was made";

    // The finished pass stays in the buffer: the old notes, the new one and its added note-off.
    const auto recorded = r.player->getRecordedEventsCopy();
    ASSERT_EQ (recorded.size(), 4);
    int newNotes = 0;
    for (auto& e : recorded)
        newNotes += e.getNoteNumber() == 67 ? 1 : 0;
    // Both the note-on and the added note-off carry note 67, so one new note counts as 2.
    EXPECT_EQ (newNotes, 2);

    r.player->clearRecordBuffer();
    EXPECT_TRUE (r.player->getRecordedEventsCopy().isEmpty());
}

} // namespace MidiPlayerTest
