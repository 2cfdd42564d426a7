// What the step sequencer, timer, MIDI source and expression nodes share: hostile parameter
// values and samples never make what they write or send non-finite, and blocks, frames, events,
// resets and parameter changes allocate and free nothing on the audio thread.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/SequencerNodeRig.h"

#include <cmath>
#include <limits>

namespace StepAndEventNodesTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using namespace vennet::seqtest;

// One row per node, telling the tests which combinations to run and which checks apply. A node
// added to the table is picked up by both tests.
struct Path
{
    const char* path;
    // When false, the polyphonic passes are skipped before a rig is built.
    bool hasPoly;
    bool writesAudio; ///< replaces its input (a finite input check applies), else passes it
};

const Path paths[] {
    { "core.seq", true, true },
    { "core.timer", true, true },
    { "core.midi", true, false },
    { "core.simple_jit", false, true },
};

/** The node in a MIDI chain (events reach it) or a frame chain, a sink it modulates. */
struct NodeRig : public PackRig
{
    // The order counts: the packs exist before the node is created, and the sink is connected
    // before the network is prepared, so that preparation finds everything in place.
    NodeRig (const char* path, bool polyphonic, bool frames) : PackRig (polyphonic)
    {
        addPacks (2, 8);
        auto* container = dynamic_cast<NodeContainer*> (add (nodeTree ("c", frames ? "container.framex_block" : "container.midichain")));
        node = add (nodeTree ("n", path), container);
        EXPECT_NE (node, nullptr);

        if (auto* source = dynamic_cast<ModulationSourceNode*> (node); source != nullptr && source->isModulationSource())
            sink = connectSink (node);

        // At 1000 Hz one sample lasts one millisecond, which makes timer intervals easy to follow:
        // 2.0 is a tick every second sample.
        network.prepareToPlay (1000.0, 64);
    }

    NodeBase* node = nullptr;
    // Stays null for a node that is no modulation source, so it has to be tested before use.
    OvraDspNodeBase<Sink>* sink = nullptr;
};

// One NaN or infinity in either channel is enough to fail; a signal without samples passes.
bool allFinite (const Signal& y)
{
    for (const auto& c : y)
        for (float v : c)
            if (! std::isfinite (v))
                return false;

    return true;
}

// Each hostile parameter value is rendered with a clean input and then with one holding NaN,
// infinities and a huge sample. The sent value is checked for both, the audio only for the clean
// one and only where the node replaces it, since a node that passes its input on would hand the
// bad samples through.
TEST (StepAndEventNodes, HostileParametersAndSamplesLeaveWhatTheyWriteAndSendFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const float fnan = std::numeric_limits<float>::quiet_NaN(), finf = std::numeric_limits<float>::infinity();

    for (const auto& p : paths)
        for (const bool polyphonic : { false, true })
            for (const bool frames : { false, true })
            {
                if (polyphonic && ! p.hasPoly)
                    continue;

                SCOPED_TRACE (juce::String (p.path) + (polyphonic ? " poly" : " mono") + (frames ? " frames" : " blocks"));
                NodeRig rig (p.path, polyphonic, frames);

                // Short intervals, so that the timer ticks inside every render.
                if (juce::String (p.path) == "core.timer")
                    rig.node->getParameter (0)->setValueAndStoreAsync (2.0);

                auto finiteInput = constantSignal (2, 32, 0.5f);
                auto hostileInput = finiteInput;
                // The four bad samples all lie within the first block of 8. The three blocks after
                // it carry plain 0.5 again, so a bad value kept in the node's state would have
                // time to show in what it sends.
                hostileInput[0][3] = fnan;
                hostileInput[1][5] = finf;
                hostileInput[1][6] = -finf;
                hostileInput[0][7] = 1.0e30f;

                // 2.5 is an ordinary finite number but not a whole one, which matters for a
                // parameter that selects something by index.
                for (const double hostile : { nan, inf, -inf, 1.0e30, -1.0e30, 0.0, 2.5 })
                {
                    for (int i = 0; i < rig.node->getNumParameters(); ++i)
                    {
                        rig.node->getParameter (i)->setValueAndStoreAsync (hostile);

                        // The clean input comes first. From the second parameter on, even the
                        // clean render follows one with bad samples, so it also shows that none of
                        // them lingers in the node's state.
                        for (const auto* x : { &finiteInput, &hostileInput })
                        {
                            const auto y = rig.render (*x, 8, { 2 }, 5);

                            if (p.writesAudio && x == &finiteInput)
                            {
                                ASSERT_TRUE (allFinite (y)) << "parameter " << i << " = " << hostile;
                            }

                            if (rig.sink != nullptr)
                            {
                                ASSERT_TRUE (std::isfinite (rig.sink->getObject().received)) << "parameter " << i << " = " << hostile;
                            }
                        }
                    }
                }

                // What replaces the audio is finite for hostile samples too (the sequencer's step
                // value, the timer's value, an expression's result).
                if (rig.node->getNumParameters() > 0)
                    rig.node->getParameter (0)->setValueAndStoreAsync (1.0);

                if (juce::String (p.path) == "core.timer")
                    rig.node->getParameter (1)->setValueAndStoreAsync (1.0);

                if (p.writesAudio)
                {
                    // Only the parameters set just above have moderate values again; others still
                    // hold 2.5, the last of the hostile list. No note-on is sent, so the bad
                    // samples are the only disturbance left.
                    EXPECT_TRUE (allFinite (rig.render (hostileInput, 8, {}, 5)));
                }
            }
}

// Each round sets the parameters on the test's thread, then runs reset, events, a block and a
// single frame in one counted job on the audio thread.
TEST (StepAndEventNodes, BlocksFramesEventsResetsAndParameterChangesAllocateNothing)
{
    for (const auto& p : paths)
        for (const bool polyphonic : { false, true })
        {
            if (polyphonic && ! p.hasPoly)
                continue;

            SCOPED_TRACE (juce::String (p.path) + (polyphonic ? " poly" : " mono"));
            NodeRig rig (p.path, polyphonic, false);
            // Replaces the 1000 Hz and 64 samples the rig was prepared with, because the blocks
            // below are 512 samples long.
            rig.network.prepareToPlay (44100.0, 512);

            // One millisecond is 44.1 samples at this rate, so a block of 512 holds about eleven
            // ticks and the timer's tick is part of what is measured.
            if (juce::String (p.path) == "core.timer")
                rig.node->getParameter (0)->setValueAndStoreAsync (1.0);

            juce::AudioSampleBuffer b (2, 512);
            Block d (b);
            std::array<float, 2> frame { 0.3f, 0.2f };
            ovra::OvraEvent on (ovra::OvraEvent::Type::NoteOn, 60, 100, 1), off (ovra::OvraEvent::Type::NoteOff, 60, 0, 1);
            ovra::OvraEventBuffer events;
            events.addEvent (on);
            // Set before the event is added, so the buffer holds the note-off at sample 100,
            // inside the block and after the note-on.
            off.setTimestamp (100);
            events.addEvent (off);

            for (int round = 0; round < 4; ++round)
            {
                // Delivered on the audio thread, where a pack or mode is selected, and a value is
                // modulated, inside the measured calls.
                for (int i = 0; i < rig.node->getNumParameters(); ++i)
                    rig.node->getParameter (i)->setValueAndStoreAsync (0.7 * (round % 2));

                bool allocated = false;

                rig.audio.call ([&]
                                {
                                    // The input level rises with the round, from 0.1 to 0.4, so a
                                    // node that follows its input does not see the same block each
                                    // time. Filling comes before the counter is created.
                                    for (int c = 0; c < 2; ++c)
                                        juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.1f * (float) (round + 1), 512);

                                    const ovra::test::ScopedAllocationCount count;

                                    if (polyphonic)
                                    {
                                        rig.network.resetVoice (round);
                                        // The voice path takes no event buffer, so the note-on and
                                        // note-off are handed over around the block. The mono
                                        // branch passes both in the buffer instead.
                                        rig.network.handleVoiceEvent (on, round);
                                        rig.network.renderVoice (d.d, round);
                                        rig.network.handleVoiceEvent (off, round);
                                        // The network calls above name their voice; processFrame
                                        // cannot, so the current voice is set for it until the end
                                        // of this branch.
                                        const DspNetwork::ScopedVoiceSetter voice (rig.network, round);
                                        rig.node->processFrame (frame.data(), 2);
                                    }
                                    else
                                    {
                                        rig.network.resetVoice();
                                        rig.network.process (b, &events);
                                        rig.node->processFrame (frame.data(), 2);
                                    }

                                    // Copied to the flag while the counter is still active; the
                                    // check itself waits until the job is over, where its message
                                    // may allocate freely.
                                    allocated = ovra::test::allocationCount.load() != 0;
                                });

                EXPECT_FALSE (allocated) << "round " << round;
            }
        }
}
} // namespace StepAndEventNodesTest
