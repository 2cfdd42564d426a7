// The compiled networks in real networks: the shared meta factory; the node wrapper around a
// compiled network (ramp time written or kept, stored parameters reused, a bypassed start, the
// crossfade's length and weights); width_bandpass's inner values against the closed form of its
// connections and its output against two bare state-variable filters; filter_delay's channel
// switch, gain, tempo and feedback loop on an impulse; the snippets against their XML; no
// allocation while rendering.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/meta/CompiledNetworkRig.h"

#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_modules/nodes/meta/NetworkSnippets.h"

namespace CompiledNetworksTest
{
using namespace vennet;
using namespace vennet::metatest;
using Bandpass = meta::width_bandpass_impl::instance;
using Delay = meta::filter_delay_impl::instance;

// ------------------------------------------------------------------------------------ factory

TEST (MetaFactory, ListsTheCompiledNetworksInOrderAndIsOneObjectForEveryNetwork)
{
    // The factory is one shared object: the pointer is compared here with a second request and
    // below with the entry in two separate networks.
    auto* f = meta::Factory::getInstance();
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f, meta::Factory::getInstance());
    EXPECT_EQ (f->getId(), juce::Identifier ("meta"));
    EXPECT_EQ (f->getModuleList(), juce::StringArray ({ "meta.width_bandpass", "meta.filter_delay", "meta.tremolo", "meta.transient_designer" }));

    // No polyphonic forms: a polyphonic request gets the same one-voice class.
    std::unique_ptr<NodeBase> poly (f->createNode (nodeTree ("bp", "meta.width_bandpass"), true));
    EXPECT_NE (dynamic_cast<WidthBandpassNode*> (poly.get()), nullptr);

    MetaNetwork a ({}), b ({});

    for (auto* n : { a.network.get(), b.network.get() })
    {
        const auto& factories = n->getNodeFactories();
        ASSERT_FALSE (factories.isEmpty());
        // The shared factory has to be the last entry of each network's list, so a factory
        // registered after it would fail this check.
        EXPECT_EQ (factories.getLast().get(), f);
    }
}

// ------------------------------------------------------------------------------------ wrapper

TEST (CompiledNetworkNode, ConstructionWritesMissingDefaultsAndTakesStoredState)
{
    // A ValueTree is a handle to shared data. The node works on this same tree, so what its
    // constructor writes can be read back through this variable.
    auto missing = nodeTree ("a", "meta.width_bandpass");

    auto stored = nodeTree ("b", "meta.width_bandpass");
    stored.setProperty (PropertyIds::BypassRampTimeMs, 50.0, nullptr);
    stored.setProperty (PropertyIds::Bypassed, true, nullptr);
    juce::ValueTree parameters (PropertyIds::Parameters);
    // Only one of the three parameters is stored, so the constructor has to reuse this child and
    // add the other two.
    auto width = parameterTree ("Width", 1.0, 0.0, 1.0);
    parameters.appendChild (width, nullptr);
    stored.appendChild (parameters, nullptr);

    MetaNetwork n ({ missing, stored });

    // A missing ramp time is written as 20 ms, while a stored one such as 50 is kept.
    EXPECT_EQ ((double) missing[PropertyIds::BypassRampTimeMs], 20.0);
    EXPECT_EQ ((double) stored[PropertyIds::BypassRampTimeMs], 50.0);

    // The stored child is reused, and its value reached the network while it was built: Q 4.
    EXPECT_EQ (stored.getChildWithName (PropertyIds::Parameters).getChild (0), width);
    // One stored child plus the two that were missing makes three. A stored child that was not
    // recognised would give a duplicate.
    EXPECT_EQ (stored.getChildWithName (PropertyIds::Parameters).getNumChildren(), 3);
    EXPECT_NEAR (n.object<WidthBandpassNode> ("b").getHighPass().getFilter (0).getQ(), 4.0, 1e-9);
    EXPECT_NEAR (n.object<WidthBandpassNode> ("a").getHighPass().getFilter (0).getQ(), 1.0, 1e-9);

    // Bypassed from the start: the block passes unchanged, with no fade.
    auto x = noise (1024);
    // Node "a" is active and "b" is bypassed in the same chain, so a difference from the input can
    // only come from "a".
    auto y = n.render (x, 64);
    EXPECT_GT (maxDifference (x, y), 0.01) << "the active node filters";

    n.node ("a")->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    // A tree can have only one parent and "stored" already belongs to the first network, so the
    // second one gets a copy.
    MetaNetwork bypassedOnly ({ stored.createCopy() });
    // The limit is exactly 0: a fade at the start, however short, would mix in filtered samples.
    EXPECT_EQ (maxDifference (x, bypassedOnly.render (x, 64)), 0.0);
}

TEST (CompiledNetworkNode, BypassCrossfadesOverTheRampTimeWithLinearWeights)
{
    struct Case
    {
        double rate;
        juce::var rampMs;
        int length;
    };

    // The ramp length is rate times time: 44100 * 0.02 = 882 and 48000 * 0.02 = 960. An empty
    // value leaves the property out, so the default of 20 ms applies. 5000 ms is held at one
    // second, 44100 samples, and a negative time gives no ramp at all.
    const Case cases[] = { { 44100.0, {}, 882 }, { 48000.0, {}, 960 }, { 44100.0, 100.0, 4410 }, { 44100.0, 5000.0, 44100 }, { 44100.0, -5.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + c.rampMs.toString() + " ms");
        // Each call makes a fresh tree, because the two networks below must not share one.
        auto tree = [&]
        {
            auto t = nodeTree ("bp", "meta.width_bandpass");

            if (! c.rampMs.isVoid())
                t.setProperty (PropertyIds::BypassRampTimeMs, c.rampMs, nullptr);

            return t;
        };

        // The extra 2048 samples check that the plain input keeps passing once the ramp has ended.
        const int length = c.length + 2048;
        const auto x = noise (length);

        // This node is never bypassed and gets the same input, so its output is the processed part
        // of the mix expected from the fading node.
        MetaNetwork active ({ tree() }, c.rate);
        const auto processed = active.render (x, 64);

        MetaNetwork fading ({ tree() }, c.rate);
        const auto y = fading.render (x, 64, [&] (int start)
                                      {
                                          // The bypass is set before the first block, so sample 0
                                          // is the first ramped one (k = 1).
                                          if (start == 0)
                                              fading.node ("bp")->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
                                      });

        // The k-th ramped sample (k from 1) is input x k/L + processed x (1 - k/L); from the L-th
        // on the input passes.
        double worst = 0.0;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < length; ++i)
            {
                // For a ramp of 882 samples, index 440 is k = 441 and weighs both signals by one
                // half, and index 881 is k = 882, the first sample that is input alone.
                const double k = i + 1;
                const double w = c.length > 0 ? juce::jmin (1.0, k / c.length) : 1.0;
                const double expected = x[(size_t) ch][(size_t) i] * w + processed[(size_t) ch][(size_t) i] * (1.0 - w);
                worst = std::max (worst, std::abs (y[(size_t) ch][(size_t) i] - expected));
            }
        }

        // The ramp adds its step in single precision: its weights drift a little over long ramps.
        EXPECT_LT (worst, 1e-5 + 1e-8 * c.length);

        // The sample at index length - 2 has k = length - 1 and must still hold a little of the
        // filtered signal, so a ramp that ends early fails here. Without a ramp the index would be
        // negative, hence the condition.
        if (c.length > 1)
        {
            EXPECT_NE (y[0][(size_t) c.length - 2], x[0][(size_t) c.length - 2]);
        }
    }
}

// ------------------------------------------------------------------------------- width_bandpass

TEST (WidthBandpass, ParametersPlaceTheCutoffsByTheClosedFormOfTheConnections)
{
    // The frequency is first brought to 0..1 and held there, then raised to 1 / 0.229905, about
    // 4.35, and spread over 20..20000. For 10010 the steps are 0.5, about 0.049, and about 1000
    // Hz.
    const auto centre = [] (double frequency)
    {
        const double x = juce::jlimit (0.0, 1.0, (frequency - 20.0) / 19980.0);
        return 20.0 + 19980.0 * std::pow (x, 1.0 / 0.229905);
    };

    struct Case
    {
        const char* name;
        double frequency, width, highPass, lowPass, q;
    };

    const double f10010 = centre (10010.0);
    const double f15000 = centre (15000.0);
    // The curve's value at Width 0.5, shared by both cutoffs: the high-pass multiplies the centre
    // by it and the low-pass by 1 + 15 times it.
    const double half = std::pow (0.5, 1.0 / 0.229905);
    EXPECT_NEAR (half, 0.0490, 5e-5);
    EXPECT_NEAR (1.0 + 15.0 * half, 1.7357, 5e-4);

    // For 15000 and Width 0.5 the centre is about 5729 Hz, which puts the high-pass near 281 Hz
    // and the low-pass near 9943 Hz. Q follows 1 + 3 * Width: 1, 2.5 and 4 for the widths 0, 0.5
    // and 1.
    const Case cases[] = {
        { "defaults leave the band open", 20000.0, 0.0, 20.0, 20000.0, 1.0 },
        { "Width 1 puts both at the centre", 10010.0, 1.0, f10010, f10010, 4.0 },
        { "Width 0.5", 15000.0, 0.5, f15000 * half, f15000 * (1.0 + 15.0 * half), 2.5 },
        { "Width 1, lowest", 20.0, 1.0, 20.0, 20.0, 4.0 },
        { "Width 1, highest", 20000.0, 1.0, 20000.0, 20000.0, 4.0 },
        { "below the range counts as 20", -500.0, 1.0, 20.0, 20.0, 4.0 },
        { "above the range counts as 20000", 1e30, 1.0, 20000.0, 20000.0, 4.0 },
    };

    EXPECT_NEAR (f10010, 1000.0, 2.5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Built<Bandpass> b;

        // This case sets nothing, so it checks the state that building the parameters alone leaves
        // behind.
        if (std::string (c.name) != "defaults leave the band open")
        {
            b.set ("Width", c.width);
            b.set ("Frequency", c.frequency);
        }

        const auto& hp = b.object.getHighPass().getFilter (0);
        const auto& lp = b.object.getLowPass().getFilter (0);
        // The cutoffs span three decades, so the tolerance is relative: 0.1 percent of the
        // expected value.
        EXPECT_NEAR (hp.getFrequency(), c.highPass, c.highPass * 1e-3);
        EXPECT_NEAR (lp.getFrequency(), c.lowPass, c.lowPass * 1e-3);
        EXPECT_NEAR (hp.getQ(), c.q, 1e-9);
        EXPECT_NEAR (lp.getQ(), c.q, 1e-9);
        // Mode 1 is the high-pass and mode 0 the low-pass. The bare filters in the tests below are
        // set up with the same two numbers.
        EXPECT_EQ (hp.getMode(), 1);
        EXPECT_EQ (lp.getMode(), 0);
    }
}

TEST (WidthBandpass, SmoothingReachesBothFiltersAsItIs)
{
    // The ramp of a cutoff change after the same blocks equals that of a bare filter given the
    // smoothing time directly: 0 switches at once, 1 ramps over a second.
    double applied[2] = {};

    for (const double smoothing : { 0.0, 1.0 })
    {
        SCOPED_TRACE (smoothing);
        // Built with rate 0 and prepared only after the values are set, so these take effect at
        // once and no ramp is left over from the setup.
        MetaNetwork n ({ nodeTree ("bp", "meta.width_bandpass") }, 0.0);
        n.set ("bp", "Smoothing", smoothing);
        n.set ("bp", "Width", 1.0);
        n.network->prepareToPlay (44100.0, 512);

        Bandpass::Filter bare;
        ParameterDataArray unused;
        bare.addParameters (unused);
        bare.setMode (0.0);
        // The compiled low-pass also stands at 20000 here, since Width 1 puts it at the centre and
        // Frequency has its default. Both ramps need the same starting point.
        bare.setFrequency (20000.0);
        bare.setSmoothing (smoothing);
        bare.prepare ({ 2, 512, 44100.0 });

        auto x = noise (512);
        n.render (x, 512);
        float* channels[] = { x[0].data(), x[1].data() };
        ProcessBlockData d;
        d.data = channels;
        d.numChannels = 2;
        // Blocks of 441 samples last 10 ms at 44.1 kHz. The node renders 4410 samples in such
        // blocks after the change and the bare filter ten of them, so both are compared 100 ms
        // into the ramp.
        d.numSamples = 441;
        bare.process (d);

        n.set ("bp", "Frequency", 10010.0);
        n.render (noise (4410), 441);
        auto& lp = n.object<WidthBandpassNode> ("bp").getLowPass().getFilter (0);
        // The target comes from the compiled filter rather than from the formula, so a small
        // difference in the cutoff cannot pass for a difference in the smoothing.
        bare.setFrequency (lp.getFrequency());

        for (int i = 0; i < 10; ++i)
            bare.process (d);

        EXPECT_NEAR (lp.getAppliedFrequency(), bare.getFilter (0).getAppliedFrequency(), 1e-6);
        // Kept for the checks after the loop, which make sure that the two smoothing times really
        // gave different ramps.
        applied[smoothing == 0.0 ? 0 : 1] = lp.getAppliedFrequency();
    }

    EXPECT_NEAR (applied[0], 1000.0, 1.0);
    // Only a tenth of the one-second ramp has passed, so the cutoff must still be far above its
    // target of about 1000 Hz.
    EXPECT_GT (applied[1], 5000.0);
}

TEST (WidthBandpass, RendersAsTwoBareStateVariableFiltersInSeries)
{
    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        MetaNetwork n ({ nodeTree ("bp", "meta.width_bandpass") }, 0.0);
        // Without smoothing the cutoffs stay fixed during the render, so the comparison does not
        // depend on how a ramp is divided into blocks.
        n.set ("bp", "Smoothing", 0.0);
        n.set ("bp", "Width", 0.5);
        n.set ("bp", "Frequency", 6000.0);
        n.network->prepareToPlay (44100.0, 512);

        auto& compiled = n.object<WidthBandpassNode> ("bp");
        Bandpass::Filter hp, lp;
        ParameterDataArray unused;
        hp.addParameters (unused);
        lp.addParameters (unused);
        hp.setMode (1.0);
        lp.setMode (0.0);

        for (auto* f : { &hp, &lp })
        {
            f->setSmoothing (0.0);
            f->setGain (0.0);
        }

        // The cutoffs are copied from the compiled node, so this test covers the rendering alone.
        // Their placement is checked against the closed form above.
        hp.setFrequency (compiled.getHighPass().getFilter (0).getFrequency());
        lp.setFrequency (compiled.getLowPass().getFilter (0).getFrequency());
        // Width 0.5 gives Q = 1 + 3 * 0.5 = 2.5.
        hp.setQ (2.5);
        lp.setQ (2.5);
        hp.prepare ({ 2, 512, 44100.0 });
        lp.prepare ({ 2, 512, 44100.0 });

        const auto x = noise (4096);
        const auto y = n.render (x, blockSize);

        auto reference = x;

        // The reference runs in the same block sizes as the node, the high-pass first and the
        // low-pass on its output, both in place.
        for (int start = 0; start < 4096; start += blockSize)
        {
            float* channels[] = { reference[0].data() + start, reference[1].data() + start };
            ProcessBlockData d;
            d.data = channels;
            d.numChannels = 2;
            d.numSamples = juce::jmin (blockSize, 4096 - start);
            hp.process (d);
            lp.process (d);
        }

        EXPECT_LT (maxDifference (reference, y), 1e-6);
        // Guards against an empty pass: two paths that both let the input through would agree as
        // well.
        EXPECT_GT (maxDifference (x, y), 0.05);
    }
}

// ------------------------------------------------------------------------------- filter_delay

TEST (FilterDelay, ChannelSwitchesExactlyOneMatrixOn)
{
    // The whole part of the value chooses the matrix: 0.99 is still the left one, 1.99 the stereo
    // one and 2.999 the right one.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.99, 0 }, { 1.0, 1 }, { 1.46, 1 }, { 1.99, 1 }, { 2.0, 2 }, { 2.999, 2 } };

    for (const auto& [value, active] : cases)
    {
        Built<Delay> b;
        b.set ("Channel", value);
        // The order left, stereo, right has to match the "active" index of the table.
        const bool on[] = { ! b.object.getLeftOnly().isBypassed(), ! b.object.getStereo().isBypassed(), ! b.object.getRightOnly().isBypassed() };

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (on[i], i == active) << value << " matrix " << i;
    }
}

TEST (FilterDelay, InputTimeAndBandReachTheirInnerObjects)
{
    Built<Delay> b;
    const auto& gain = b.object.getGain();
    const auto& sync = b.object.getTempoSync().getObject();
    const auto& hp = b.object.getBandpass().getHighPass().getFilter (0);

    // The defaults: full input, a quarter note at 120 bpm.
    EXPECT_NEAR (gain.getGain(), 1.0, 1e-9);
    EXPECT_NEAR (sync.getTempoMilliseconds(), 500.0, 1e-9);

    // The lowest setting has to be true silence, a gain of exactly 0 and not merely a very small
    // one.
    b.set ("Input", 0.0);
    EXPECT_EQ (gain.getGain(), 0.0);
    b.set ("Input", 0.5);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gain.getGain()), -12.0, 0.05);

    // One unit of Time is 125 ms at 120 bpm, so 16 units are 2000 ms and the default of 500 ms
    // equals four.
    b.set ("Time", 1.0);
    EXPECT_NEAR (sync.getTempoMilliseconds(), 125.0, 1e-9);
    b.set ("Time", 16.0);
    EXPECT_NEAR (sync.getTempoMilliseconds(), 2000.0, 1e-9);

    // "Frequency" is linear from 20 to 20000 in the band-pass's own units.
    b.set ("Width", 1.0);
    // With Width 1 both cutoffs sit at the centre, so the high-pass shows directly where Frequency
    // has put it. At Width 0 it would stay at 20 Hz.
    b.set ("Frequency", 1.0);
    EXPECT_NEAR (hp.getFrequency(), 20000.0, 1.0);
    b.set ("Frequency", 0.0);
    EXPECT_NEAR (hp.getFrequency(), 20.0, 1e-6);
}

/** The energy of the left output in each window of one delay time. */
std::vector<double> windowEnergies (const Signal& y, int window, int count)
{
    // The left channel must hold at least window * count samples, because the loops do not check
    // its length.
    std::vector<double> e ((size_t) count, 0.0);

    for (int w = 0; w < count; ++w)
        for (int i = w * window; i < (w + 1) * window; ++i)
            e[(size_t) w] += (double) y[0][(size_t) i] * y[0][(size_t) i];

    return e;
}

TEST (FilterDelay, AnImpulseComesBackAtTheDelaySpacingShapedByFeedbackAndBand)
{
    // 500 ms at 120 bpm and 44.1 kHz; each window starts a little before its repeat.
    constexpr int delay = 22050;
    constexpr int lead = 256;

    // The second pass through the band-pass, the same whatever the feedback.
    std::vector<double> bandGain;

    for (const double feedback : { 0.0, 0.41, 0.9 })
    {
        SCOPED_TRACE (feedback);
        MetaNetwork n ({ nodeTree ("fd", "meta.filter_delay") });
        n.set ("fd", "Feedback", feedback);
        n.set ("fd", "Frequency", 0.1);

        // The impulse stands at 256, so its first repeat falls at 22306. After the shift by one
        // delay that is index 256 of the first window, and 66406 samples remain, enough for three
        // windows of 22050.
        Signal x (2, std::vector<float> ((size_t) (4 * delay + lead)));
        x[0][(size_t) lead] = 1.0f;
        x[1][(size_t) lead] = 1.0f;
        const auto y = n.render (x, 512);

        // No dry signal: nothing before the first repeat.
        double early = 0.0;

        // Covers samples 0 to 22049, which include the impulse itself, so a dry signal in the
        // output would fail here.
        for (int i = 0; i < delay; ++i)
            early = std::max (early, (double) std::abs (y[0][(size_t) i]));

        EXPECT_LT (early, 1e-6);

        Signal shifted (2);

        for (int c = 0; c < 2; ++c)
            shifted[(size_t) c].assign (y[(size_t) c].begin() + delay, y[(size_t) c].end());

        const auto e = windowEnergies (shifted, delay, 3);
        EXPECT_GT (e[0], 1e-4);

        if (feedback == 0.0)
        {
            // Without feedback only the tail of the first repeat could reach the second window,
            // and it has to have died away by then.
            EXPECT_LT (e[1], e[0] * 1e-9);
        }
        else
        {
            // Each round trip scales the repeat by the feedback and filters it once more.
            EXPECT_GT (e[1], e[0] * 1e-3);
            EXPECT_GT (e[2], e[1] * 1e-3);
            // Energy goes with the square of the gain, so dividing by the feedback squared (0.1681
            // for 0.41, 0.81 for 0.9) leaves only what the band-pass takes away in one pass.
            bandGain.push_back (e[1] / (e[0] * feedback * feedback));
        }
    }

    // Only the two runs with feedback add an entry. The size is asserted first because the next
    // line reads both.
    ASSERT_EQ (bandGain.size(), 2u);
    EXPECT_NEAR (bandGain[1] / bandGain[0], 1.0, 0.01);
}

TEST (FilterDelay, AfterResetTheFirstFrameGetsNoFeedback)
{
    MetaNetwork n ({ nodeTree ("fd", "meta.filter_delay") });
    // Full feedback and 30000 samples, more than one delay of 22050, so that a signal has already
    // come round when the reset happens.
    n.set ("fd", "Feedback", 1.0);
    n.render (noise (30000), 512);

    auto& receive = n.object<FilterDelayNode> ("fd").getReceive();
    // Makes sure there is something to clear; otherwise the zeros after the reset would prove
    // nothing.
    EXPECT_NE (receive.getFrameSlot()[0], 0.0f);

    n.node ("fd")->reset();

    for (const auto s : receive.getFrameSlot())
        EXPECT_EQ (s, 0.0f);

    // The delay is empty too: silence in gives silence out.
    Signal silence (2, std::vector<float> (4096, 0.0f));
    // The limit is exactly 0, so old samples left in the delay line or in the filter states would
    // show.
    EXPECT_EQ (maxDifference (silence, n.render (silence, 64)), 0.0);
}

TEST (FilterDelay, ChannelChoosesWhichInputFeedsTheDelay)
{
    constexpr int delay = 22050;

    struct Case
    {
        double channel;
        bool left, right;
    };

    // Each value lies in the middle of its step, so this test does not depend on the exact
    // switching points checked above.
    for (const auto& c : { Case { 0.5, true, false }, Case { 1.5, true, true }, Case { 2.5, false, true } })
    {
        SCOPED_TRACE (c.channel);
        MetaNetwork n ({ nodeTree ("fd", "meta.filter_delay") });
        n.set ("fd", "Channel", c.channel);
        // Without feedback each side holds a single repeat, so its energy shows only whether that
        // input was let through.
        n.set ("fd", "Feedback", 0.0);

        // Both impulses stand at sample 10 and return at 22060, within the 2048 samples that
        // follow the delay. The sums below start at the delay and leave out the input's own
        // position.
        Signal x (2, std::vector<float> ((size_t) delay + 2048, 0.0f));
        x[0][10] = 1.0f;
        x[1][10] = 1.0f;
        const auto y = n.render (x, 512);

        double left = 0.0, right = 0.0;

        for (int i = delay; i < (int) y[0].size(); ++i)
        {
            left += (double) y[0][(size_t) i] * y[0][(size_t) i];
            right += (double) y[1][(size_t) i] * y[1][(size_t) i];
        }

        // Compares two truth values: a side must be heard exactly when its input is chosen, so a
        // leak into the other side fails too.
        EXPECT_EQ (left > 1e-6, c.left);
        EXPECT_EQ (right > 1e-6, c.right);
    }
}

// ----------------------------------------------------------------------------------- snippets

TEST (CompiledNetworkSnippets, EachDecodesToTheTreeOfItsXml)
{
    struct Case
    {
        meta::NetworkSnippet which;
        juce::String text;
        const char* id;
    };

    Bandpass bandpass;
    Delay delay;

    for (const auto& c : { Case { meta::NetworkSnippet::widthBandpass, bandpass.getSnippetText(), "width_bandpass" },
                           Case { meta::NetworkSnippet::filterDelay, delay.getSnippetText(), "filter_delay" } })
    {
        SCOPED_TRACE (c.id);
        // The text must begin with a positive number followed by a dot.
        ASSERT_TRUE (c.text.containsChar ('.'));
        EXPECT_EQ (c.text.upToFirstOccurrenceOf (".", false, false).getIntValue() > 0, true);

        auto result = juce::Result::ok();
        const auto tree = ovra::BoundedTreeReader::readCompressedText (c.text, result);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto xml = meta::getNetworkSnippetSourceTree (c.which);
        ASSERT_TRUE (xml.isValid());
        // Compares the whole content, children included. The plain == of a ValueTree would only
        // ask whether both handles refer to the same data.
        EXPECT_TRUE (tree.isEquivalentTo (xml));
        EXPECT_EQ (tree[PropertyIds::ID].toString(), c.id);
        EXPECT_EQ (tree[PropertyIds::FactoryPath].toString(), "container.chain");
        EXPECT_EQ ((int) tree[PropertyIds::NumChannels], 2);
    }

    // The band-pass inside the delay names the factory that makes it again.
    auto result = juce::Result::ok();
    const auto tree = ovra::BoundedTreeReader::readCompressedText (delay.getSnippetText(), result);
    int bandpasses = 0;

    // A std::function rather than a plain lambda, because the visitor has to call itself for the
    // children.
    std::function<void (const juce::ValueTree&)> visit = [&] (const juce::ValueTree& t)
    {
        // Only a tree directly inside a "Nodes" list counts, so the same ID somewhere else in the
        // snippet does not raise the number.
        if (t[PropertyIds::ID].toString() == "width_bandpass" && t.getParent().hasType (PropertyIds::Nodes))
        {
            ++bandpasses;
            EXPECT_EQ (t[PropertyIds::FactoryPath].toString(), "meta.width_bandpass");
        }

        for (const auto& child : t)
            visit (child);
    };

    visit (tree);
    EXPECT_EQ (bandpasses, 1);

    // The matrices carry the routing texts the compiled network writes.
    const std::tuple<const char*, int, int> matrices[] = { { "left_only", 0, -1 }, { "stereo", 0, 1 }, { "right_only", -1, 1 } };
    const auto nodes = tree.getChildWithName (PropertyIds::Nodes);

    for (const auto& [id, left, right] : matrices)
    {
        const auto m = nodes.getChildWithProperty (PropertyIds::ID, id);
        // The routing is stored as text in the node's "EmbeddedData" property. A missing child
        // gives an invalid tree and so an empty text, which then fails the comparison instead of
        // crashing.
        const auto text = m.getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "EmbeddedData")[PropertyIds::Value].toString();
        EXPECT_EQ (text, Delay::createRoutingText (left, right)) << id;
        // Only "stereo" starts active, so exactly one of the three matrices is on, as in the
        // compiled network.
        EXPECT_EQ ((bool) m[PropertyIds::Bypassed], std::string (id) != "stereo") << id;
    }
    // The root names the compiled node that the editable network stands for.
    EXPECT_EQ (tree[PropertyIds::FreezedPath].toString(), "meta.filter_delay");
}

/** The editable network of a snippet, its root's parameters driven like the compiled node's. */
/** A two-channel frame container holding the tree. */
juce::ValueTree inFrames (const juce::ValueTree& child)
{
    // Takes a single tree, while the function of the same name in the rig takes a braced list. A
    // call with a plain tree picks this one.
    auto frame = nodeTree ("frames", "container.frame2_block");
    frame.setProperty (PropertyIds::NumChannels, 2, nullptr);
    frame.getOrCreateChildWithName (PropertyIds::Nodes, nullptr).appendChild (child, nullptr);
    return frame;
}

// Unlike the rig's EditableNetwork, it takes no trees to run before the snippet and leaves the
// decoded properties as they are.
struct Unfrozen
{
    /** The snippet's network as the root, or inside a frame container under a root chain. */
    Unfrozen (const juce::String& snippet, bool frames)
    {
        auto result = juce::Result::ok();
        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "unfrozen", nullptr);
        auto decoded = ovra::BoundedTreeReader::readCompressedText (snippet, result);
        // The id is kept because with frames the snippet's network is no longer the root and has
        // to be looked up by name.
        id = decoded[PropertyIds::ID].toString();

        if (frames)
        {
            auto root = nodeTree ("root", "container.chain");
            root.setProperty (PropertyIds::NumChannels, 2, nullptr);
            root.getOrCreateChildWithName (PropertyIds::Nodes, nullptr).appendChild (inFrames (decoded), nullptr);
            tree.appendChild (root, nullptr);
        }
        else
        {
            tree.appendChild (decoded, nullptr);
        }

        network = new DspNetwork (&holder, tree, false);
        network->prepareToPlay (44100.0, 512);
    }

    NodeBase* getNetworkNode() const { return network->findNode (id); }

    juce::String id;

    // The network is created with a pointer to the holder. Members are destroyed in reverse order,
    // so the holder has to stand before the network to outlive it.
    Holder holder;
    DspNetwork::Ptr network;
};

TEST (CompiledNetworkSnippets, TheEditableNetworkRendersLikeTheCompiledNode)
{
    struct Case
    {
        const char* path;
        juce::String snippet;
        std::vector<std::pair<const char*, std::vector<double>>> sweeps;
    };

    // "Channel" stays: the editable matrices crossfade their bypass where the compiled ones switch
    // at once, so a channel change differs for the length of a ramp by design.
    const Case cases[] = {
        { "meta.width_bandpass", Bandpass().getSnippetText(), { { "Frequency", { 20000.0, 3000.0, 500.0, 12000.0 } }, { "Width", { 0.0, 0.7, 0.3, 1.0 } }, { "Smoothing", { 0.24, 0.0, 0.5, 0.1 } } } },
        { "meta.filter_delay", Delay().getSnippetText(), { { "Feedback", { 0.41, 0.8, 0.0, 0.5 } }, { "Frequency", { 0.44, 0.1, 0.9, 0.3 } }, { "Input", { 1.0, 0.5, 0.8, 0.2 } }, { "Time", { 1.0, 2.0, 1.0, 3.0 } } } },
    };

    // Blocks of each size, and two sizes with both inside a frame container (the frame paths).
    const std::pair<int, bool> runs[] = { { 1, false }, { 7, false }, { 64, false }, { 512, false }, { 7, true }, { 512, true } };

    for (const auto& c : cases)
    {
        for (const auto& [blockSize, frames] : runs)
        {
            SCOPED_TRACE (juce::String (c.path) + ", blocks of " + juce::String (blockSize) + (frames ? " in frames" : ""));
            // A fresh pair of networks for each run, so neither side carries filter or delay
            // contents over from another block size.
            MetaNetwork compiled ({ frames ? inFrames (nodeTree ("x", c.path)) : nodeTree ("x", c.path) });
            Unfrozen editable (c.snippet, frames);
            auto* root = editable.getNetworkNode();
            ASSERT_NE (root, nullptr);

            const int length = 16384;
            const auto x = noise (length);
            auto y = x;
            auto reference = x;
            // Step 0 is the state both networks start in. The first values sent are those at index
            // 1, so index 0 of each sweep is not sent.
            int step = 0;

            for (int start = 0; start < length; start += blockSize)
            {
                // Every 4096 samples the parameters move to their next values.
                if (start / 4096 != step && start / 4096 < 4)
                {
                    // Changes fall on block starts. With blocks of 7 the first start past 4096 is
                    // 586 * 7 = 4102, and both networks get the new values there.
                    step = start / 4096;

                    for (const auto& [id, values] : c.sweeps)
                    {
                        compiled.set ("x", id, values[(size_t) step]);

                        // The editable side is driven through the parameters of the snippet's own
                        // top container, which must have the same names as those of the compiled
                        // node.
                        if (auto* p = root->findParameter (id))
                            p->setValueAndStoreAsync (values[(size_t) step]);
                        else
                            ADD_FAILURE() << "the editable network has no " << id;
                    }
                }

                // The last block may be shorter: 16384 samples in blocks of 7 leave 4 at the end.
                const int n = juce::jmin (blockSize, length - start);
                float* a[] = { y[0].data() + start, y[1].data() + start };
                float* b[] = { reference[0].data() + start, reference[1].data() + start };
                juce::AudioSampleBuffer va (a, 2, n), vb (b, 2, n);
                // The buffers only refer to the two signals, so each network renders in place and
                // the outputs collect in "y" and "reference".
                compiled.network->process (va, nullptr);
                editable.network->process (vb, nullptr);
            }

            EXPECT_LT (maxDifference (y, reference), 1e-5);

            // Both render something: the delay's repeats arrive within the signal.
            Signal silence (2, std::vector<float> ((size_t) length, 0.0f));
            // Only the second half is looked at. From sample 8192 on Time is 1, which is 125 ms or
            // about 5512 samples, so repeats have had time to come back.
            EXPECT_GT (maxDifference (y, silence, length / 2), 0.01);
        }
    }
}

// ------------------------------------------------------------------------------- allocations

TEST (CompiledNetworks, RenderingAndParameterChangesAllocateNothing)
{
    MetaNetwork n ({ nodeTree ("bp", "meta.width_bandpass"), nodeTree ("fd", "meta.filter_delay") });
    auto x = noise (2048);
    // A first render before the counting starts, so that work done only once does not count.
    n.render (x, 64);

    // The parameters are looked up here because building the juce::String for the name may
    // allocate, which must not happen while the counter runs.
    auto* width = n.node ("bp")->findParameter ("Width");
    auto* channel = n.node ("fd")->findParameter ("Channel");
    // Counting begins with this object, so everything after it in the test has to do without the
    // heap.
    ovra::test::ScopedAllocationCount count;

    for (int i = 0; i < 8; ++i)
    {
        float* channels[] = { x[0].data(), x[1].data() };
        // A buffer over existing memory: JUCE keeps the pointers of a few channels inside the
        // object, so making one in the loop allocates nothing.
        juce::AudioSampleBuffer view (channels, 2, 256);
        n.network->process (view, nullptr);
        // Sends the current value through the setter again, which runs the whole path to the inner
        // objects: both cutoffs and Q for Width, the matrix switches for Channel.
        width->callSetterWithCurrentValue();
        channel->callSetterWithCurrentValue();
    }

    EXPECT_EQ (ovra::test::allocationCount.load(), 0);
}
} // namespace CompiledNetworksTest
