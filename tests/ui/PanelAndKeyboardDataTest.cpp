// The MPE keyboard's held-note list and the id collection panels use for their selectors.

#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "ui/keyboard/MPEKeyboardNotes.h"
#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace PanelAndKeyboardDataTest
{

using namespace ovra;
using namespace ovra::test;

// A negative touch gives fromTouch 0, a MIDI note; zero or more gives a note held by that touch or
// mouse source.
MPEKeyboardNote note (int number, int channel, int touch)
{
    MPEKeyboardNote n;
    n.noteNumber = number;
    n.channel = channel;
    n.sourceIndex = touch;
    n.fromTouch = touch >= 0 ? 1 : 0;
    return n;
}

TEST (MPEKeyboardNoteList, AHeldNoteIsKeptOnceAndAMidiNoteMatchesEveryTouch)
{
    MPEKeyboardNoteList list;
    list.addNote (note (60, 2, -1));
    list.addNote (note (60, 2, -1));
    EXPECT_EQ (list.size(), 1);

    EXPECT_TRUE (list.contains (note (60, 2, 0)));
    list.addNote (note (60, 2, 0)); // the mouse note is already held as the MIDI note
    EXPECT_EQ (list.size(), 1);

    // Channel and key both count in the match: the same key on channel 3 is not held, nor is the
    // next key on channel 2.
    EXPECT_FALSE (list.contains (note (60, 3, 0)));
    EXPECT_FALSE (list.contains (note (61, 2, -1)));

    // Two touches of the same key are two notes.
    MPEKeyboardNoteList touches;
    touches.addNote (note (64, 1, 0));
    touches.addNote (note (64, 1, 1));
    EXPECT_EQ (touches.size(), 2);
}

TEST (MPEKeyboardNoteList, RemovingMovesTheLastNoteAndTheListStopsAt255)
{
    MPEKeyboardNoteList list;
    for (int n : { 60, 61, 62 })
        list.addNote (note (n, 1, 0));

    // The last note fills the gap, so 60, 61, 62 becomes 62, 61. Order is not kept, and an index
    // noted before a removal may name another note after it.
    list.removeNoteAt (0);
    EXPECT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].noteNumber, 62);
    EXPECT_EQ (list[1].noteNumber, 61);
    EXPECT_EQ (list[2].noteNumber, 0); // emptied
    EXPECT_EQ (list[2].channel, 0);

    // With two notes held, 2 is the first index past the end; removals out of range on either side
    // leave the list alone.
    for (int index : { -1, 2, 300 })
        list.removeNoteAt (index);
    EXPECT_EQ (list.size(), 2);

    MPEKeyboardNoteList full;
    // Each i needs its own pair of key and channel, since a repeated note would be folded and the
    // list would stay short of 255. i = 127 gives key 127 on channel 1, i = 128 gives key 0 on
    // channel 2.
    for (int i = 0; i < 255; ++i)
        full.addNote (note (i % 128, 1 + i / 128, 0));
    ASSERT_EQ (full.size(), 255);

    // The loop used channels 1 and 2 only, so this note is refused because the list is full and
    // not because it is a duplicate.
    full.addNote (note (100, 16, 0));
    EXPECT_EQ (full.size(), 255);
    EXPECT_FALSE (full.contains (note (100, 16, 0)));
    EXPECT_EQ (full[254].noteNumber, 254 % 128);
}

TEST (PanelWithProcessorConnection, FillModuleListAppendsTheIdsInTreeOrder)
{
    SynthRenderRig rig;
    auto& first = rig.add<SineSynth> ("first", 4);
    auto& second = rig.add<SineSynth> ("second", 4);

    // The second synth gets its envelope first, so finding env A ahead of env B shows that the
    // order comes from the tree and not from creation.
    for (auto [synth, id] : { std::pair<ModulatorSynth*, const char*> { &second, "env B" }, { &first, "env A" } })
    {
        auto* chain = dynamic_cast<ModulatorChain*> (synth->getChildProcessor (ModulatorSynth::GainModulation));
        chain->getHandler()->add (new AhdsrEnvelope (&rig.mc, id, 4, Modulation::Mode::Gain), nullptr);
    }

    juce::StringArray ids { "kept" };
    PanelWithProcessorConnection::fillModuleList<AhdsrEnvelope> (&rig.mc, ids);
    EXPECT_EQ (ids, juce::StringArray ({ "kept", "env A", "env B" }));

    // Without a main controller the call adds nothing and keeps the entries already there.
    PanelWithProcessorConnection::fillModuleList<AhdsrEnvelope> (nullptr, ids);
    EXPECT_EQ (ids.size(), 3);
}

} // namespace PanelAndKeyboardDataTest
