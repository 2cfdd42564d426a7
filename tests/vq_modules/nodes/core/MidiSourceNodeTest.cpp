// The MIDI source in mono and polyphonic networks: the value each mode gives for note events,
// what it ignores, and one value per voice.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SequencerNodeRig.h"

#include "vq_modules/nodes/core/MidiSourceNode.h"

#include <cmath>
#include <optional>
#include <vector>

namespace MidiSourceNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using namespace vennet::seqtest;

using Type = ovra::OvraEvent::Type;

// The default velocity serves the cases whose expected value does not depend on it.
ovra::OvraEvent note (Type t, int number, int velocity = 100)
{
    return ovra::OvraEvent (t, (juce::uint8) number, (juce::uint8) velocity, 1);
}

// Equal temperament around note 69 at 440 Hz: note 3 lies 66 semitones lower, which gives 440 /
// 2^5.5, about 9.72 Hz.
double frequencyOf (int noteNumber) { return 440.0 * std::pow (2.0, (noteNumber - 69) / 12.0); }

struct MidiRig : public Rig
{
    // The order matters: the source goes into the chain, the sink is connected, and only then is
    // the network prepared. The call count is read last, so whatever reached the sink during the
    // setup is not taken for a reaction to an event.
    MidiRig (bool polyphonic, double mode) : Rig (polyphonic)
    {
        monoOnAudioThread = true;
        // A mono network hands its events on inside a MIDI chain.
        auto* chain = dynamic_cast<NodeContainer*> (add (nodeTree ("c", "container.midichain")));
        midi = add (withParameters (nodeTree ("m", "core.midi"), { { "Mode", mode, 0.0, 3.0 } }), chain);
        EXPECT_NE (midi, nullptr);
        sink = addNode<OvraDspNodeBase<Sink>> (network, nodeTree ("sink", "test.sink"));
        dynamic_cast<ModulationSourceNode*> (midi)->addModulationTarget (sink->getParameter (0));
        network.prepareToPlay (44100.0, 64);
        callsAtStart = sink->getObject().calls;
    }

    /** The events through the network's event path for the voice (one block in mono). */
    void send (const std::vector<ovra::OvraEvent>& events, int voice)
    {
        audio.call ([&]
                    {
                        if (network.isPolyphonic())
                        {
                            // In a polyphonic network each event goes to the given voice by
                            // itself, and no audio is rendered.
                            for (const auto& e : events)
                                network.handleVoiceEvent (e, voice);
                        }
                        else
                        {
                            // In a mono network all events share one buffer and one block of 16
                            // samples, and the voice argument plays no part.
                            ovra::OvraEventBuffer b;

                            for (const auto& e : events)
                                b.addEvent (e);

                            juce::AudioSampleBuffer buffer (2, 16);
                            buffer.clear();
                            EXPECT_TRUE (network.process (buffer, &b));
                        }
                    });
    }

    double value (int voice) const
    {
        // The generic lambda lets the same line read the one-voice and the polyphonic object,
        // which are different types.
        return withObject<core::MidiSourceNode> (midi, [voice] (auto& m) { return m.getOutput (voice).value; });
    }

    // Counts from the end of the constructor, so 0 means that no event led to a value.
    int sends() const { return sink->getObject().calls - callsAtStart; }

    NodeBase* midi = nullptr;
    OvraDspNodeBase<Sink>* sink = nullptr;
    int callsAtStart = 0;
};

TEST (MidiSourceNode, EachModeGivesItsValueForNoteEventsAndIgnoresTheRest)
{
    struct Case
    {
        const char* name;
        double mode;
        std::vector<ovra::OvraEvent> events;
        std::optional<double> value; ///< none: nothing sent
        // With 0.0 the comparison is exact; the rounded literals in the table need some room.
        double tolerance;
    };

    // Mode 0 is the gate, 1 the velocity and 2 the note number, the last two divided by 127. Mode
    // 3 maps the frequency from 20 to 20000 Hz onto 0 to 1 without clamping: 440 Hz gives 420 /
    // 19980, about 0.021021, and note 3 gives (9.72 - 20) / 19980, about -0.000514. The gate does
    // not count held keys: after two note-ons, a single note-off sends 0.
    const Case cases[] {
        { "velocity 64", 1, { note (Type::NoteOn, 60, 64) }, 64.0 / 127.0, 0.0 },
        { "velocity 64 about 0.50394", 1, { note (Type::NoteOn, 60, 64) }, 0.50394, 1.0e-5 },
        { "velocity note-off", 1, { note (Type::NoteOff, 60, 64) }, std::nullopt, 0.0 },
        { "note 60", 2, { note (Type::NoteOn, 60) }, 0.47244, 1.0e-5 },
        { "mode 2.9 is the note number", 2.9, { note (Type::NoteOn, 60) }, 60.0 / 127.0, 0.0 },
        { "440 Hz", 3, { note (Type::NoteOn, 69) }, 0.021021, 1.0e-6 },
        { "about 10 Hz", 3, { note (Type::NoteOn, 3) }, (frequencyOf (3) - 20.0) / 19980.0, 1.0e-9 },
        { "below 20 Hz is negative", 3, { note (Type::NoteOn, 3) }, -0.0005, 2.0e-5 },
        { "gate on", 0, { note (Type::NoteOn, 60) }, 1.0, 0.0 },
        { "two keys, one released", 0, { note (Type::NoteOn, 60), note (Type::NoteOn, 64), note (Type::NoteOff, 60) }, 0.0, 0.0 },
        { "gate ignores a controller", 0, { ovra::OvraEvent (Type::Controller, 1, 64, 1) }, std::nullopt, 0.0 },
        { "velocity ignores a pitch bend", 1, { ovra::OvraEvent (Type::PitchBend, 0, 64, 1) }, std::nullopt, 0.0 },
    };

    for (const bool polyphonic : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (polyphonic ? "poly " : "mono ") + c.name);
            // A fresh rig for each case keeps the value and the call count of one case out of the
            // next.
            MidiRig rig (polyphonic, c.mode);
            // Voice 4 rather than 0 shows that the event reaches the voice it was meant for, not
            // just the first one.
            const int voice = polyphonic ? 4 : 0;
            rig.send (c.events, voice);

            if (c.value.has_value())
            {
                // A case with several events may send several values, so only a lower limit is
                // checked, and the value is the one left by the last event.
                EXPECT_GE (rig.sends(), 1);
                EXPECT_NEAR (rig.value (voice), *c.value, c.tolerance);
            }
            else
            {
                // An ignored event must also leave the output at its starting value of 0.
                EXPECT_EQ (rig.sends(), 0);
                EXPECT_EQ (rig.value (voice), 0.0);
            }
        }
}

TEST (MidiSourceNode, AModeOutsideTheListIgnoresEveryEventAndVoicesKeepTheirOwnValues)
{
    {
        // The parameter holds 7 at its last mode (below); a compiled network sets the object
        // directly.
        MidiRig rig (false, 1);
        // Setting the mode on the object goes past the parameter's range of 0 to 3, so 7 arrives
        // unchanged and no mode matches the note-on.
        dynamic_cast<OvraDspNodeBase<core::MidiSourceNode<1>>*> (rig.midi)->getObject().setMode (7.0);
        rig.send ({ note (Type::NoteOn, 60, 64) }, 0);
        EXPECT_EQ (rig.sends(), 0);
        // The same 7 through the parameter is limited to the upper end of the range.
        rig.midi->getParameter (0)->setValueAndStoreAsync (7.0);
        EXPECT_EQ (rig.midi->getParameter (0)->getValue(), 3.0);
    }

    // Velocities 64 and 127 on voices 2 and 5 must give 64 / 127 and 1, while voice 3, which got
    // no event, stays at 0. A value shared between voices would fail at least one of the three
    // checks.
    MidiRig rig (true, 1);
    rig.send ({ note (Type::NoteOn, 60, 64) }, 2);
    rig.send ({ note (Type::NoteOn, 60, 127) }, 5);
    EXPECT_DOUBLE_EQ (rig.value (2), 64.0 / 127.0);
    EXPECT_DOUBLE_EQ (rig.value (5), 1.0);
    EXPECT_EQ (rig.value (3), 0.0);
}
} // namespace MidiSourceNodeTest
