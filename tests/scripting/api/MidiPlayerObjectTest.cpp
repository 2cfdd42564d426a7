/*
 * Runs scripts against a real MIDI player module and compares what the script handle "mp" reports
 * with the state of the module itself. PlayerTree places a recording player ahead of the script
 * processor in one MIDI chain; its run() binds "mp", compiles the given body and leaves the
 * results as probe records, read back by index. The player outlives a compile, so a sequence
 * created in one run is still there in the next. Events made in C++ reach scripts through message
 * holders that are rebuilt during each compile, so tests fill the events first and compile
 * afterwards.
 */
#include "tests/scripting/api/ApiTreeFixture.h"

#include "scripting/api/ScriptedMidiPlayer.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptingContent.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

#include <thread>

namespace MidiPlayerObjectTest
{
using namespace ovra;
using namespace ovra::test;
using ScriptingObjects::ScriptedMidiPlayer;
using ScriptingObjects::ScriptingMessageHolder;

/** A player that remembers the positions handed to it. */
struct RecordingPlayer : public MidiPlayer
{
    using MidiPlayer::MidiPlayer;

    // Notes the position before passing it on, so the list holds the value as it was handed over,
    // whatever the base class then makes of it. Other attributes pass through without being noted.
    void applyInternalAttribute (int index, float value) override
    {
        if (index == CurrentPosition)
            positions.add (value);

        MidiPlayer::applyInternalAttribute (index, value);
    }

    juce::Array<float> positions;
};

// HolderAccess and HolderScript refer to each other, so one has to be announced first. The
// constructor of HolderAccess is defined after both, because its body needs the full HolderScript.
struct HolderScript;

/** "Holders.get(i)": the message holders of the test, as values for the scripts. */
struct HolderAccess : public ApiClass
{
    explicit HolderAccess (HolderScript& s);
    juce::Identifier getObjectName() const override { return "Holders"; }
    // Looked up again at each "get", so a script sees the holders of the latest compile.
    HolderScript& script;
};

struct HolderScript : public ProbedScript
{
    using ProbedScript::ProbedScript;

    // Rebuilds the holders from the events and then offers them to the new script. The clearing
    // keeps indices equal to those in the events array: without it a second compile would leave
    // the old events at 0 and 1 and put the new ones at 2 and 3.
    void registerApiObjects() override
    {
        ProbedScript::registerApiObjects();
        holders.clear();

        for (auto& e : events)
        {
            auto* h = new ScriptingMessageHolder (this);
            h->setMessage (e);
            holders.add (h);
        }

        getScriptEngine()->registerApiClass (new HolderAccess (*this));
    }

    juce::ReferenceCountedArray<ScriptingMessageHolder> holders;
    // Has to be filled before the compile that uses it, because the holders take their messages
    // while the API objects are being registered.
    OvraEvent events[2]; ///< what the holders carry after each compile
};

HolderAccess::HolderAccess (HolderScript& s) : ApiClass (0), script (s)
{
    // The lambda captures nothing and finds the script through the object passed to it. An index
    // outside the array gives a null holder, as juce's operator[] checks its range.
    addFunction ("get", [] (ApiClass* a, juce::var i) -> juce::var
                 { return juce::var (static_cast<HolderAccess*> (a)->script.holders[(int) i].get()); });
}

/** The sine's MIDI chain: the recording player "Player", then the script. */
struct PlayerTree : public ApiTree
{
    // The base is told not to attach a script of its own choosing, since this tree needs a
    // HolderScript. Both modules are in the chain before prepare(), and the player must exist
    // before the first compile, as the scripts look it up by the name "Player".
    PlayerTree() : ApiTree (false)
    {
        player = new RecordingPlayer (&mc, "Player");
        mc.synth->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        p = holderScript = new HolderScript (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        prepare();
    }

    // Clears the probe first, so value (0) is the first record of this compile and not of an
    // earlier one. A failed compile is reported here with its message and also returned: a fatal
    // assertion can't be used in a function that returns a value, so callers stop the test
    // themselves with ASSERT_TRUE.
    JavascriptProcessor::CompileOutcome run (const juce::String& body, const juce::String& callbacks = {})
    {
        p->probe.clear();
        // The binding of "mp" takes up the first script line, so line numbers in script errors are
        // one higher than in the body.
        auto outcome = compile ("const var mp = Synth.getMidiPlayer(\"Player\");\n" + body, callbacks);

        if (outcome.result.failed())
            ADD_FAILURE() << outcome.result.getErrorMessage();

        return outcome;
    }

    RecordingPlayer* player = nullptr;
    HolderScript* holderScript = nullptr;
};

TEST (MidiPlayerObject, CreateAddsACurrentSequenceWhoseSignatureReadsBack)
{
    PlayerTree t;
    ASSERT_TRUE (t.run ("mp.create(4, 4, 2);\n"
                        "Probe.record(mp.getNumSequences());\n"
                        "Probe.record(mp.isEmpty());\n"
                        "Probe.record(mp.getTimeSignature());\n"
                        "mp.create(0, 4, 2);\nmp.create(4, 0, 2);\n"
                        "Probe.record(mp.getNumSequences());\n")
                     .result.wasOk());

    EXPECT_EQ ((int) t.value (0), 1);
    EXPECT_FALSE ((bool) t.value (1));
    const auto sig = t.value (2);
    EXPECT_EQ ((double) sig["Nominator"], 4.0);
    EXPECT_EQ ((double) sig["Denominator"], 4.0);
    EXPECT_EQ ((double) sig["NumBars"], 2.0);
    // Loop points are fractions of the whole sequence, so 0 to 1 is a loop over its full length.
    EXPECT_EQ ((double) sig["LoopStart"], 0.0);
    EXPECT_EQ ((double) sig["LoopEnd"], 1.0);
    EXPECT_EQ ((int) t.value (3), 1); // a zero in the signature adds nothing
    // Two bars of four quarters each make 8.
    EXPECT_DOUBLE_EQ (t.player->getCurrentSequence()->getLengthInQuarters(), 8.0);
}

TEST (MidiPlayerObject, SetTimeSignature)
{
    // An accepted row has a length of NumBars x Nominator x 4 / Denominator quarters: 6/8 over two
    // bars gives 2 x 6 x 4 / 8 = 6. In the second row LoopEnd 0.25 lies before LoopStart 0.5 and
    // is raised to 0.5 instead of being refused. The refused rows expect 8 quarters and a loop
    // from 0 to 1, which is what mp.create left behind, so a refusal must not change anything
    // halfway.
    const struct
    {
        const char* object;
        bool accepted;
        double quarters, loopStart, loopEnd;
    } cases[] = {
        { "{ Nominator: 3, Denominator: 4, NumBars: 4 }", true, 12.0, 0.0, 1.0 },
        { "{ Nominator: 3, Denominator: 4, NumBars: 4, LoopStart: 0.5, LoopEnd: 0.25 }", true, 12.0, 0.5, 0.5 },
        { "{ Nominator: 6, Denominator: 8, NumBars: 2, LoopStart: 0.25, LoopEnd: 0.75 }", true, 6.0, 0.25, 0.75 },
        { "{ Nominator: 3, Denominator: 4, NumBars: 0 }", false, 8.0, 0.0, 1.0 },
        { "{ Denominator: 4, NumBars: 4 }", false, 8.0, 0.0, 1.0 },
        { "5", false, 8.0, 0.0, 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.object);
        // A new tree for each row, so that a refused row can't pass or fail on the signature of
        // the row before it.
        PlayerTree t;
        ASSERT_TRUE (t.run (juce::String ("mp.create(4, 4, 2);\nProbe.record(mp.setTimeSignature(") + c.object + "));").result.wasOk());
        EXPECT_EQ ((bool) t.value (0), c.accepted);

        const auto s = t.player->getCurrentSequence();
        const auto sig = s->getTimeSignature();
        EXPECT_DOUBLE_EQ (s->getLengthInQuarters(), c.quarters);
        EXPECT_DOUBLE_EQ (sig.loopStart, c.loopStart);
        EXPECT_DOUBLE_EQ (sig.loopEnd, c.loopEnd);
    }

    // A valid object is refused too when there is no sequence to take it.
    PlayerTree empty;
    ASSERT_TRUE (empty.run ("Probe.record(mp.setTimeSignature({ Nominator: 3, Denominator: 4, NumBars: 4 }));").result.wasOk());
    EXPECT_FALSE ((bool) empty.value (0));
}

TEST (MidiPlayerObject, FlushedMessageListsAreUndoableEdits)
{
    PlayerTree t;
    ASSERT_TRUE (t.run ("mp.create(4, 4, 1);").result.wasOk());

    OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);
    OvraEvent off (OvraEvent::Type::NoteOff, 60, 0, 1);
    // The note-off gets a time of its own, while the note-on keeps the default one.
    off.setTimestamp (11025);
    t.holderScript->events[0] = on;
    t.holderScript->events[1] = off;

    // Of the three list entries the 5 is skipped, which leaves two events. The later flush of a
    // bare 5 changes nothing and must not count as an edit either: the single undo after it takes
    // back the first flush, from 2 events to 0, and redo brings the 2 back.
    ASSERT_TRUE (t.run ("mp.flushMessageList([Holders.get(0), 5, Holders.get(1)]);\n"
                        "Probe.record(mp.getEventList().length);\n"
                        "Probe.record(mp.getEventList()[0]);\n"
                        "mp.flushMessageList(5);\n"
                        "Probe.record(mp.getEventList().length);\n"
                        "mp.undo();\n"
                        "Probe.record(mp.getEventList().length);\n"
                        "mp.redo();\n"
                        "Probe.record(mp.getEventList().length);\n")
                     .result.wasOk());

    EXPECT_EQ ((int) t.value (0), 2);
    // The list holds message holders, so the event has to be reached through a cast of the
    // recorded object.
    auto* first = dynamic_cast<ScriptingMessageHolder*> (t.value (1).getObject());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getMessageCopy().getNoteNumber(), 60);
    EXPECT_TRUE (first->getMessageCopy().isNoteOn());
    EXPECT_EQ ((int) t.value (2), 2);
    EXPECT_EQ ((int) t.value (3), 0);
    EXPECT_EQ ((int) t.value (4), 2);
}

TEST (MidiPlayerObject, PositionsAreLimitedBeforeTheyReachThePlayer)
{
    PlayerTree t;
    ASSERT_TRUE (t.run ("mp.setPlaybackPosition(0.5);\n" // no sequence: nothing
                        "mp.create(4, 4, 1);\n"
                        "mp.setPlaybackPosition(1.7);\n"
                        "mp.setPlaybackPosition(-3);\n"
                        "mp.setPlaybackPosition(0.25);\n"
                        "Probe.record(mp.getPlaybackPosition());\n")
                     .result.wasOk());

    // Three entries for four calls: 0.5 came before any sequence existed and went nowhere, 1.7 was
    // cut to 1, -3 was raised to 0 and 0.25 passed unchanged. As the player notes values on
    // arrival, the limiting must have happened before it.
    EXPECT_EQ (t.player->positions, juce::Array<float> ({ 1.0f, 0.0f, 0.25f }));
    EXPECT_DOUBLE_EQ ((double) t.value (0), 0.25);
}

TEST (MidiPlayerObject, SetFileWithAnEmptyPathClears)
{
    PlayerTree t;
    // Clearing by an empty path counts as success and removes both sequences, not just the current
    // one. Saving to an empty path, with nothing left to save, answers false.
    ASSERT_TRUE (t.run ("mp.create(4, 4, 1);\nmp.create(3, 4, 1);\n"
                        "Probe.record(mp.getNumSequences());\n"
                        "Probe.record(mp.setFile(\"\", true, true));\n"
                        "Probe.record(mp.getNumSequences());\n"
                        "Probe.record(mp.isEmpty());\n"
                        "Probe.record(mp.saveAsMidiFile(\"\", 0));\n")
                     .result.wasOk());

    EXPECT_EQ ((int) t.value (0), 2);
    EXPECT_TRUE ((bool) t.value (1));
    EXPECT_EQ ((int) t.value (2), 0);
    EXPECT_TRUE ((bool) t.value (3));
    EXPECT_FALSE ((bool) t.value (4));
}

TEST (MidiPlayerObject, APositionTimerStartedTwiceRunsOnceAndRepaintsOnChanges)
{
    PlayerTree t;
    ASSERT_TRUE (t.run ("const var panel = Content.addPanel(\"P\", 0, 0);\n"
                        "mp.create(4, 4, 1);\n"
                        "mp.connectToPanel(panel);\n"
                        "mp.connectToPanel(5);\n" // refused; the panel stays
                        "mp.setRepaintOnPositionChange(true);\n"
                        "mp.setRepaintOnPositionChange(true);\n"
                        "Probe.record(mp);\n")
                     .result.wasOk());

    auto* handle = t.recorded<ScriptedMidiPlayer> (0);
    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (t.p->getContent()->getComponentWithName ("P"));
    ASSERT_NE (panel, nullptr);
    // The timer need not be running yet when the compile returns, so messages are pumped until it
    // is.
    ASSERT_TRUE (pumpUntil ([&] { return handle->isPositionTimerRunning(); }));

    // The first tick sees a new position; then nothing changes and nothing repaints.
    pumpUntil ([] { return false; }, 200);
    // A condition that never holds makes pumpUntil use up its whole time, which lets the timer
    // tick. How many requests the start causes isn't fixed, so the count reached here serves as
    // the baseline.
    const int settled = panel->getNumRepaintRequests();
    EXPECT_GE (settled, 1);
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (panel->getNumRepaintRequests(), settled);

    // Written without a notification, so the timer has to notice the new position by itself. One
    // change may cost one repaint: a request on every tick would push the count past settled + 1
    // during the wait.
    t.player->setAttribute (MidiPlayer::CurrentPosition, 0.5f, juce::dontSendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumRepaintRequests() > settled; }));
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (panel->getNumRepaintRequests(), settled + 1);

    // One switch off stops it: the two starts were one.
    ASSERT_TRUE (t.compile ("const var mp = Synth.getMidiPlayer(\"Player\");").result.wasOk());
    t.p->probe.clear();
    ASSERT_TRUE (t.run ("mp.setRepaintOnPositionChange(true);\nmp.setRepaintOnPositionChange(true);\n"
                        "mp.setRepaintOnPositionChange(false);\nProbe.record(mp);\n")
                     .result.wasOk());
    // This is the handle of the newest compile; the one taken earlier belongs to a script that has
    // since been replaced.
    auto* second = t.recorded<ScriptedMidiPlayer> (0);
    // Some time passes before the check, so that a start that takes effect late would still be
    // caught.
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (second->isPositionTimerRunning());
}

TEST (MidiPlayerObject, WithoutAPlayerEveryMethodAnswersItsDefault)
{
    PlayerTree t;
    // Calls compile() directly because run() would bind "mp" to the existing player. An unknown
    // name doesn't fail the script; it gives a handle without a player. The numbers at the line
    // ends are the record indices used below.
    ASSERT_TRUE (t.compile ("const var mp = Synth.getMidiPlayer(\"Nope\");\n"
                            "Probe.record(mp.isEmpty());\n"            // 0
                            "Probe.record(mp.getNumSequences());\n"    // 1
                            "Probe.record(mp.getNumTracks());\n"       // 2
                            "Probe.record(mp.getPlaybackPosition());\n" // 3
                            "Probe.record(mp.play(0));\n"              // 4
                            "Probe.record(mp.getEventList());\n"       // 5
                            "Probe.record(mp.getMidiFileList());\n"    // 6
                            "Probe.record(mp.setFile(\"\", true, true));\n" // 7
                            "Probe.record(mp.getTimeSignature());\n"   // 8
                            "Probe.record(mp.getNoteRectangleList([0, 0, 10, 10]));\n" // 9
                            "mp.create(4, 4, 1);\nmp.setSequence(1);\nmp.undo();\n")
                     .result.wasOk());

    EXPECT_TRUE ((bool) t.value (0));
    EXPECT_EQ ((int) t.value (1), 0);
    EXPECT_EQ ((int) t.value (2), 0);
    EXPECT_EQ ((double) t.value (3), 0.0);
    EXPECT_FALSE ((bool) t.value (4));
    // The event list, the signature and the rectangles are undefined without a player, whereas the
    // file list is still an array that a script can loop over.
    EXPECT_TRUE (t.value (5).isUndefined());
    EXPECT_TRUE (t.value (6).isArray());
    EXPECT_FALSE ((bool) t.value (7));
    EXPECT_TRUE (t.value (8).isUndefined());
    EXPECT_TRUE (t.value (9).isUndefined());
    // The tree does hold a player, under another name; mp.create on the empty handle must not
    // reach it.
    EXPECT_EQ (t.player->getNumSequences(), 0);
}

TEST (MidiPlayerObject, NoteRectanglesAreScaledToTheArea)
{
    PlayerTree t;
    ASSERT_TRUE (t.run ("mp.create(4, 4, 1);").result.wasOk());
    OvraEvent on (OvraEvent::Type::NoteOn, 63, 100, 1);
    OvraEvent off (OvraEvent::Type::NoteOff, 63, 0, 1);
    // Ends the note one quarter after the start, using 120 BPM when the controller reports no
    // tempo. At 120 BPM a quarter lasts half a second, which is 22050 samples at 44100 Hz.
    off.setTimestamp ((int) OvraMidiSequence::getSamplesPerQuarter (44100.0, t.mc.getBpm() > 0.0 ? t.mc.getBpm() : 120.0));
    t.holderScript->events[0] = on;
    t.holderScript->events[1] = off;

    ASSERT_TRUE (t.run ("mp.flushMessageList([Holders.get(0), Holders.get(1)]);\n"
                        "Probe.record(mp.getNoteRectangleList([50, 50, 400, 128]));\n"
                        "Probe.record(mp.getNoteRectangleList(\"no area\"));\n")
                     .result.wasOk());

    // One note gives one rectangle as x, y, width and height. The width is 0.25 of the bar x 400 =
    // 100, and the height is one of 128 note rows in an area 128 high, hence 1.
    const auto scaled = t.value (0);
    ASSERT_EQ (scaled.size(), 1);
    EXPECT_NEAR ((double) scaled[0][0], 0.0, 1e-3);  // the area's position is not added
    EXPECT_NEAR ((double) scaled[0][1], 64.0, 1e-3); // (127 - 63) / 128 x 128
    EXPECT_NEAR ((double) scaled[0][2], 100.0, 1.0); // a quarter of a 4/4 bar
    EXPECT_NEAR ((double) scaled[0][3], 1.0, 1e-3);

    // An argument that is no area isn't an error: the rectangles then come back in fractions of
    // the whole, so the quarter note is 0.25 wide.
    const auto unit = t.value (1);
    ASSERT_EQ (unit.size(), 1);
    EXPECT_NEAR ((double) unit[0][2], 0.25, 1e-2);
}

TEST (MidiPlayerObject, SignatureWritesRaceNoPlayback)
{
    PlayerTree t;
    // Playback starts in the script itself, so the sequence is already in use when the control
    // callback begins to replace its signature.
    ASSERT_TRUE (t.run ("const var k = Content.addKnob(\"K\", 0, 0);\nmp.create(4, 4, 2);\nmp.play(0);",
                        "function onControl(number, value)\n{\n"
                        "\tmp.setTimeSignature({ Nominator: 4, Denominator: 4, NumBars: 1 + value % 3, LoopStart: 0, LoopEnd: 1 });\n"
                        "}\n")
                     .result.wasOk());

    std::atomic<bool> stop { false };
    // Renders without pause on a second thread, so that signature writes fall in the middle of
    // blocks.
    std::thread audio ([&] {
        while (! stop.load())
            t.block();
    });

    for (int i = 1; i <= 30; ++i)
        t.p->controlCallback (t.p->getContent()->getComponent (0), (double) i);

    // The wait comes before the audio thread is stopped, so every signature write is carried out
    // while blocks are still being rendered.
    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));
    stop.store (true);
    audio.join();
    // An error inside a callback also lands in the last compile result, so this covers the thirty
    // control calls as well as the compile.
    EXPECT_TRUE (t.p->getLastCompileResult().wasOk()) << t.p->getLastCompileResult().getErrorMessage();
    // The last call decides: 30 % 3 is 0, so one bar of four quarters remains.
    EXPECT_DOUBLE_EQ (t.player->getCurrentSequence()->getLengthInQuarters(), 4.0 * (1 + 30 % 3));
}
} // namespace MidiPlayerObjectTest
