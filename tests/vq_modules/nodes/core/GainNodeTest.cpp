// The gain node in mono and polyphonic networks, rendered at several block sizes against a
// double-precision model of its linear ramp: steady levels, changes in the middle of a block
// (inside a frame chain and between the sub-blocks of an event-split chain), the reset-value
// glide, separate ramps per voice, restored values after prepare, the bypass crossfade, and
// allocation-free processing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/GainNode.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace GainNodeTest
{
using namespace vennet;
using namespace vennet::nodetest;

using MonoGain = OvraDspNodeBase<core::gain_impl<1>>;
using PolyGain = OvraDspNodeBase<core::gain_impl<256>>;

constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;

double decibelsToGain (double db)
{
    return db <= -100.0 ? 0.0 : std::pow (10.0, db / 20.0);
}

/** The linear ramp in double precision: a new target starts a ramp of `length` steps from the
    value reached so far; each sample takes one step; after the last step the value is the
    target. A length of 0 jumps. */
struct RampModel
{
    explicit RampModel (int rampLength, double initial = 1.0) : length (rampLength), current (initial), target (initial) {}

    void setTarget (double g)
    {
        if (g == target)
            return;

        target = g;
        start = current;
        remaining = length;

        if (length <= 0)
            current = g;
    }

    void jumpTo (double v)
    {
        current = target = v;
        remaining = 0;
    }

    double next()
    {
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : start + (target - start) * (double) (length - remaining) / (double) length;
        }

        return current;
    }

    bool isRamping() const { return remaining > 0; }

    int length;
    double current, target, start = 0.0;
    int remaining = 0;
};

using Signal = std::vector<std::vector<float>>;

Signal testSignal (int numSamples)
{
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) c][(size_t) i] = (float) (0.5 * std::sin (0.01 * i + 0.9 * c) + 0.25);

    return x;
}

/** Changes the gain node's "Gain" from inside the rendering: in a frame chain when its frame
    counter reaches the next scheduled sample, in an event-split chain at each event. */
struct Changer : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "changer"; }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData&) noexcept {}

    void processFrame (float*, int) noexcept
    {
        if (next < schedule.size() && schedule[next].first == position)
            apply();

        ++position;
    }

    void handleEvent (ovra::OvraEvent&) override
    {
        if (next < schedule.size())
            apply();
    }

    void reset() noexcept {}

    void apply() noexcept { target->storeVoiceValue (schedule[next++].second); }

    NodeBase::Parameter* target = nullptr;
    std::vector<std::pair<int, double>> schedule;
    size_t next = 0;
    int position = 0;
};

/** A network (mono or polyphonic) whose root holds, optionally inside a container, the nodes. */
struct Rig
{
    explicit Rig (bool polyphonic = false) : holder (polyphonic), network (*holder.findOrCreateNetwork ("n")) {}

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network.getRootNode()); }

    /** The node of the path made by the network's factories, appended to the container. */
    NodeBase* add (const juce::ValueTree& tree, NodeContainer* container = nullptr)
    {
        auto* node = network.createNodesFromTree (true, tree, true);

        if (node != nullptr)
            (container != nullptr ? *container : root()).addNode (node);

        return node;
    }

    template <class NodeType>
    NodeType* addObjectNode (const juce::ValueTree& tree, NodeContainer& container)
    {
        auto* node = new NodeType (&network, tree);
        container.addNode (node);
        return node;
    }

    /** Renders the signal through the network's audio entry in blocks of that size, with a
        note-on at each of the absolute sample positions. */
    Signal render (const Signal& x, int blockSize, const std::vector<int>& eventPositions = {})
    {
        auto y = x;
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length - start);
            float* channels[numChannels] = { y[0].data() + start, y[1].data() + start };
            juce::AudioSampleBuffer view (channels, numChannels, n);
            ovra::OvraEventBuffer events;

            for (int p : eventPositions)
            {
                if (p >= start && p < start + n)
                {
                    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
                    e.setTimestamp (p - start);
                    events.addEvent (e);
                }
            }

            EXPECT_TRUE (network.process (view, &events));
        }

        return y;
    }

    Holder holder;
    DspNetwork& network;
};

juce::ValueTree gainTree (const juce::String& id, std::initializer_list<std::pair<const char*, double>> parameters = {},
                          std::initializer_list<std::pair<const char*, double>> properties = {})
{
    auto tree = nodeTree (id, "core.gain");

    if (parameters.size() > 0)
    {
        juce::ValueTree p (PropertyIds::Parameters);

        for (const auto& [name, value] : parameters)
            p.appendChild (parameterTree (name, value, juce::String (name) == "Gain" ? -100.0 : 0.0, juce::String (name) == "Gain" ? 0.0 : 1000.0),
                           nullptr);

        tree.appendChild (p, nullptr);
    }

    if (properties.size() > 0)
    {
        juce::ValueTree p (PropertyIds::Properties);

        for (const auto& [name, value] : properties)
        {
            juce::ValueTree t (PropertyIds::Property);
            t.setProperty (PropertyIds::ID, name, nullptr);
            t.setProperty (PropertyIds::Value, value, nullptr);
            p.appendChild (t, nullptr);
        }

        tree.appendChild (p, nullptr);
    }

    return tree;
}

/** The largest distance between the output and the model's gains applied to the input. */
double worstError (const Signal& x, const Signal& y, const std::vector<double>& gains)
{
    double worst = 0.0;

    for (int c = 0; c < numChannels; ++c)
        for (size_t i = 0; i < gains.size(); ++i)
            worst = juce::jmax (worst, std::abs ((double) y[(size_t) c][i] - (double) x[(size_t) c][i] * gains[i]));

    return worst;
}

TEST (GainNode, ANodeInEitherNetworkKindTakesItsStoredTreeAndItsTreeLoadsInTheOtherKind)
{
    juce::ValueTree stored;

    for (const bool polyphonic : { true, false })
    {
        SCOPED_TRACE (polyphonic ? "stored by a poly network" : "loaded by a mono network");
        Rig rig (polyphonic);

        if (! stored.isValid())
        {
            auto tree = gainTree ("g", { { "Gain", -6.0 }, { "Smoothing", 50.0 } });
            const auto storedGain = tree.getChildWithName (PropertyIds::Parameters).getChild (0);
            auto* node = dynamic_cast<PolyGain*> (rig.add (tree));
            ASSERT_NE (node, nullptr);

            // The stored parameter tree is the one the node uses; the missing properties come
            // with their defaults.
            EXPECT_EQ (tree.getChildWithName (PropertyIds::Parameters).getChild (0), storedGain);
            EXPECT_EQ (tree.getChildWithName (PropertyIds::Parameters).getNumChildren(), 2);
            const auto properties = tree.getChildWithName (PropertyIds::Properties);
            EXPECT_EQ (properties.getChild (0).getProperty (PropertyIds::ID).toString(), "ResetValue");
            EXPECT_EQ (properties.getChild (1).getProperty (PropertyIds::ID).toString(), "UseResetValue");
            EXPECT_DOUBLE_EQ ((double) properties.getChild (1).getProperty (PropertyIds::Value), 0.0);

            stored = rig.network.getValueTree().createCopy();
            continue;
        }

        juce::ValueTree state ("Processor");
        juce::ValueTree networks (PropertyIds::Networks);
        networks.appendChild (stored.createCopy(), nullptr);
        state.appendChild (networks, nullptr);
        rig.holder.readNetworks (state);
        auto* loaded = rig.holder.getNetwork (0);
        ASSERT_NE (loaded, nullptr);
        auto* node = dynamic_cast<MonoGain*> (loaded->findNode ("g"));
        ASSERT_NE (node, nullptr);

        EXPECT_NEAR (node->getObject().getGain(), 0.501187, 1e-6);
        EXPECT_DOUBLE_EQ (node->getParameter (1)->getValue(), 50.0);
        loaded->prepareToPlay (sampleRate, 64);
        node->getObject().setGain (0.0);
        EXPECT_EQ (node->getObject().getSmoother().getCurrentValue(), (float) decibelsToGain (-6.0));

        // 50 ms at 44.1 kHz.
        int steps = 0;

        while (node->getObject().getSmoother().isSmoothing())
        {
            node->getObject().getSmoother().getNextValue();
            ++steps;
        }

        EXPECT_EQ (steps, 2205);
    }

    // The parameters as a new tree stores them: range, step, skew (-12 dB and 100 ms in the
    // middle) and defaults.
    Rig rig;
    auto tree = gainTree ("fresh");
    ASSERT_NE (rig.add (tree), nullptr);
    const auto parameters = tree.getChildWithName (PropertyIds::Parameters);

    struct Expected
    {
        const char* id;
        double minValue, maxValue, step, centre, value;
    };

    for (const auto& e : { Expected { "Gain", -100.0, 0.0, 0.1, -12.0, 0.0 }, Expected { "Smoothing", 0.0, 1000.0, 0.1, 100.0, 20.0 } })
    {
        const auto p = parameters.getChildWithProperty (PropertyIds::ID, e.id);
        ASSERT_TRUE (p.isValid()) << e.id;
        EXPECT_DOUBLE_EQ ((double) p[PropertyIds::MinValue], e.minValue) << e.id;
        EXPECT_DOUBLE_EQ ((double) p[PropertyIds::MaxValue], e.maxValue) << e.id;
        EXPECT_NEAR ((double) p[PropertyIds::StepSize], e.step, 1e-12) << e.id;
        EXPECT_DOUBLE_EQ ((double) p[PropertyIds::Value], e.value) << e.id;
        const double skew = (double) p[PropertyIds::SkewFactor];
        EXPECT_NEAR (std::pow ((e.centre - e.minValue) / (e.maxValue - e.minValue), skew), 0.5, 1e-9) << e.id;
    }
}

TEST (GainNode, ChangesMidBlockFollowTheDoubleModelOfTheRampAtEveryBlockSize)
{
    constexpr int length = 4200;
    const auto x = testSignal (length);

    // -6 dB, then -100 dB, turned round to 0 dB in the middle of its ramp, then -100 dB again.
    const std::vector<std::pair<int, double>> schedule { { 300, -6.0 }, { 1500, -100.0 }, { 1900, 0.0 }, { 3000, -100.0 } };

    struct Case
    {
        const char* container;
        double smoothingMs;
    };

    for (const auto& k : { Case { "container.framex_block", 20.0 }, Case { "container.midichain", 20.0 }, Case { "container.midichain", 0.0 } })
    {
        const int rampLength = (int) std::floor (sampleRate * k.smoothingMs * 0.001);
        RampModel model (rampLength);
        std::vector<double> gains;
        std::vector<bool> steady;
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            if (next < schedule.size() && schedule[next].first == i)
                model.setTarget (decibelsToGain (schedule[next++].second));

            gains.push_back (model.next());
            steady.push_back (! model.isRamping());
        }

        Signal first;

        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (juce::String (k.container) + ", " + juce::String (k.smoothingMs) + " ms, block size " + juce::String (blockSize));
            Rig rig;
            auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", k.container)));
            ASSERT_NE (container, nullptr);
            auto* changer = rig.addObjectNode<OvraDspNodeBase<Changer>> (nodeTree ("changer", "test.changer"), *container);
            auto* gain = dynamic_cast<MonoGain*> (rig.add (gainTree ("g", { { "Smoothing", k.smoothingMs } }), container));
            ASSERT_NE (gain, nullptr);
            changer->getObject().target = gain->getParameter (0);
            changer->getObject().schedule = schedule;
            rig.network.prepareToPlay (sampleRate, blockSize);

            std::vector<int> positions;

            for (const auto& s : schedule)
                positions.push_back (s.first);

            const auto y = rig.render (x, blockSize, positions);
            EXPECT_EQ (changer->getObject().next, schedule.size());
            EXPECT_LT (worstError (x, y, gains), 5e-5);

            // Where no ramp runs the level is exact: 0 dB passes the input, -100 dB is silence,
            // -6 dB the float factor.
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                {
                    if (steady[(size_t) i])
                    {
                        ASSERT_EQ (y[(size_t) c][(size_t) i], x[(size_t) c][(size_t) i] * (float) gains[(size_t) i]) << "sample " << i;
                    }
                }

            EXPECT_EQ (y[0][299], x[0][299]);
            EXPECT_EQ (y[1][length - 1], 0.0f);

            // Every block size renders the same samples.
            if (first.empty())
                first = y;
            else
                EXPECT_EQ (y, first);
        }
    }

    EXPECT_NEAR (std::pow (10.0, -6.0 * 0.05), 0.501187, 1e-6);
}

TEST (GainNode, AResetGlidesFromTheResetValueOrSetsTheGainAtOnce)
{
    constexpr int length = 1200;
    const Signal ones ((size_t) numChannels, std::vector<float> ((size_t) length, 1.0f));
    const Signal oneSample { { 1.0f }, { 1.0f } };

    for (const bool useResetValue : { true, false })
    {
        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE ((useResetValue ? "reset value, block size " : "no reset value, block size ") + juce::String (blockSize));
            Rig rig;
            auto* gain = dynamic_cast<MonoGain*> (
                rig.add (gainTree ("g", { { "Gain", -100.0 } }, { { "ResetValue", 0.0 }, { "UseResetValue", useResetValue ? 1.0 : 0.0 } })));
            ASSERT_NE (gain, nullptr);
            rig.network.prepareToPlay (sampleRate, blockSize);

            // A change to 0 dB starts a ramp; the reset restarts it from the reset value, or
            // ends it at the gain.
            gain->getParameter (0)->storeVoiceValue (0.0);
            rig.render (oneSample, 1);
            ASSERT_TRUE (gain->getObject().getSmoother().isSmoothing());
            rig.network.resetVoice();

            const auto y = rig.render (ones, blockSize);
            RampModel model (882, 0.0);

            if (useResetValue)
                model.setTarget (1.0);
            else
                model.jumpTo (1.0);

            std::vector<double> gains;

            for (int i = 0; i < length; ++i)
                gains.push_back (model.next());

            EXPECT_LT (worstError (ones, y, gains), 5e-5);
            EXPECT_EQ (y[0][881], 1.0f);
            EXPECT_EQ (y[1][length - 1], 1.0f);

            if (useResetValue)
            {
                EXPECT_NEAR (y[0][0], 1.0 / 882.0, 1e-6);
                EXPECT_LT (y[1][880], 1.0f);
            }
            else
            {
                EXPECT_EQ (y[1][0], 1.0f);
            }
        }
    }
}
TEST (GainNode, EveryVoiceTakesTheRestoredGainAtPrepareAndKeepsItsOwnRamp)
{
    Rig rig (true);
    auto* changer = rig.addObjectNode<OvraDspNodeBase<Changer>> (nodeTree ("changer", "test.changer"), rig.root());
    auto* gain = dynamic_cast<PolyGain*> (rig.add (gainTree ("g", { { "Gain", -6.0 } }, { { "ResetValue", 0.0 }, { "UseResetValue", 1.0 } })));
    ASSERT_NE (gain, nullptr);
    changer->getObject().target = gain->getParameter (0);
    changer->getObject().schedule = { { 0, 0.0 } };
    auto& o = gain->getObject();
    const auto restored = (float) decibelsToGain (-6.0);

    // Built before any voice exists: the stored value reached the first voice only.
    EXPECT_EQ (o.getSmoother (0).getTargetValue(), restored);
    EXPECT_EQ (o.getSmoother (200).getTargetValue(), 0.0f);

    rig.network.prepareToPlay (sampleRate, 64);

    for (int v = 0; v < 256; ++v)
    {
        ASSERT_EQ (o.getSmoother (v).getCurrentValue(), restored) << "voice " << v;
        ASSERT_FALSE (o.getSmoother (v).isSmoothing()) << "voice " << v;
    }

    // The voices render on a thread of their own, as the audio thread does.
    ovra::test::JobThread audio ("voices");
    juce::AudioSampleBuffer b (numChannels, 64);
    Block d (b);
    auto renderVoice = [&] (int voice)
    {
        std::vector<float> out;

        audio.call ([&]
                    {
                        for (int c = 0; c < numChannels; ++c)
                            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 64);

                        EXPECT_TRUE (rig.network.renderVoice (d.d, voice));
                    });

        for (int i = 0; i < 64; ++i)
            out.push_back (b.getSample (1, i));

        return out;
    };

    // A voice that never started plays the restored gain.
    for (float sample : renderVoice (200))
        ASSERT_EQ (sample, restored);

    // Voice 3 starts, 320 samples later voice 7: each glides from the reset value to the gain
    // over its own 882 samples; a change made by an event of voice 7 reaches voice 7 only.
    RampModel three (882, 0.0), seven (882, 0.0);
    audio.call ([&] { rig.network.resetVoice (3); });
    three.setTarget (decibelsToGain (-6.0));
    double worst = 0.0;

    for (int block = 0; block < 30; ++block)
    {
        if (block == 5)
        {
            audio.call ([&] { rig.network.resetVoice (7); });
            seven.setTarget (decibelsToGain (-6.0));
        }

        if (block == 10)
        {
            // 0 dB from the changer while it handles voice 7's event.
            audio.call ([&] { rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1), 7); });
            EXPECT_EQ (changer->getObject().next, 1u);
            seven.setTarget (1.0);
        }

        for (float sample : renderVoice (3))
            worst = juce::jmax (worst, std::abs ((double) sample - three.next()));

        if (block >= 5)
            for (float sample : renderVoice (7))
                worst = juce::jmax (worst, std::abs ((double) sample - seven.next()));
    }

    EXPECT_LT (worst, 5e-5);
    EXPECT_EQ (o.getSmoother (3).getCurrentValue(), restored);
    EXPECT_EQ (o.getSmoother (7).getCurrentValue(), 1.0f);
    EXPECT_EQ (o.getSmoother (200).getCurrentValue(), restored);
}

TEST (GainNode, BypassingCrossfadesOverTheRampTimeAtEveryBlockSize)
{
    // The changes come between blocks at sample positions every block size divides.
    constexpr int period = 7 * 512;
    constexpr int length = 3 * period;
    const auto x = testSignal (length);
    const double g = decibelsToGain (-6.0);

    for (const double rampMs : { 20.0, 50.0 })
    {
        const int steps = (int) std::floor (rampMs * 0.001 * sampleRate);
        EXPECT_EQ (steps, rampMs == 20.0 ? 882 : 2205);

        // The weight of the processed signal goes to 0 at the first change and back to 1 at
        // the second.
        RampModel weight (steps);
        std::vector<double> gains;

        for (int i = 0; i < length; ++i)
        {
            if (i == period)
                weight.setTarget (0.0);
            else if (i == 2 * period)
                weight.setTarget (1.0);

            const double w = weight.next();
            gains.push_back ((1.0 - w) + w * g);
        }

        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (juce::String (rampMs) + " ms, block size " + juce::String (blockSize));
            Rig rig;
            auto tree = gainTree ("g", { { "Gain", -6.0 } });
            tree.setProperty (PropertyIds::BypassRampTimeMs, rampMs, nullptr);
            auto* gain = dynamic_cast<MonoGain*> (rig.add (tree));
            ASSERT_NE (gain, nullptr);
            rig.network.prepareToPlay (sampleRate, blockSize);

            Signal y;

            for (int part = 0; part < 3; ++part)
            {
                if (part > 0)
                    tree.setProperty (PropertyIds::Bypassed, part == 1, nullptr);

                Signal piece ((size_t) numChannels);

                for (int c = 0; c < numChannels; ++c)
                    piece[(size_t) c].assign (x[(size_t) c].begin() + part * period, x[(size_t) c].begin() + (part + 1) * period);

                const auto out = rig.render (piece, blockSize);

                if (y.empty())
                    y = out;
                else
                    for (int c = 0; c < numChannels; ++c)
                        y[(size_t) c].insert (y[(size_t) c].end(), out[(size_t) c].begin(), out[(size_t) c].end());
            }

            EXPECT_LT (worstError (x, y, gains), 5e-5);

            // After the fade out the input passes bit for bit; after the fade in the gain is exact.
            for (int c = 0; c < numChannels; ++c)
            {
                for (int i = period + steps; i < 2 * period; ++i)
                    ASSERT_EQ (y[(size_t) c][(size_t) i], x[(size_t) c][(size_t) i]) << "sample " << i;

                for (int i = 2 * period + steps; i < length; ++i)
                    ASSERT_EQ (y[(size_t) c][(size_t) i], x[(size_t) c][(size_t) i] * (float) g) << "sample " << i;
            }
        }
    }
}

TEST (GainNode, RampingFramesEventsResetsAndCrossfadesAllocateNothing)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Rig rig (polyphonic);
        auto tree = gainTree ("g", {}, { { "UseResetValue", 1.0 }, { "ResetValue", 0.5 } });
        auto* gain = rig.add (tree);
        ASSERT_NE (gain, nullptr);
        rig.network.prepareToPlay (sampleRate, 512);

        juce::AudioSampleBuffer b (numChannels, 512);
        b.clear();
        Block d (b);
        std::array<float, 2> frame { 0.1f, 0.2f };
        ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
        ovra::OvraEventBuffer events;
        events.addEvent (e);

        for (int round = 0; round < 4; ++round)
        {
            // A new gain to ramp to and a bypass change: what the renderer takes up inside the count.
            gain->getParameter (0)->storeVoiceValue (-3.0 * round);
            tree.setProperty (PropertyIds::Bypassed, round % 2 == 1, nullptr);

            const ovra::test::ScopedAllocationCount count;
            rig.network.process (b, &events);
            rig.network.renderVoice (d.d, round);
            gain->processFrame (frame.data(), 2);
            rig.network.handleVoiceEvent (e, round);
            rig.network.resetVoice (round);
            rig.network.resetVoice (-1);
            rig.network.process (b, nullptr);
            EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
        }
    }
}
TEST (GainNode, HostileValuesNeverMakeTheOutputNonFinite)
{
    // Through the node: finite values far out of range, and stored properties that are no number.
    Rig rig;
    auto tree = gainTree ("g", { { "Smoothing", 0.0 } }, { { "UseResetValue", 1.0 }, { "ResetValue", 0.0 } });
    auto* gain = dynamic_cast<MonoGain*> (rig.add (tree));
    ASSERT_NE (gain, nullptr);
    rig.network.prepareToPlay (sampleRate, 64);
    const auto x = testSignal (64);
    auto resetValue = tree.getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "ResetValue");

    struct Step
    {
        const char* what;
        std::function<void()> change;
        double expectedGain;
    };

    const Signal oneSample { { 1.0f }, { 1.0f } };
    auto* level = gain->getParameter (0);
    auto* smoothing = gain->getParameter (1);

    // Each change is taken up by the renderer before the next one, so the ramp length is in
    // place before the level changes.
    const Step steps[] = {
        { "+1e30 dB refused", [&] { level->storeVoiceValue (1e30); }, 1.0 },
        { "+800 dB refused", [&] { level->storeVoiceValue (800.0); }, 1.0 },
        { "-1e30 dB is silence", [&] { level->storeVoiceValue (-1e30); }, 0.0 },
        { "a negative smoothing time jumps",
          [&]
          {
              smoothing->storeVoiceValue (-5.0);
              rig.render (oneSample, 1);
              level->storeVoiceValue (-6.0);
          },
          decibelsToGain (-6.0) },
        // Held at the longest smoothing, 1000 ms: the 64th of 44100 steps towards 0 dB.
        { "a huge smoothing time ramps over the longest one",
          [&]
          {
              smoothing->storeVoiceValue (1e30);
              rig.render (oneSample, 1);
              level->storeVoiceValue (0.0);
          },
          decibelsToGain (-6.0) + (1.0 - decibelsToGain (-6.0)) * 64.0 / 44100.0 },
        { "a reset value that is no number",
          [&]
          {
              resetValue.setProperty (PropertyIds::Value, std::numeric_limits<double>::quiet_NaN(), nullptr);
              smoothing->storeVoiceValue (0.0);
              rig.render (oneSample, 1);
              rig.network.resetVoice();
          },
          1.0 },
        { "a reset value that is text",
          [&]
          {
              resetValue.setProperty (PropertyIds::Value, "loud", nullptr);
              rig.network.resetVoice();
          },
          1.0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        const auto y = rig.render (x, 64);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (y[(size_t) c][(size_t) i]));

        // The huge ramp has barely started; the others have ended.
        EXPECT_NEAR (y[1][63], x[1][63] * step.expectedGain, 1e-4);
    }

    // The object as a compiled network calls it: NaN and infinities directly, and blocks before
    // and beyond the prepared size.
    core::gain_impl<1> o;
    o.setGain (0.0);
    o.setGain (std::numeric_limits<double>::quiet_NaN());
    o.setGain (std::numeric_limits<double>::infinity());
    o.setSmoothing (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (o.getGain(), 1.0);

    juce::AudioSampleBuffer b (numChannels, 100);
    auto fill = [&]
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 100);
    };

    PrepareSpecs specs;
    specs.numChannels = 0;
    specs.blockSize = 16;
    specs.sampleRate = 1000.0;
    o.prepare (specs);
    o.setSmoothing (50.0);
    o.setGain (-100.0);

    // A block longer than the prepared one ramps on: 50 steps at 1 kHz, in pieces of 16.
    fill();
    Block d (b);
    o.process (d.d);

    for (int c = 0; c < numChannels; ++c)
    {
        EXPECT_NEAR (b.getSample (c, 0), 49.0f / 50.0f, 1e-6f);
        EXPECT_NEAR (b.getSample (c, 24), 25.0f / 50.0f, 1e-6f);
        EXPECT_EQ (b.getSample (c, 49), 0.0f);
        EXPECT_EQ (b.getSample (c, 99), 0.0f);
    }

    // Never prepared: no rate, a change jumps and a reset does nothing.
    core::gain_impl<256> fresh;
    fresh.setGain (-6.0);
    fresh.reset();
    fill();
    Block e (b);
    fresh.process (e.d);
    EXPECT_EQ (b.getSample (1, 99), (float) decibelsToGain (-6.0));
}
} // namespace GainNodeTest
