#pragma once

// A real script synthesiser of 8 voices whose polyphonic network "s" the test fills (SynthHost),
// optionally with an "Extra1" modulator whose values rise in every block; and the same host with
// an ovra_mod node driving a sink (SynthRig). Blocks render on a thread of the test's own, as on
// the audio thread.

#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "scripting/processors/ScriptModulators.h"
#include "scripting/processors/ScriptSynthesiser.h"
#include "vq_modules/nodes/core/OvraModNode.h"

namespace vennet::modtest
{
/** An "Extra1" modulator whose control-rate values rise by 0.01 a step from 0 in every block of
    512 samples. */
struct RampModulator : public ovra::JavascriptTimeVariantModulator
{
    explicit RampModulator (ovra::MainController* mc)
        : Modulation (Modulation::Mode::Gain), JavascriptTimeVariantModulator (mc, "ramp", Modulation::Mode::Gain)
    {
    }
};

/** The script synthesiser with its network "s", prepared at 44100 Hz for 512 samples; the
    synthesiser made its tables before its script made the network. */
struct SynthHost
{
    explicit SynthHost (bool withRamp = false, int numTables = 0)
    {
        using namespace ovra;
        using namespace ovra::test;

        synth = new JavascriptSynthesiser (&tree.mc, "Script", 8);
        synth->addProcessorsWhenEmpty();

        if (auto* env = dynamic_cast<SimpleEnvelope*> (synth->getGainModulatorChain()->getChildProcessor (0)))
        {
            env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
            env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
        }

        tree.mc.root->getHandler()->add (synth, nullptr);
        tree.synth->setBypassed (true);

        for (int i = 0; i < numTables; ++i)
            synth->getOrCreateTableData (i);

        if (withRamp)
        {
            auto* ramp = new RampModulator (&tree.mc);
            dynamic_cast<Chain*> (synth->getChildProcessor (JavascriptSynthesiser::Extra1))->getHandler()->add (ramp, nullptr);
            tree.mc.root->prepareToPlay (44100.0, 512);
            // Counted across calls, so a block the synthesiser splits at a note still holds 0.01
            // times its control-rate position.
            EXPECT_TRUE (compileSnippets (*ramp, { { JavascriptTimeVariantModulator::onInit, "reg i = 0;\nreg c = 0;" },
                                                   { JavascriptTimeVariantModulator::processBlock,
                                                     "function processBlock(buffer)\n{\n\tfor (i = 0; i < buffer.length; i++)\n\t{\n\t\tbuffer[i] = 0.01 * (c % 64);\n\t\tc = c + 1;\n\t}\n}\n" } })
                             .result.wasOk());
        }

        tree.mc.root->prepareToPlay (44100.0, 512);
        compiled = compileSnippets (*synth, { { JavascriptSynthesiser::onInit, "const var n = Engine.createDspNetwork(\"s\");" } }).result.wasOk();
        EXPECT_TRUE (compiled);
    }

    DspNetwork& network() { return *synth->getActiveNetwork(); }

    /** Renders one block of the whole synthesiser on the test's audio thread (the message thread
        addresses every voice, so a voice's value is neither read nor sent there). */
    void render (std::initializer_list<ovra::OvraEvent> events = {})
    {
        audio.call ([&] { tree.renderBlock (events); });
    }

    ovra::test::KindTree tree { 8, false };
    ovra::test::JobThread audio { "audio" };
    ovra::JavascriptSynthesiser* synth = nullptr;
    bool compiled = false;
};

/** The host with an ovra_mod node "m" and a sink "sink" it drives, prepared again. */
struct SynthRig : public SynthHost
{
    using ModNode = OvraDspNodeBase<core::ovra_mod>;

    explicit SynthRig (bool withRamp = false) : SynthHost (withRamp)
    {
        using nodetest::nodeTree;

        auto& n = network();
        auto& root = *dynamic_cast<NodeContainer*> (n.getRootNode());
        node = dynamic_cast<ModNode*> (n.createNodesFromTree (true, nodeTree ("m", "core.ovra_mod"), true));
        EXPECT_NE (node, nullptr);
        root.addNode (node);
        sink = new nodetest::SinkNode (&n, nodeTree ("sink", "test.sink"));
        root.addNode (sink);
        node->addModulationTarget (sink->getParameter (0));
        n.prepareToPlay (44100.0, 512);
        sink->getObject().calls = 0;
    }

    core::ovra_mod& object() { return node->getObject(); }

    /** Stores "Index"; the renderer takes it up before its next call into the node. */
    void setIndex (double v) { node->getParameter (0)->storeVoiceValue (v); }

    /** The voices whose value is waiting to be sent. */
    int numMarked()
    {
        int n = 0;

        for (int v = 0; v < 256; ++v)
            n += object().getModValue (v).changed ? 1 : 0;

        return n;
    }

    ModNode* node = nullptr;
    nodetest::SinkNode* sink = nullptr;
};
} // namespace vennet::modtest
