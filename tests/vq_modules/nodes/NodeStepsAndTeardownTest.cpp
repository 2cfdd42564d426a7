// The node steps, parameter callbacks and teardown of tempo_sync, peak, fm, ovra_mod,
// file_player, fix_delay, table, mono2stereo, reverb, envelope_follower, fft, oscilloscope, midi
// and phase_delay, in one place so that a change to any of them is caught: the steps their nodes
// carry out against small models (JUCE's reverb driven directly, each block's peak, the voices a
// reset restarts, the synthesiser chain's value at a voice start), the callbacks that clamp,
// truncate or set coefficients, hostile values through every door of every parameter, no
// allocation while blocks, frames, events and resets run, and each node removed from a network
// that plays on another thread, with everything it held. Inside real script processors: a master
// effect (mono network) and a synthesiser (polyphonic network), each with a table.
// Sanitizer runs (scripts/test --sanitize address|thread) check the removal for use after free,
// races and leaks.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/ModulationSourceRig.h"
#include "tests/vq_modules/nodes/core/OvraModRig.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/analyse/AnalyserNodes.h"
#include "vq_modules/nodes/core/FilePlayerNode.h"
#include "vq_modules/nodes/core/FixDelayNode.h"
#include "vq_modules/nodes/core/FmNode.h"
#include "vq_modules/nodes/core/MidiSourceNode.h"
#include "vq_modules/nodes/core/Mono2StereoNode.h"
#include "vq_modules/nodes/core/PeakNode.h"
#include "vq_modules/nodes/core/TableNode.h"
#include "vq_modules/nodes/core/TempoSyncNode.h"
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"
#include "vq_modules/nodes/fx/PhaseDelayNode.h"
#include "vq_modules/nodes/fx/ReverbNode.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace NodeStepsAndTeardownTest
{
using namespace vennet;
using vennet::modtest::connectLog;
using vennet::modtest::lastSent;
using vennet::modtest::ScriptHost;
using vennet::modtest::SynthHost;
using vennet::modtest::SynthRig;
using vennet::nodetest::Block;
using vennet::nodetest::Holder;
using vennet::nodetest::nodeTree;
using vennet::sourcetest::withParameters;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

const char* const paths[] = { "core.tempo_sync",   "core.peak",      "core.fm",       "core.ovra_mod",
                              "core.file_player",  "core.fix_delay", "core.table",    "core.mono2stereo",
                              "fx.reverb",         "dynamics.envelope_follower",      "analyse.fft",
                              "analyse.oscilloscope", "core.midi",   "fx.phase_delay" };

const double hostileValues[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity() };

juce::String idOf (const char* path) { return juce::String (path).fromFirstOccurrenceOf (".", false, false); }

void fill (juce::AudioSampleBuffer& b, int offset = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        auto* d = b.getWritePointer (c);

        for (int i = 0; i < b.getNumSamples(); ++i)
            d[i] = (float) (0.7 * std::sin (0.021 * (i + offset) + c) + 0.2 * std::sin (0.0037 * (i + offset) * (c + 2)));
    }
}

template <class T>
OvraDspBase* objectIf (NodeBase* n)
{
    if (auto* w = dynamic_cast<OvraDspNodeBase<T>*> (n))
        return &w->getObject();

    return nullptr;
}

template <class... T>
OvraDspBase* objectAmong (NodeBase* n)
{
    OvraDspBase* found = nullptr;
    ((found = found != nullptr ? found : objectIf<T> (n)), ...);
    return found;
}

/** The DSP object the node of one of the listed paths carries. */
OvraDspBase* objectOf (NodeBase* n)
{
    return objectAmong<core::tempo_sync, core::peak, core::fm, core::ovra_mod, core::file_player, core::fix_delay, TableNode,
                       core::mono2stereo, fx::reverb, dynamics::envelope_follower, analyse::fft, analyse::oscilloscope,
                       core::MidiSourceNode<1>, core::MidiSourceNode<256>, fx::phase_delay_impl<1>, fx::phase_delay_impl<256>> (n);
}

bool isFinite (const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;

    return true;
}

/** A real script processor with one table, made before its script made the network: a master
    effect in an effect chain (mono network) or a synthesiser of 8 voices (polyphonic network),
    prepared at 44100 Hz for 512 samples. Blocks go through the network's audio entries, voice 3
    in the polyphonic one, each after a note-on. */
struct Host
{
    explicit Host (bool polyphonic) : poly (polyphonic)
    {
        if (poly)
        {
            synth = std::make_unique<SynthHost> (false, 1);
            network = &synth->network();
        }
        else
        {
            effect = std::make_unique<ScriptHost> (1, sampleRate, blockSize);
            EXPECT_TRUE (effect->compiled);
            network = effect->network;
        }

        network->prepareToPlay (sampleRate, blockSize);
        noteOn.setTimestamp (10);
        events.addEvent (noteOn);
        events.addEvent (noteOff);
    }

    ovra::MainController& mainController() { return poly ? (ovra::MainController&) synth->tree.mc : (ovra::MainController&) effect->rig.mc; }

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network->getRootNode()); }

    NodeBase* add (const juce::ValueTree& tree, NodeContainer* parent = nullptr)
    {
        auto* node = network->createNodesFromTree (true, tree, true);

        if (node != nullptr)
            (parent != nullptr ? *parent : root()).addNode (node);

        return node;
    }

    /** Takes the node out of the root's tree and deletes it. */
    bool remove (const juce::String& id)
    {
        auto nodes = network->getRootNode()->getValueTree().getChildWithName (PropertyIds::Nodes);
        nodes.removeChild (nodes.getChildWithProperty (PropertyIds::ID, id), nullptr);
        return network->deleteIfUnused (id);
    }

    /** One block in place on the calling thread (the audio thread of the test); allocates
        nothing. Whether it was rendered. */
    bool render (juce::AudioSampleBuffer& b, int voice = 3) noexcept
    {
        if (! poly)
            return network->process (b, &events);

        network->handleVoiceEvent (noteOn, voice);
        Block block (b);
        return network->renderVoice (block.d, voice);
    }

    const bool poly;
    std::unique_ptr<ScriptHost> effect;
    std::unique_ptr<SynthHost> synth;
    DspNetwork* network = nullptr;
    ovra::OvraEvent noteOn { ovra::OvraEvent::Type::NoteOn, 64, 100, 1 };
    ovra::OvraEvent noteOff { ovra::OvraEvent::Type::NoteOff, 64, 0, 1 };
    ovra::OvraEventBuffer events;
    ovra::test::JobThread audio { "audio" };
};

/** The buffer through a mono network of its channel count holding the node, in blocks of n. */
juce::AudioSampleBuffer renderThrough (const juce::ValueTree& tree, const juce::AudioSampleBuffer& x, int n)
{
    Holder holder;
    auto& network = *holder.findOrCreateNetwork ("n");
    network.setNumChannels (x.getNumChannels());
    auto* node = network.createNodesFromTree (true, tree.createCopy(), true);
    EXPECT_NE (node, nullptr);
    dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
    network.prepareToPlay (sampleRate, n);

    auto y = x;

    for (int start = 0; start < y.getNumSamples(); start += n)
    {
        juce::AudioSampleBuffer view (y.getArrayOfWritePointers(), y.getNumChannels(), start, juce::jmin (n, y.getNumSamples() - start));
        EXPECT_TRUE (network.process (view, nullptr));
    }

    return y;
}

void expectEqual (const juce::AudioSampleBuffer& a, const juce::AudioSampleBuffer& b, const juce::String& what)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels()) << what;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << what << ": channel " << c << ", sample " << i;
}

// ---------------------------------------------------------------------------------- node steps

void reverbChannels()
{
    const auto tree = withParameters (nodeTree ("r", "fx.reverb"), { { "Size", 0.8, 0.0, 1.0 }, { "Damping", 0.3, 0.0, 1.0 }, { "Width", 0.6, 0.0, 1.0 } });

    for (const int numChannels : { 1, 2, 3 })
    {
        juce::AudioSampleBuffer x (numChannels, 3000);
        fill (x);

        // JUCE's reverb as the node sets it up, on the whole signal at once.
        auto expected = x;

        if (numChannels < 3)
        {
            juce::Reverb r;
            auto p = r.getParameters();
            p.dryLevel = 0.0f;
            p.roomSize = 0.8f;
            p.damping = 0.3f;
            p.width = 0.6f;
            r.setParameters (p);
            r.setSampleRate (sampleRate);

            if (numChannels == 2)
                r.processStereo (expected.getWritePointer (0), expected.getWritePointer (1), x.getNumSamples());
            else
                r.processMono (expected.getWritePointer (0), x.getNumSamples());
        }

        for (const int n : { 7, 512 })
            expectEqual (renderThrough (tree, x, n), expected, juce::String (numChannels) + " channels in blocks of " + juce::String (n));
    }
}

void mono2stereoChannels()
{
    for (const int numChannels : { 1, 4 })
    {
        juce::AudioSampleBuffer x (numChannels, 1000);
        fill (x);
        auto expected = x;

        if (numChannels > 1)
            expected.copyFrom (1, 0, x, 0, 0, x.getNumSamples());

        expectEqual (renderThrough (nodeTree ("m", "core.mono2stereo"), x, 64), expected, juce::String (numChannels) + " channels");
    }
}

void peakAfterEveryBlock()
{
    sourcetest::Rig rig;
    auto* node = rig.add (nodeTree ("p", "core.peak"));
    ASSERT_NE (node, nullptr);
    auto& log = connectLog (rig.network, *node);

    // At this rate the history records one value per sample, so its position counts the samples
    // each value was sent for.
    rig.network.prepareToPlay (ModulationSourceNode::historyValuesPerSecond, 64);

    // Blocks of rising and falling peaks, then silence: each block sends its own peak.
    for (int k = 0; k < 8; ++k)
    {
        const float level = k < 6 ? 0.1f * (float) (1 + (k * 3) % 5) : 0.0f;
        auto x = sourcetest::zeros (2, 64);
        x[(size_t) (k % 2)][(size_t) (5 * k)] = k % 3 == 0 ? -level : level;
        x[1][63] = 0.5f * level;
        log.values.clear();
        const auto before = dynamic_cast<ModulationSourceNode*> (node)->getHistoryWriteIndex();
        EXPECT_EQ (rig.render (x, 64), x) << "the audio passes";
        EXPECT_EQ (modtest::sentSamples (*dynamic_cast<ModulationSourceNode*> (node), before), 64) << "block " << k;
        EXPECT_EQ (lastSent (*dynamic_cast<ModulationSourceNode*> (node), 1), std::vector<float> { level }) << "block " << k;
    }

    EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::peak>*> (node)->getObject().getPeakValue(), 0.0);

    // In a polyphonic network a voice-start reset sends 0 at once.
    sourcetest::Rig poly (true);
    auto* p = poly.add (nodeTree ("p", "core.peak"));
    ASSERT_NE (p, nullptr);
    auto& polyLog = connectLog (poly.network, *p);
    poly.network.prepareToPlay (sampleRate, 64);
    poly.render (sourcetest::Signal (2, std::vector<float> (64, -0.4f)), 64, {}, 3);
    ASSERT_EQ (polyLog.values, std::vector<double> { (double) 0.4f });
    poly.audio.call ([&] { poly.network.resetVoice (3); });
    EXPECT_EQ (polyLog.values, (std::vector<double> { (double) 0.4f, 0.0 }));
}

void tableEventBeforeFirstBlock()
{
    ScriptHost h (1, sampleRate, blockSize);
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("t", "core.table");
    ASSERT_NE (node, nullptr);
    auto& log = connectLog (*h.network, *node);
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    node->handleEvent (e);
    EXPECT_EQ (log.values, std::vector<double> { 0.0 });
}

void fmResetVoices()
{
    sourcetest::Rig rig (true);
    auto* node = dynamic_cast<OvraDspNodeBase<core::fm>*> (
        rig.add (withParameters (nodeTree ("f", "core.fm"), { { "Frequency", 441.0, 20.0, 20000.0 } })));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 64);
    const auto& o = node->getObject();

    const auto x = sourcetest::zeros (2, 200);

    for (const int voice : { 1, 2, 7 })
        rig.render (x, 64, {}, voice);

    // Inside the rendering of voice 2 only that voice starts again.
    rig.audio.call ([&] { rig.network.resetVoice (2); });
    EXPECT_EQ (o.getState (2).phase, 0.0);
    EXPECT_GT (o.getState (1).phase, 0.0);
    EXPECT_GT (o.getState (7).phase, 0.0);

    // Outside voice rendering all 256.
    node->reset();

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (o.getState (v).phase, 0.0) << "voice " << v;
}

void ovraModVoiceStart()
{
    SynthRig t (true);
    t.setIndex (1.0); // "Extra 1": 0.01 per control-rate step from each block's start

    // Until the chain has settled on its ramp, a voice plays and reads the start of each block.
    t.render ({ ovra::test::KindTree::noteOn (48, 9) });

    for (int i = 0; i < 20; ++i)
        t.render();

    std::vector<double> before (256);

    for (int v = 0; v < 256; ++v)
        before[(size_t) v] = t.object().getModValue (v).value;

    // A voice that starts at sample 64 takes the chain's value there: control step 64 / 8.
    t.render ({ ovra::test::KindTree::noteOn (60, 1, 64) });
    int started = -1;

    for (int v = 0; v < 256; ++v)
        if (t.object().getModValue (v).value != before[(size_t) v] && std::abs (t.object().getModValue (v).value - 0.08) < 1e-6)
            started = v;

    ASSERT_GE (started, 0);
    EXPECT_NEAR (t.sink->getObject().received, 0.08, 1e-6);

    // Outside a voice every voice takes 1 and waits to be sent.
    t.node->reset();
    EXPECT_EQ (t.numMarked(), 256);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (t.object().getModValue (v).value, 1.0) << "voice " << v;
}

TEST (NodeStepsAndTeardown, EachNodeStepFollowsItsModel)
{
    struct Case
    {
        const char* what;
        std::function<void()> check;
    };

    const Case cases[] = {
        { "reverb: three channels pass, one and two equal JUCE's reverb with dry level 0", reverbChannels },
        { "mono2stereo: one channel passes, of four only channel 1 changes", mono2stereoChannels },
        { "peak: every block sends its peak, silence 0, a polyphonic voice-start reset 0 at once", peakAfterEveryBlock },
        { "table: an event before the first block sends 0", tableEventBeforeFirstBlock },
        { "fm: a reset restarts the current voice inside rendering, every voice outside", fmResetVoices },
        { "ovra_mod: a voice start takes the chain's value, a reset outside one 1 for every voice", ovraModVoiceStart },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        k.check();
    }
}

// ---------------------------------------------------------------------------------- callbacks

NodeBase::Parameter* parameterOf (NodeBase& node, const juce::String& id)
{
    for (int i = 0; i < node.getNumParameters(); ++i)
        if (auto* p = node.getParameter (i); p != nullptr && p->getId() == id)
            return p;

    return nullptr;
}

TEST (NodeStepsAndTeardown, ParameterCallbacksClampTruncateAndSetCoefficients)
{
    struct Case
    {
        const char* path;
        bool polyphonic;
        const char* parameter;
        double value;
        std::function<void (NodeBase&)> check;
    };

    const Case cases[] = {
        { "dynamics.envelope_follower", false, "Attack", 0.0,
          [] (NodeBase& n)
          {
              const auto& f = dynamic_cast<OvraDspNodeBase<dynamics::envelope_follower>&> (n).getObject().getFollower();
              EXPECT_EQ (f.attack, 0.0f);
              EXPECT_EQ (f.attackCoefficient, 0.0) << "an instant attack before the rate is known";
              EXPECT_EQ (f.releaseCoefficient, -1.0) << "the release coefficient waits for the rate";
          } },
        { "core.tempo_sync", false, "Multiplier", 0.5,
          [] (NodeBase& n) { EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::tempo_sync>&> (n).getObject().getMultiplier(), 1.0); } },
        // Beyond its range the parameter holds the value at 16 before the setter sees it.
        { "core.tempo_sync", false, "Multiplier", 40.0,
          [] (NodeBase& n) { EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::tempo_sync>&> (n).getObject().getMultiplier(), 16.0); } },
        { "core.midi", false, "Mode", 2.9,
          [] (NodeBase& n) { EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::MidiSourceNode<1>>&> (n).getObject().getMode(), 2); } },
        { "core.midi", true, "Mode", 2.9,
          [] (NodeBase& n) { EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::MidiSourceNode<256>>&> (n).getObject().getMode(), 2); } },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.path) + " " + k.parameter + " " + juce::String (k.value) + (k.polyphonic ? " (poly)" : ""));

        // A node that was never prepared: the value reaches the object at once.
        Host host (k.polyphonic);
        auto* node = host.network->createNodesFromTree (true, nodeTree ("n", k.path), true);
        ASSERT_NE (node, nullptr);
        auto* p = parameterOf (*node, k.parameter);
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (p->storeVoiceValue (k.value));
        k.check (*node);
    }
}

// ---------------------------------------------------------------------------------- hostile values

TEST (NodeStepsAndTeardown, NaNAndInfinitiesThroughEveryDoorOfEveryParameterLeaveTheOutputFinite)
{
    for (const bool polyphonic : { false, true })
        for (const char* path : paths)
        {
            SCOPED_TRACE (juce::String (path) + (polyphonic ? " (poly)" : " (mono)"));
            Host host (polyphonic);

            // Stored that way in the tree the node is built from.
            auto tree = nodeTree (idOf (path), path);
            {
                Host probe (polyphonic);
                auto* shape = probe.add (nodeTree ("probe", path));
                ASSERT_NE (shape, nullptr);
                juce::ValueTree stored (PropertyIds::Parameters);

                for (int i = 0; i < shape->getNumParameters(); ++i)
                {
                    auto t = shape->getParameter (i)->data.createCopy();
                    t.setProperty (PropertyIds::Value, hostileValues[i % 3], nullptr);
                    stored.appendChild (t, nullptr);
                }

                tree.appendChild (stored, nullptr);
            }

            auto* node = host.add (tree);
            ASSERT_NE (node, nullptr);
            host.network->prepareToPlay (sampleRate, blockSize);
            auto* source = dynamic_cast<ModulationSourceNode*> (node);
            juce::AudioSampleBuffer b (2, blockSize);

            auto renderAndCheck = [&] (const juce::String& door)
            {
                for (int k = 0; k < 3; ++k)
                {
                    fill (b, k * blockSize);
                    bool rendered = false;
                    host.audio.call ([&] { rendered = host.render (b); });
                    ASSERT_TRUE (rendered) << door;
                    ASSERT_TRUE (isFinite (b)) << door;
                }

                if (source != nullptr && source->isModulationSource())
                {
                    for (float v : lastSent (*source, blockSize))
                    {
                        ASSERT_TRUE (std::isfinite (v)) << door << ": the modulation value";
                    }
                }
            };

            renderAndCheck ("stored");

            for (int i = 0; i < node->getNumParameters(); ++i)
            {
                auto* p = node->getParameter (i);

                for (const double bad : hostileValues)
                {
                    const juce::String what = p->getId() + " = " + juce::String (bad);
                    EXPECT_FALSE (p->storeVoiceValue (bad)) << what;
                    EXPECT_FALSE (p->setMultiplier (bad)) << what;
                    EXPECT_FALSE (p->setOffset (bad)) << what;
                    p->setValueAndStoreAsync (bad);
                    p->data.setProperty (PropertyIds::Value, bad, nullptr);
                    renderAndCheck (what);

                    // From inside the rendering, as a modulation source would.
                    host.audio.call ([&] { p->storeVoiceValue (bad); });
                    renderAndCheck (what + " while rendering");
                }
            }
        }
}

// ---------------------------------------------------------------------------------- allocation

TEST (NodeStepsAndTeardown, BlocksFramesEventsResetsAndTakenUpValuesAllocateNothing)
{
    for (const bool polyphonic : { false, true })
        for (const char* path : paths)
        {
            SCOPED_TRACE (juce::String (path) + (polyphonic ? " (poly)" : " (mono)"));
            Host host (polyphonic);

            // One in the root, one in a frame container.
            auto* frames = dynamic_cast<NodeContainer*> (host.add (nodeTree ("frames", "container.framex_block")));
            ASSERT_NE (frames, nullptr);
            NodeBase* nodes[] = { host.add (nodeTree (idOf (path), path)), host.add (nodeTree (idOf (path) + "2", path), frames) };
            ASSERT_NE (nodes[0], nullptr);
            ASSERT_NE (nodes[1], nullptr);
            host.network->prepareToPlay (sampleRate, blockSize);
            juce::AudioSampleBuffer b (2, blockSize);

            for (int round = 0; round < 4; ++round)
            {
                // Changed on this thread while nothing renders: they wait for the renderer.
                for (auto* n : nodes)
                    for (int i = 0; i < n->getNumParameters(); ++i)
                        n->getParameter (i)->storeVoiceValue (round % 2 == 0 ? 0.75 * n->getParameter (i)->data[PropertyIds::MaxValue].operator double()
                                                                             : n->getParameter (i)->data[PropertyIds::MinValue].operator double());

                fill (b, round);
                int allocations = -1;
                host.audio.call ([&]
                                 {
                                     const ovra::test::ScopedAllocationCount count;
                                     host.render (b, round % 8);
                                     std::array<float, 2> frame { 0.3f, -0.2f };

                                     for (auto* n : nodes)
                                     {
                                         ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 90, 1);
                                         n->handleEvent (e);
                                         n->processFrame (frame.data(), 2);
                                         n->reset();
                                     }

                                     if (host.poly)
                                         host.network->resetVoice (round % 8);

                                     host.render (b, round % 8);
                                     allocations = ovra::test::allocationCount.load();
                                 });
                EXPECT_EQ (allocations, 0) << "round " << round;
            }
        }
}

// ---------------------------------------------------------------------------------- teardown

TEST (NodeStepsAndTeardown, EachNodeRemovedFromAPlayingNetworkGoesWithWhatItHeld)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Host host (polyphonic);
        auto& mc = host.mainController();

        std::atomic<bool> quit { false };
        std::atomic<int> blocks { 0 };

        std::thread renderer ([&]
                              {
                                  juce::AudioSampleBuffer b (2, 64);
                                  int k = 0;

                                  while (! quit.load())
                                  {
                                      fill (b, k);
                                      host.render (b, k % 8);

                                      if (host.poly && k % 5 == 0)
                                          host.network->resetVoice (k % 8);

                                      ++k;
                                      ++blocks;
                                  }
                              });

        for (int round = 0; round < 2; ++round)
            for (const char* path : paths)
            {
                SCOPED_TRACE (path);
                const auto id = idOf (path) + "x";
                auto* node = host.add (nodeTree (id, path));
                ASSERT_NE (node, nullptr);
                juce::WeakReference<NodeBase> nodeRef (node);
                juce::WeakReference<OvraDspBase> objectRef (objectOf (node));
                ASSERT_NE (objectRef.get(), nullptr);
                juce::WeakReference<ovra::TempoListener> tempoRef (dynamic_cast<ovra::TempoListener*> (objectRef.get()));

                const int before = blocks.load();

                while (blocks.load() < before + 3)
                    std::this_thread::yield();

                // The fixed delay has its lines to delete (made when the node joined the
                // prepared network).
                if (auto* d = dynamic_cast<OvraDspNodeBase<core::fix_delay>*> (node))
                {
                    EXPECT_EQ (d->getObject().getNumLines(), 2);
                }

                ASSERT_TRUE (host.remove (id));
                EXPECT_EQ (nodeRef.get(), nullptr) << "the node is gone";
                EXPECT_EQ (objectRef.get(), nullptr) << "the object is gone";
                EXPECT_EQ (tempoRef.get(), nullptr) << "no tempo listener is left";

                // A tempo change reaches no listener of a gone node.
                mc.setHostBpm (90.0 + 10.0 * round);
            }

        quit = true;
        renderer.join();
        EXPECT_GT (blocks.load(), 0);
        EXPECT_EQ (host.root().getNumChildNodes(), 0);
    }
}
} // namespace NodeStepsAndTeardownTest
