// The ramp envelope, sample-and-hold, bit crusher, phase delay and Haas nodes together in mono and
// polyphonic networks: values that are not finite (or absurdly large) written to every parameter,
// through the node and straight into the objects, never make the output non-finite; blocks,
// frames, events, resets and parameter changes allocate nothing; the 256-voice Haas node has
// every line from its creation on.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/core/RampEnvelopeNode.h"
#include "vq_modules/nodes/fx/BitCrushNode.h"
#include "vq_modules/nodes/fx/HaasNode.h"
#include "vq_modules/nodes/fx/PhaseDelayNode.h"
#include "vq_modules/nodes/fx/SampleAndHoldNode.h"

#include <limits>

namespace EffectNodesRobustnessTest
{
using namespace vennet;
using namespace vennet::effecttest;

const char* const paths[] = { "core.ramp_envelope", "fx.sampleandhold", "fx.bitcrush", "fx.phase_delay", "fx.haas" };

const double hostile[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e30, -1e30, 0.0, 1e-30 };

bool allFinite (const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;

    return true;
}

struct Chain
{
    explicit Chain (bool polyphonic) : rig (polyphonic)
    {
        for (const char* path : paths)
        {
            auto* node = rig.add (nodeTree (juce::String (path).fromFirstOccurrenceOf (".", false, false), path));
            EXPECT_NE (node, nullptr) << path;

            if (node != nullptr)
            {
                EXPECT_EQ (node->isPolyphonic(), polyphonic) << path;
                nodes.push_back (node);
            }
        }

        events.addEvent (on);

        // The envelope opens, so the signal reaches the end of the chain.
        nodes[0]->getParameter (0)->storeVoiceValue (1.0);
        rig.network.prepareToPlay (sampleRate, 512);
    }

    void renderEverything (juce::AudioSampleBuffer& b, int voice)
    {
        Block d (b);
        std::array<float, 2> frame { 0.3f, -0.2f };

        if (rig.network.isPolyphonic())
        {
            rig.network.handleVoiceEvent (on, voice);
            rig.network.renderVoice (d.d, voice);
            rig.network.handleVoiceEvent (off, voice);
            rig.network.resetVoice (voice);
            rig.network.renderVoice (d.d, voice);
        }
        else
        {
            rig.network.process (b, &events);
            rig.network.resetVoice();
            rig.network.process (b, nullptr);
        }

        for (auto* n : nodes)
            n->processFrame (frame.data(), 2);
    }

    Rig rig;
    std::vector<NodeBase*> nodes;
    ovra::OvraEvent on { ovra::OvraEvent::Type::NoteOn, 60, 100, 1 }, off { ovra::OvraEvent::Type::NoteOff, 60, 0, 1 };
    ovra::OvraEventBuffer events;
};

void fill (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) std::sin (0.05 * i + c));
}

TEST (EffectNodesRobustness, HostileParameterValuesLeaveTheOutputFiniteAndNothingAllocates)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Chain chain (polyphonic);
        juce::AudioSampleBuffer b (2, 512);

        for (auto* node : chain.nodes)
            for (int p = 0; p < node->getNumParameters(); ++p)
                for (const double v : hostile)
                {
                    // The script's way refuses what is not finite; the stored "Value" is read by
                    // the parameter's own listener.
                    node->getParameter (p)->storeVoiceValue (v);
                    node->getParameter (p)->data.setProperty (PropertyIds::Value, v, nullptr);
                    fill (b);
                    bool finite = true;

                    chain.rig.audio.call ([&]
                                          {
                                              const ovra::test::ScopedAllocationCount count;
                                              chain.renderEverything (b, 3);
                                              EXPECT_EQ (ovra::test::allocationCount.load(), 0);
                                              finite = allFinite (b);
                                          });

                    ASSERT_TRUE (finite) << node->getValueTree().getProperty (PropertyIds::FactoryPath).toString() << " parameter " << p << " = " << v;
                }
    }
}

/** Every setter of an object, hostile values straight in, then a block. */
template <class Object>
void hostileIntoObject (const std::function<void (Object&, double)>& setter)
{
    auto o = std::make_unique<Object>();
    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.blockSize = 64;
    specs.sampleRate = sampleRate;
    o->prepare (specs);
    juce::AudioSampleBuffer b (2, 64);

    for (const double v : hostile)
    {
        setter (*o, v);
        fill (b);
        Block d (b);
        o->process (d.d);
        ASSERT_TRUE (allFinite (b)) << Object::getStaticId().toString() << " " << v;
    }
}

TEST (EffectNodesRobustness, ObjectSettersCalledDirectlyRefuseOrHoldHostileValues)
{
    hostileIntoObject<core::ramp_envelope_impl<256>> (
        [] (auto& o, double v)
        {
            o.setGate (v);
            o.setRampTime (v);
        });
    hostileIntoObject<fx::sampleandhold_impl<256>> ([] (auto& o, double v) { o.setCounter (v); });
    hostileIntoObject<fx::bitcrush_impl<256>> ([] (auto& o, double v) { o.setBitDepth (v); });
    hostileIntoObject<fx::phase_delay_impl<256>> ([] (auto& o, double v) { o.setFrequency (v); });
    hostileIntoObject<fx::haas_impl<256>> ([] (auto& o, double v) { o.setPosition (v); });
}

TEST (EffectNodesRobustness, APolyphonicHaasNodeHasAllItsLinesFromItsCreation)
{
    Rig rig (true);
    auto* node = rig.add (nodeTree ("h", "fx.haas"));
    ASSERT_NE (node, nullptr);

    // Created with the node: 2 x 256 lines of 2048 floats inline in the node's one allocation.
    auto* haas = dynamic_cast<OvraDspNodeBase<fx::haas_impl<256>>*> (node);
    ASSERT_NE (haas, nullptr);
    EXPECT_GE (sizeof (*haas), sizeof (float) * 2048 * 512);

    // Preparing, moving every voice's lines and rendering a voice allocate nothing of the lines.
    rig.network.prepareToPlay (sampleRate, 512);
    juce::AudioSampleBuffer b (2, 512);
    fill (b);
    Block d (b);
    node->getParameter (0)->storeVoiceValue (1.0);

    rig.audio.call ([&]
                    {
                        const ovra::test::ScopedAllocationCount count;
                        rig.network.renderVoice (d.d, 200);
                        EXPECT_EQ (ovra::test::allocationCount.load(), 0);
                    });

    EXPECT_EQ (haas->getObject().getLine (0, 255).getDelayTimeSamples(), 882);
}
} // namespace EffectNodesRobustnessTest
