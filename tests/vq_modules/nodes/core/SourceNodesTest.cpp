// What the ramp, oscillator and smoother nodes share: hostile parameter values never make an
// output or a sent value non-finite, processing, events and resets allocate nothing, and what
// each sends to its targets after blocks, frames, events and resets (nothing while bypassed).
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/RampNode.h"
#include "vq_modules/nodes/core/SmootherNode.h"

#include <cmath>
#include <limits>

namespace SourceNodesTest
{
using namespace vennet;
using namespace vennet::sourcetest;

constexpr double sampleRate = 44100.0;

/** Samples the sink receives (its "Value" parameter's setter). */
using SinkNode = OvraDspNodeBase<Sink>;

// Stops at the first NaN or infinity in the first channel that has one. An empty signal counts as
// finite, so the result only says something when the render produced samples.
bool allFinite (const Signal& y)
{
    for (const auto& c : y)
        for (float v : c)
            if (! std::isfinite (v))
                return false;

    return true;
}

// Each node is built fresh for mono and poly, in a block chain and in a frame chain, and then
// takes the hostile values one parameter at a time. A parameter is not put back afterwards: when
// the second one gets NaN the first still holds it, and when infinity follows, the first parameter
// has it while the others are still set to NaN. Mixtures of bad values are therefore covered as
// well as single ones.
TEST (SourceNodes, HostileParameterValuesLeaveEveryOutputAndSentValueFinite)
{
    // Both are made as doubles, the type the parameters take. The list below adds 1.0e30, which
    // still fits a float although its square does not, and 0.0, which is finite itself but turns a
    // division by the parameter into an infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    for (const char* path : { "core.ramp", "core.oscillator", "core.smoother" })
        for (const bool polyphonic : { false, true })
            for (const bool frames : { false, true })
            {
                SCOPED_TRACE (juce::String (path) + (polyphonic ? " poly" : " mono") + (frames ? " frames" : " blocks"));
                Rig rig (polyphonic);
                // The frame container hands its children single frames and the chain whole blocks,
                // so the same node is driven through both of its processing paths.
                auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
                auto* node = rig.add (withProperty (nodeTree ("n", path), "UseMidi", true), container);
                ASSERT_NE (node, nullptr);
                auto* sink = addNode<SinkNode> (rig.network, nodeTree ("sink", "test.sink"));

                // A node that is no modulation source leaves the sink unconnected, and the check
                // of the sent value then has nothing from the node to look at. The cast is used
                // without a null check, so a path added to the list must create a
                // ModulationSourceNode.
                if (dynamic_cast<ModulationSourceNode*> (node)->isModulationSource())
                    dynamic_cast<ModulationSourceNode*> (node)->addModulationTarget (sink->getParameter (0));

                rig.network.prepareToPlay (sampleRate, 64);

                // 64 samples rendered 16 at a time make four blocks for each value. The note-on at
                // sample 3 belongs to the first block, with timestamp 3 in a mono network; a
                // polyphonic one handles it before that block is rendered.
                Signal x ((size_t) 2, std::vector<float> (64, 0.5f));

                for (const double hostile : { nan, inf, -inf, 1.0e30, -1.0e30, 0.0 })
                {
                    for (int p = 0; p < node->getNumParameters(); ++p)
                    {
                        // Set on the test's own thread before the render starts. The polyphonic
                        // render then uses voice 4 rather than the first voice, so the value has
                        // to arrive at a voice other than the one the message thread reaches by
                        // itself.
                        node->getParameter (p)->setValueAndStoreAsync (hostile);
                        const auto y = rig.render (x, 16, { 3 }, 4);
                        ASSERT_TRUE (allFinite (y)) << "parameter " << p << " = " << hostile;
                        // Checked after each render and apart from the audio, because a node can
                        // pass its input through untouched and still send a NaN to its target.
                        ASSERT_TRUE (std::isfinite (sink->getObject().received)) << "parameter " << p << " = " << hostile;
                    }
                }

                // Resets the voice the renders used: 4 in a polyphonic network, 0 in a mono one.
                // The parameters keep 0.0, the last value of the list, so this also shows that a
                // reset with zeros in place leads to finite output.
                rig.audio.call ([&] { rig.network.resetVoice (polyphonic ? 4 : 0); });
                EXPECT_TRUE (allFinite (rig.render (x, 64, {}, 4)));
            }
}

// The calls under test run inside one counted scope on the rig's audio thread. Whatever may
// allocate by its nature, such as building the network, the buffers and the event list, is
// finished before that scope opens.
TEST (SourceNodes, BlocksFramesEventsAndResetsAllocateNothing)
{
    for (const char* path : { "core.ramp", "core.oscillator", "core.smoother" })
        for (const bool polyphonic : { false, true })
        {
            SCOPED_TRACE (juce::String (path) + (polyphonic ? " poly" : " mono"));
            Rig rig (polyphonic);
            auto* node = rig.add (withProperty (nodeTree ("n", path), "UseMidi", true));
            ASSERT_NE (node, nullptr);
            auto* sink = addNode<SinkNode> (rig.network, nodeTree ("sink", "test.sink"));

            if (dynamic_cast<ModulationSourceNode*> (node)->isModulationSource())
                dynamic_cast<ModulationSourceNode*> (node)->addModulationTarget (sink->getParameter (0));

            // The prepared block size matches the 512 samples of the buffer below, the largest
            // block the nodes are given here.
            rig.network.prepareToPlay (sampleRate, 512);
            juce::AudioSampleBuffer b (2, 512);
            b.clear();
            Block d (b);
            std::array<float, 2> frame { 0.1f, 0.2f };
            ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
            ovra::OvraEventBuffer events;
            events.addEvent (e);

            for (int round = 0; round < 3; ++round)
            {
                // Rounds 0, 1 and 2 store 0.0, 0.5 and 1.0. The store happens ahead of the counted
                // scope, so what is measured is processing with a changed value, not the change
                // itself.
                node->getParameter (0)->storeVoiceValue (0.5 * round);
                bool allocated = false;

                // The result leaves the job through a captured flag and is checked on the test's
                // thread, which keeps the assertion and its message out of the count.
                rig.audio.call ([&]
                                {
                                    const ovra::test::ScopedAllocationCount count;
                                    rig.network.resetVoice (round);
                                    // The voice calls and the whole-network call below are made
                                    // for mono and polyphonic networks alike. Their results are
                                    // ignored, since this test asks only whether they allocate.
                                    rig.network.renderVoice (d.d, round);
                                    node->processFrame (frame.data(), 2);
                                    rig.network.handleVoiceEvent (e, round);
                                    rig.network.resetVoice (-1);
                                    rig.network.process (b, &events);
                                    // Read while the counting object still exists, as the last
                                    // statement of its scope.
                                    allocated = ovra::test::allocationCount.load() != 0;
                                });

                EXPECT_FALSE (allocated) << "round " << round;
            }
        }
}

// Counts the sink's calls before and after one operation on voice 2 and compares the difference
// with the table. Counting the difference keeps out whatever was sent while the network was being
// prepared.
TEST (SourceNodes, EachSourceSendsAfterWhatChangesItsValueAndNothingWhileBypassed)
{
    enum Operation
    {
        block,
        frame,
        event,
        // Makes the same call as the plain event; the difference is that the smoother's object has
        // already processed a block whose value was not sent. The voice reset pair below works the
        // same way.
        eventAfterBlock,
        voiceReset,
        voiceResetAfterBlock
    };

    struct Case
    {
        const char* path;
        Operation operation;
        // The expectation for an active node. The bypassed pass runs the same row and expects no
        // call, whatever this says.
        bool sends;
    };

    // The ramp sends every time; the smoother only when a block or frame left a value waiting.
    const Case cases[] {
        { "core.ramp", block, true },           { "core.ramp", frame, true },          { "core.ramp", event, true },
        { "core.ramp", voiceReset, true },      { "core.smoother", block, true },      { "core.smoother", frame, true },
        { "core.smoother", event, false },      { "core.smoother", eventAfterBlock, true }, { "core.smoother", voiceReset, false },
        { "core.smoother", voiceResetAfterBlock, true },
    };

    for (const auto& c : cases)
        for (const bool bypassed : { false, true })
        {
            SCOPED_TRACE (juce::String (c.path) + " operation " + juce::String ((int) c.operation) + (bypassed ? " bypassed" : ""));
            Rig rig (true);
            auto tree = nodeTree ("n", c.path);
            // Written to the tree before the node is created, so the node starts out bypassed
            // instead of being switched later.
            tree.setProperty (PropertyIds::Bypassed, bypassed, nullptr);
            auto* node = rig.add (tree);
            ASSERT_NE (node, nullptr);
            ASSERT_TRUE (dynamic_cast<ModulationSourceNode*> (node)->isModulationSource());
            auto* sink = addNode<SinkNode> (rig.network, nodeTree ("sink", "test.sink"));
            dynamic_cast<ModulationSourceNode*> (node)->addModulationTarget (sink->getParameter (0));
            rig.network.prepareToPlay (sampleRate, 64);

            juce::AudioSampleBuffer b (2, 64);
            b.clear();
            Block d (b);
            std::array<float, 2> frameData { 0.0f, 0.0f };
            const ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
            int calls = 0;

            rig.audio.call ([&]
                            {
                                // A block that leaves nothing waiting for the smoother: sent and taken.
                                rig.network.renderVoice (d.d, 2);
                                rig.network.resetVoice (2);
                                // Taken after the reset because a reset can send too. For the
                                // ramp's voiceReset row, a count taken before that reset would
                                // make the difference 2 instead of the expected 1.
                                calls = sink->getObject().calls;

                                if (c.operation == eventAfterBlock || c.operation == voiceResetAfterBlock)
                                {
                                    // Handing the block to the object alone leaves its value waiting.
                                    const DspNetwork::ScopedVoiceSetter voice (rig.network, 2);

                                    // Matches only the 256-voice smoother, the form a polyphonic
                                    // network creates. For another node the cast gives null and
                                    // the step does nothing, so a new "after block" row for
                                    // another source needs its own way to leave a value waiting.
                                    if (auto* s = dynamic_cast<OvraDspNodeBase<core::smoother_impl<256>>*> (node))
                                        s->getObject().process (d.d);
                                }

                                switch (c.operation)
                                {
                                    case block: rig.network.renderVoice (d.d, 2); break;
                                    case frame:
                                    {
                                        // processFrame takes no voice index, so voice 2 has to be
                                        // made the current one for as long as the call lasts. The
                                        // other operations pass the index themselves.
                                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 2);
                                        node->processFrame (frameData.data(), 2);
                                        break;
                                    }
                                    case event:
                                    case eventAfterBlock: rig.network.handleVoiceEvent (e, 2); break;
                                    case voiceReset:
                                    case voiceResetAfterBlock: rig.network.resetVoice (2); break;
                                }
                            });

            // The count must match exactly: a block of 64 samples sends once, not once per sample.
            // For the smoother's eventAfterBlock row this means 1 when active and 0 when bypassed,
            // although the object was given a block in both passes.
            EXPECT_EQ (sink->getObject().calls - calls, c.sends && ! bypassed ? 1 : 0);
        }
}
} // namespace SourceNodesTest
