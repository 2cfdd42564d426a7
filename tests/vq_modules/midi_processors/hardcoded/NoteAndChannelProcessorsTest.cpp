/*
 * Plays notes and controllers through one built-in processor at a time and checks the events the
 * synthesiser rendered. Most tests build a HardcodedRig from an Index value, set controls by name,
 * render blocks and then filter the rig's event list. That list grows from block to block, so a
 * test either compares it with an earlier count or clears it first. A rendered event counts only
 * if it was not ignored, which is how a dropped message shows up as an absent one. MPE mode
 * belongs to the main controller and is set through switchMpe().
 */
#include "tests/vq_modules/midi_processors/hardcoded/HardcodedTestRig.h"
#include "tests/support/DebugLogRecords.h"
#include "devtools/DebugLogger.h"
#include "tests/support/AllocationCounter.h"

#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "sampler/ModulatorSampler.h"
#include "vq_modules/midi_processors/hardcoded/NoteAndChannelProcessors.h"

namespace NoteAndChannelProcessorsTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::test::builtin;

// The values are the indices the MIDI processor factory expects, so the order matters: counting up
// from 3 makes Swapper 4, ReleaseTrigger 5 and Muter 9.
enum Index
{
    Legato = 3,
    Swapper,
    ReleaseTrigger,
    CCToNote,
    ChannelFilter,
    ChannelSetter,
    Muter
};

void switchMpe (MainController& mc, bool on)
{
    auto* mpe = dynamic_cast<MidiControllerAutomationHandler::MPEData*> (mc.getMpeConnections());
    // A failed ASSERT leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_NE (mpe, nullptr);
    mpe->setMpeMode (on);
}

TEST (LegatoProcessor, ReleasingTheNewestKeyBringsBackTheHeldOneWithTheReleasedVelocity)
{
    HardcodedRig r (Legato);
    r.block (midiOf ({ { on (60, 100), 0 } }));
    r.block (midiOf ({ { on (64, 80), 0 } }));
    // An extra empty block gives the voice that was cut time to end before the voices are counted.
    r.block();
    EXPECT_EQ (r.mc.synth->getNumActiveVoices(), 1); // A was cut by B

    // The list already holds the note-ons of both keys, so the returning note is recognised as one
    // more than this count.
    const auto before = r.noteOns().size();
    r.block (midiOf ({ { off (64), 0 } }));
    r.block();

    const auto ons = r.noteOns();
    ASSERT_EQ (ons.size(), before + 1);
    EXPECT_EQ (ons.back().event.getNoteNumber(), 60);
    // 80 is the velocity of the released key 64; key 60 itself was struck with 100.
    EXPECT_EQ (ons.back().event.getVelocity(), 80);
    EXPECT_TRUE (ons.back().event.isArtificial());
    EXPECT_EQ (r.mc.synth->getNumActiveVoices(), 1);
    EXPECT_GT (r.output.getMagnitude (0, 0, 512), 0.001f);
}

TEST (LegatoProcessor, ReleasingTheOlderKeyOnlyForgetsIt)
{
    HardcodedRig r (Legato);
    r.block (midiOf ({ { on (60, 100), 0 } }));
    r.block (midiOf ({ { on (64, 80), 0 } }));
    // Taken after both keys are down, so any note-on sent by either release would raise the count.
    const auto before = r.noteOns().size();

    r.block (midiOf ({ { off (60), 0 } }));
    r.block();
    EXPECT_EQ (r.noteOns().size(), before);
    EXPECT_EQ (r.mc.synth->getNumActiveVoices(), 1);

    // B's release brings nothing back: A was forgotten.
    r.block (midiOf ({ { off (64), 0 } }));
    r.block();
    EXPECT_EQ (r.noteOns().size(), before);
    EXPECT_EQ (r.mc.synth->getNumActiveVoices(), 0);
}

TEST (CCSwapper, ExchangesTheTwoNumbersAndLeavesOthers)
{
    struct Case
    {
        int first, second, incoming, expected;
    };

    // With 1 and 11 set, an incoming 1 leaves as 11, an 11 leaves as 1 and a 7 stays 7. With both
    // controls at 5, a 5 must still come out as 5.
    const Case cases[] = { { 1, 11, 1, 11 }, { 1, 11, 11, 1 }, { 1, 11, 7, 7 }, { 5, 5, 5, 5 } };

    for (const auto& c : cases)
    {
        HardcodedRig r (Swapper);
        r.set ("FirstCC", (float) c.first);
        r.set ("SecondCC", (float) c.second);
        r.block (midiOf ({ { cc (c.incoming, 33), 0 } }));

        // Searching by the value 33 finds the message whatever number it has been given.
        const auto controllers = r.events ([] (const OvraEvent& e) { return e.isController() && e.getControllerValue() == 33; });
        ASSERT_EQ (controllers.size(), 1u);
        EXPECT_EQ (controllers[0].event.getControllerNumber(), c.expected) << c.first << " " << c.second << " " << c.incoming;
    }
}

TEST (CCSwapper, PitchBendNeverMatches)
{
    HardcodedRig r (Swapper);
    // The bend's number is 0 as well, so a swap that compared numbers without looking at the event
    // type would turn it into 11.
    r.set ("FirstCC", 0.0f);
    r.set ("SecondCC", 11.0f);
    r.block (midiOf ({ { juce::MidiMessage::pitchWheel (1, 0), 0 } }));
    const auto bends = r.events ([] (const OvraEvent& e) { return e.isPitchWheel(); });
    ASSERT_EQ (bends.size(), 1u);
    EXPECT_EQ (bends[0].event.getNoteNumber(), 0);
}

/** One note of velocity 100 held from time 0 for the given samples; the release note's velocity, or
    -1 when none came. */
int releaseVelocity (HardcodedRig& r, juce::int64 heldSamples)
{
    const auto start = r.now;
    // The run goes on for 2048 samples after the release so that the note it triggers is rendered
    // too. The rig must not have rendered any note-on before, because the whole list is counted
    // below.
    r.renderUntil (start + heldSamples + 2048, { { start, on (60, 100) }, { start + heldSamples, off (60) } });

    const auto ons = r.noteOns();

    if (ons.empty())
        return -1;

    // Exactly one note-on means that the pressed key itself made none. These checks are EXPECTs
    // because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ (ons.size(), 1u);
    EXPECT_NEAR ((double) ons[0].time, (double) (start + heldSamples), 8.0); // on the raster of 8
    EXPECT_TRUE (ons[0].event.isArtificial());
    return ons[0].event.getVelocity();
}

TEST (ReleaseTrigger, PlaysOnReleaseWithTheStoredVelocityOrTheTableAtTheHeldTime)
{
    auto& table = FactoryTypeTables::hardcodedScripts();
    // The built-in table starts at 0, while the MIDI factory puts three other types in front of
    // it: entry 2 here is index 5 there.
    EXPECT_STREQ (table[2].type, "ReleaseTrigger");

    {
        HardcodedRig r (ReleaseTrigger);
        // With TimeAttenuate left at its default the held time has no effect, and the note returns
        // with the 100 it was struck with.
        EXPECT_EQ (releaseVelocity (r, 4000), 100);
    }

    {
        // Time 2 s, held 1 s: index 63 of the linear table (62 and 64 give other velocities).
        HardcodedRig r (ReleaseTrigger);
        auto* curve = dynamic_cast<ReleaseTriggerScriptProcessor*> (r.processor)->getTimeTable();
        ASSERT_NE (curve, nullptr);
        ASSERT_NE ((int) (100.0f * curve->getTableValue (62)), (int) (100.0f * curve->getTableValue (63)));
        ASSERT_NE ((int) (100.0f * curve->getTableValue (64)), (int) (100.0f * curve->getTableValue (63)));
        r.set ("TimeAttenuate", 1.0f);
        r.set ("Time", 2.0f);
        // 44100 samples at 44100 Hz are 1 s, half of the 2 s set. Half of the last index 127 is
        // 63.5, which ends up at 63.
        EXPECT_EQ (releaseVelocity (r, 44100), (int) (100.0f * curve->getTableValue (63)));
        EXPECT_EQ (dynamic_cast<ReleaseTriggerScriptProcessor*> (r.processor)->getTimeIndex(), 63);
        // The table component's value follows the index that was read.
        EXPECT_EQ ((int) r.component ("TimeTable")->getValue(), 63);
    }

    {
        // A time of 0 reads the end of the table.
        HardcodedRig r (ReleaseTrigger);
        r.set ("TimeAttenuate", 1.0f);
        r.set ("Time", 0.0f);
        auto* curve = dynamic_cast<ReleaseTriggerScriptProcessor*> (r.processor)->getTimeTable();
        ASSERT_NE (curve, nullptr);
        EXPECT_EQ (releaseVelocity (r, 2000), (int) (100.0f * curve->getTableValue (127)));
        EXPECT_EQ (dynamic_cast<ReleaseTriggerScriptProcessor*> (r.processor)->getTimeIndex(), 127);
    }
}

TEST (ReleaseTrigger, TheCurveSavedWithTheTimeTableIsTheOneTheReleaseReads)
{
    // A curve edited on the component (a flat 0.3 from the middle on) is saved with the state; the
    // restored processor's release after 1 s of 2 s (index 63) takes 30 of 100, where the default
    // rising curve gives about 50.
    HardcodedRig edited (ReleaseTrigger);
    auto* component = dynamic_cast<ScriptingApi::Content::ScriptTable*> (edited.component ("TimeTable"));
    ASSERT_NE (component, nullptr);
    auto* table = component->getTable();
    // The component and the processor share one table object, so the edit below changes what the
    // release reads without any copying.
    ASSERT_EQ (table, dynamic_cast<ReleaseTriggerScriptProcessor*> (edited.processor)->getTimeTable());
    juce::Array<Table::CurvePoint> flat;
    flat.add ({ 0.0f, 0.3f, 0.5f });
    flat.add ({ 1.0f, 0.3f, 0.5f });
    table->setCurvePoints (flat);
    // Filled after the points are set, so that the lookup values are computed from the new curve.
    table->fillLookUpTable();
    edited.set ("TimeAttenuate", 1.0f);
    edited.set ("Time", 2.0f);

    const auto state = edited.processor->exportAsValueTree();

    HardcodedRig fresh (ReleaseTrigger);
    fresh.set ("TimeAttenuate", 1.0f);
    fresh.set ("Time", 2.0f);
    const int defaultVelocity = releaseVelocity (fresh, 44100);
    EXPECT_NEAR (defaultVelocity, 50, 2);

    HardcodedRig restored (ReleaseTrigger);
    // No control is set on this rig: the switch, the time of 2 s and the curve all have to come
    // from the saved state.
    restored.processor->restoreFromValueTree (state);
    EXPECT_NEAR (releaseVelocity (restored, 44100), 30, 1);
    EXPECT_NEAR (releaseVelocity (edited, 44100), 30, 1) << "the edited component's curve plays before it is saved, too";
}

TEST (ReleaseTrigger, AKeyNeverPressedSendsNothingAndTheButtonShowsTheTimeControls)
{
    HardcodedRig r (ReleaseTrigger);
    r.block (midiOf ({ { off (61), 0 } }));
    r.block();
    EXPECT_TRUE (r.noteOns().empty());

    r.set ("TimeAttenuate", 1.0f);
    EXPECT_TRUE ((bool) r.component ("Time")->getScriptObjectPropertyById ("visible"));
    r.set ("TimeAttenuate", 0.0f);
    EXPECT_FALSE ((bool) r.component ("Time")->getScriptObjectPropertyById ("visible"));
    EXPECT_FALSE ((bool) r.component ("TimeTable")->getScriptObjectPropertyById ("visible"));
}

TEST (ReleaseTrigger, InMpeModeTakesTheNoteOffVelocity)
{
    HardcodedRig r (ReleaseTrigger);
    switchMpe (r.mc, true);
    // One empty block is rendered in the new mode before the note starts.
    r.block();
    const auto start = r.now;
    r.renderUntil (start + 6000, { { start, on (60, 100) }, { start + 4000, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 30) } });

    const auto ons = r.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    // The 30 comes from the note-off; outside MPE mode the stored 100 would be played.
    EXPECT_EQ (ons[0].event.getVelocity(), 30);
    switchMpe (r.mc, false);
}

TEST (CCToNote, AHeldKeyIsPlayedByEachSelectedControllerAndTheDrawEnds)
{
    HardcodedRig r (CCToNote);
    r.set ("ccSelector", 1.0f);

    // No key held: nothing plays, the controller passes.
    r.block (midiOf ({ { cc (1, 90), 0 } }));
    EXPECT_TRUE (r.noteOns().empty());
    EXPECT_EQ (r.events ([] (const OvraEvent& e) { return e.isController() && e.getControllerNumber() == 1; }).size(), 1u);

    // The parent is no sampler (fewer than two pairs): every draw ends and keeps pair 0.
    r.block (midiOf ({ { on (62, 100), 0 } }));
    EXPECT_TRUE (r.noteOns().empty()); // the key itself is dropped

    for (int i = 0; i < 6; ++i)
        r.block (midiOf ({ { cc (1, 90), 0 }, { cc (2, 90), 8 } }));

    const auto ons = r.noteOns();
    // Six rounds send twelve controllers, but only number 1 is selected, so number 2 must not play
    // a note.
    ASSERT_EQ (ons.size(), 6u);

    for (auto& e : ons)
    {
        EXPECT_EQ (e.event.getNoteNumber(), 62);
        // The controller's value 90 becomes the velocity, not the 100 of the held key.
        EXPECT_EQ (e.event.getVelocity(), 90);
    }

    EXPECT_EQ (dynamic_cast<CCToNoteProcessor*> (r.processor)->getCurrentPair(), 0);
}

TEST (CCToNote, AlternatesTheGroupsOfAPairAndMovesToAnotherPair)
{
    // The group after each controller message, for 2 groups (one pair: the draw keeps pair 0) and
    // for 6 groups (three pairs: every second message moves to another pair).
    for (const int groups : { 2, 6 })
    {
        AudioTestController mc (false);
        auto* sampler = new ModulatorSampler (&mc, "Sampler", 8);
        mc.root->getHandler()->add (sampler, nullptr);
        // The number of groups is set before the processor is made and added, so it is in place
        // when the processor takes over the groups.
        sampler->setAttribute (ModulatorSampler::RRGroupAmount, (float) groups, juce::dontSendNotification);

        // The factory's owner is the sampler, which gives the processor groups to choose from,
        // unlike the rig's sine synthesiser.
        MidiProcessorFactoryType factory (sampler);
        auto* p = dynamic_cast<HardcodedScriptProcessor*> (factory.createProcessor (CCToNote, "cc2note"));
        ASSERT_NE (p, nullptr);
        sampler->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
        HostAudioThread at (mc);

        EXPECT_FALSE (sampler->isRoundRobinEnabled()); // onInit hands the groups to the processor
        p->setAttribute (1, 1.0f, juce::dontSendNotification);
        // The key stays held for the whole loop, since a controller plays nothing without one.
        at.block (512, midiOf ({ { on (60), 0 } }));

        juce::Array<int> seen;

        for (int i = 0; i < 12; ++i)
        {
            // One message per block lets the group be read after every single choice.
            at.block (512, midiOf ({ { cc (1, 100), 0 } }));
            seen.add (sampler->getCurrentRRGroup());
        }

        for (int i = 0; i < seen.size(); ++i)
        {
            const int group = seen[i];
            ASSERT_TRUE (group >= 1 && group <= groups) << groups << ": " << group;
            EXPECT_EQ (group % 2, i % 2 == 0 ? 0 : 1) << groups << " message " << i; // the second, then the first of a pair

            // Groups 1 and 2 are pair 1, 3 and 4 are pair 2, 5 and 6 are pair 3.
            const int pair = (group + 1) / 2;

            if (groups == 2)
            {
                EXPECT_EQ (pair, 1);
            }
            else if (i % 2 == 1)
            {
                // The move to another pair falls on the odd messages. A valid run with six groups
                // is 2, 3, 4, 1, 2, 5: the pairs are 1, 2, 2, 1, 1, 3.
                EXPECT_NE (pair, (seen[i - 1] + 1) / 2) << "pair repeated at message " << i;
            }
            else if (i > 0)
            {
                EXPECT_EQ (pair, (seen[i - 1] + 1) / 2) << "pair left early at message " << i;
            }
        }

        EXPECT_EQ (seen[0], 2); // the first message after onInit uses group 2
    }
}

TEST (ChannelFilter, PassesOneChannelOrTheMpeRange)
{
    HardcodedRig r (ChannelFilter);
    r.set ("channelNumber", 3.0f);
    // A note and a controller on channel 3, and one of each on channel 1, show that the filter
    // acts on both kinds of message.
    r.block (midiOf ({ { on (60, 100, 3), 0 }, { on (62, 100, 1), 0 }, { cc (1, 5, 1), 0 }, { cc (1, 6, 3), 0 } }));

    auto ons = r.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].event.getChannel(), 3);
    const auto ccs = r.events ([] (const OvraEvent& e) { return e.isController() && e.getControllerNumber() == 1; });
    ASSERT_EQ (ccs.size(), 1u);
    EXPECT_EQ (ccs[0].event.getChannel(), 3);

    // All-notes-off passes every filter.
    r.block (midiOf ({ { juce::MidiMessage::allNotesOff (5), 0 } }));
    EXPECT_FALSE (r.events ([] (const OvraEvent& e) { return e.isAllNotesOff(); }).empty());

    switchMpe (r.mc, true);
    r.block();
    r.rendered.clear();
    r.set ("mpeStart", 4.0f);
    r.set ("mpeEnd", 6.0f);

    juce::MidiBuffer midi;

    for (int c = 1; c <= 8; ++c)
        midi.addEvent (on (40 + c, 100, c), 0);

    r.block (midi);
    juce::Array<int> passed;

    for (auto& e : r.noteOns())
        passed.add (e.event.getChannel());

    // Channel 1 passes although it lies outside 4 to 6: in MPE it is the master channel of the
    // lower zone.
    EXPECT_EQ (passed, juce::Array<int> ({ 1, 4, 5, 6 }));
    switchMpe (r.mc, false);
}

TEST (ChannelFilter, StoredValuesOutsideAChannelAreHeldOrRefusedBeforeAnyIsUsed)
{
    // A stored 1e9 used as it is sets a billion bits of the MPE range; a text or NaN read as the
    // range's minimum turns every channel off without a word.
    struct Case
    {
        const char* what;
        const char* control;
        juce::var stored;
        bool mpe;
        juce::Array<int> passed; // channels of the 16 note-ons that pass
        bool reported;           // a console line names the refused value
    };

    // Every channel passes when a bad range end is held at its limit or refused, so the range
    // stays fully open.
    const juce::Array<int> mpeRange { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    // Numbers too large or too small are held at the nearest limit without a console line, so a
    // channel of 1e9 becomes 16. A text or NaN is refused with a line, and the channel is then 1.
    const Case cases[] = {
        { "mpeEnd 1e9", "mpeEnd", 1.0e9, true, mpeRange, false },
        { "mpeEnd text", "mpeEnd", "x", true, mpeRange, true },
        { "mpeEnd NaN", "mpeEnd", std::numeric_limits<double>::quiet_NaN(), true, mpeRange, true },
        { "mpeStart -1e9", "mpeStart", -1.0e9, true, mpeRange, false },
        { "channel 1e9", "channelNumber", 1.0e9, false, { 16 }, false },
        { "channel text", "channelNumber", "x", false, { 1 }, true },
        { "channel NaN", "channelNumber", std::numeric_limits<double>::quiet_NaN(), false, { 1 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HardcodedRig r (ChannelFilter);
        switchMpe (r.mc, c.mpe);
        auto state = r.processor->exportAsValueTree();
        auto control = state.getChildWithName ("Content").getChildWithProperty ("id", c.control);
        ASSERT_TRUE (control.isValid()) << state.toXmlString();
        control.setProperty ("value", c.stored, nullptr);
        // Empties the log, so that the lines read after the restore come from the restore alone.
        ovra::test::takeLoggedTexts (getDebugLogger (r.mc));

        {
            test::ScopedLargestAllocation largest;
            r.processor->restoreFromValueTree (state);
            // A set of a billion bits would need about 125 MB, far above this limit of 1 MiB.
            EXPECT_LT (largest.get(), (size_t) 1024 * 1024);
        }

        const auto console = ovra::test::takeLoggedTexts (getDebugLogger (r.mc)).joinIntoString ("\n");
        // The content restore may refuse a NaN before the filter reads it: either line will do.
        const bool named = console.contains ("is not a finite number and was refused") && console.contains (c.control);
        // Compared in both directions: a held value that is reported fails just like a refused
        // value that is not.
        EXPECT_EQ (named, c.reported) << console;

        r.block();
        r.rendered.clear();
        juce::MidiBuffer midi;

        for (int ch = 1; ch <= 16; ++ch)
            midi.addEvent (on (40 + ch, 100, ch), 0);

        r.block (midi);
        juce::Array<int> passed;

        for (auto& e : r.noteOns())
            passed.add (e.event.getChannel());

        EXPECT_EQ (passed, c.passed);
        switchMpe (r.mc, false);
    }
}

TEST (ChannelSetter, MovesNotesAndControllersToTheChannel)
{
    HardcodedRig r (ChannelSetter);
    r.set ("channelNumber", 7.0f);
    r.block (midiOf ({ { on (60, 100, 2), 0 }, { cc (1, 5, 3), 0 } }));

    const auto moved = r.events ([] (const OvraEvent& e) { return e.isNoteOn() || e.isController(); });
    // The count of two also shows that the originals on channels 2 and 3 do not remain beside the
    // moved events.
    ASSERT_EQ (moved.size(), 2u);

    for (auto& e : moved)
        EXPECT_EQ (e.event.getChannel(), 7);
}

TEST (MidiMuter, MutesNoteOnsAndLetsSoundingNotesEndOnlyWithFixStuckNotes)
{
    for (const bool fix : { false, true })
    {
        HardcodedRig r (Muter);
        r.set ("fixStuckNotes", fix ? 1.0f : 0.0f);
        // Key 60 starts before muting is switched on, so its voice is already sounding when the
        // filter begins.
        r.block (midiOf ({ { on (60), 0 } }));
        r.set ("ignoreButton", 1.0f);
        r.block (midiOf ({ { on (62), 0 }, { cc (1, 5), 0 } }));
        r.block (midiOf ({ { off (60), 0 } }));

        EXPECT_EQ (r.noteOns().size(), 1u);
        EXPECT_EQ (r.events ([] (const OvraEvent& e) { return e.isController(); }).size(), 1u);
        // With fixStuckNotes the release of 60 gets through; without it the note-off is dropped
        // along with the muted notes.
        EXPECT_EQ (r.events ([] (const OvraEvent& e) { return e.isNoteOff() && e.getNoteNumber() == 60; }).size(), fix ? 1u : 0u);

        r.block();
        // Without the note-off, key 60 still sounds, so one voice is left. The block before this
        // lets the released voice finish in the other case.
        EXPECT_EQ (r.mc.synth->getNumActiveVoices(), fix ? 0 : 1) << fix;
    }
}
} // namespace NoteAndChannelProcessorsTest
