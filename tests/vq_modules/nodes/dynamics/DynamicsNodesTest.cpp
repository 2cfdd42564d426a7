// The gate, compressor and limiter nodes in real networks against their kit driven by hand one
// pair at a time (blocks of several sizes, frame chains, values changed between blocks and per
// frame), against closed forms (unity at 1:1, the 4:1 slope, an open and a closed gate, the
// limiter's delay and ceiling), their channel handling, lifecycle, hostile values and allocations.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/dynamics/DynamicsNodes.h"

#include <cmath>
#include <limits>

namespace DynamicsNodesTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using ovra::dynamics::Compressor;
using ovra::dynamics::Gate;
using ovra::dynamics::Limiter;

constexpr double sampleRate = 44100.0;

/** Keeps every value that reaches its "Value", in order (room made beforehand). Outside voice
    rendering a sent value is written to every voice record of the target, and the setter is called
    per record and only when the value changes: what a sender sends shows as its changes. */
struct Trace : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "trace"; }

    Trace() { values.reserve (1 << 16); }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Value", { 0.0, 1.0 });
        p.setCallback ([this] (double v)
                       {
                           if (recording)
                               values.push_back (v);
                       });
        data.add (p);
    }

    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    bool recording = false;
    std::vector<double> values;
};

using TraceNode = OvraDspNodeBase<Trace>;

/** The values that differ from the one before them, starting from the target's default 0. */
std::vector<double> changes (const std::vector<double>& values)
{
    std::vector<double> result;
    double last = 0.0;

    for (double v : values)
        if (v != last)
            result.push_back (last = v);

    return result;
}

/** The settings of one run: threshold, attack, release, ratio. */
struct Settings
{
    double threshold, attack, release, ratio;
};

template <class K>
const char* pathOf()
{
    if constexpr (std::is_same_v<K, Gate>)
        return "dynamics.gate";
    else if constexpr (std::is_same_v<K, Compressor>)
        return "dynamics.comp";
    else
        return "dynamics.limiter";
}

juce::ValueTree dynamicsTree (const char* path, const Settings& s)
{
    return withParameters (nodeTree ("d", path), { { "Threshhold", s.threshold, -100.0, 0.0 },
                                                   { "Attack", s.attack, 0.0, 250.0 },
                                                   { "Release", s.release, 0.0, 250.0 },
                                                   { "Ratio", s.ratio, 1.0, 32.0 } });
}

/** The kit as the node should drive it: the rate, then the four values as the node's callbacks
    pass them on. */
template <class K>
struct Reference
{
    Reference (const Settings& s, double rate = sampleRate)
    {
        if constexpr (std::is_same_v<K, Limiter>)
            kit.setSampleRate (rate);
        else
            kit.getTimes().setSampleRate (rate);

        apply (0, s.threshold);
        apply (1, s.attack);
        apply (2, s.release);
        apply (3, s.ratio);
        kit.reset();
    }

    void apply (int parameter, double v)
    {
        switch (parameter)
        {
            case 0: kit.setThreshold (v); break;
            case 1:
                if constexpr (std::is_same_v<K, Limiter>)
                    kit.setAttack (v);
                else
                    kit.getTimes().setAttack (v);
                break;
            case 2:
                if constexpr (std::is_same_v<K, Limiter>)
                    kit.setRelease (v);
                else
                    kit.getTimes().setRelease (v);
                break;
            default:
                if constexpr (std::is_same_v<K, Compressor>)
                    kit.setRatio (1.0 / v);
                break;
        }
    }

    /** Pair i of x in place (the second channel is the first for a mono signal). */
    void pair (Signal& x, size_t i)
    {
        double l = x[0][i], r = x.size() > 1 ? x[1][i] : x[0][i];
        kit.processPair (l, r);
        x[0][i] = (float) l;

        if (x.size() > 1)
            x[1][i] = (float) r;
    }

    double modulation() const { return juce::jlimit (0.0, 1.0, 1.0 - kit.getLastGain()); }

    K kit;
};

/** Loud, quiet and silent stretches with a different second channel, so that every section
    opens, closes, reduces and recovers. */
Signal bursts (int numChannels, int length)
{
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) length));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const int stretch = (i / 700) % 4;
            const double level = stretch == 0 ? 0.9 : stretch == 1 ? 0.08 : stretch == 2 ? 0.0 : 0.4;
            x[(size_t) c][(size_t) i] = (float) (level * std::sin (0.031 * i + 1.3 * c));
        }

    return x;
}

/** A node of path K in a network (inside a frame chain when asked) with a trace on its
    modulation output. */
template <class K>
struct DynamicsRig
{
    DynamicsRig (const Settings& s, bool frames, int blockSize, double rate = sampleRate)
    {
        NodeContainer* container = nullptr;

        if (frames)
            container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("f", "container.framex_block")));

        node = dynamic_cast<OvraDspNodeBase<dynamics_wrapper_of>*> (rig.add (dynamicsTree (pathOf<K>(), s), container));
        trace = addNode<TraceNode> (rig.network, nodeTree ("t", "test.trace"));
        dynamic_cast<ModulationSourceNode*> (node)->addModulationTarget (trace->getParameter (0));
        rig.network.prepareToPlay (rate, blockSize);
        trace->getObject().recording = true;
    }

    using dynamics_wrapper_of = vennet::dynamics::dynamics_wrapper<K>;

    std::vector<double>& sent() { return trace->getObject().values; }

    /** The target's value now: the last change, or its default 0. */
    double lastSent() { return sent().empty() ? 0.0 : sent().back(); }

    Rig rig;
    OvraDspNodeBase<dynamics_wrapper_of>* node = nullptr;
    TraceNode* trace = nullptr;
};

template <class K>
void expectNodeEqualsKit (const Settings& s)
{
    constexpr int length = 4000;
    const auto x = bursts (2, length);

    for (const bool frames : { false, true })
        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (juce::String (pathOf<K>()) + (frames ? " frames" : " blocks") + ", block size " + juce::String (blockSize));
            DynamicsRig<K> r (s, frames, blockSize);
            ASSERT_NE (r.node, nullptr);
            const auto y = r.rig.render (x, blockSize);

            Reference<K> ref (s);
            auto expected = x;
            std::vector<double> modulation;

            for (int start = 0; start < length; start += blockSize)
            {
                const int n = juce::jmin (blockSize, length - start);

                for (int i = start; i < start + n; ++i)
                {
                    ref.pair (expected, (size_t) i);

                    if (frames)
                        modulation.push_back (ref.modulation());
                }

                if (! frames)
                    modulation.push_back (ref.modulation());
            }

            EXPECT_EQ (y, expected);
            EXPECT_EQ (changes (r.sent()), changes (modulation));
        }
}

TEST (DynamicsNodes, EveryNodeEqualsItsKitPairByPairInBlocksOfAnySizeAndInFrames)
{
    expectNodeEqualsKit<Gate> ({ -20.0, 2.0, 30.0, 4.0 });
    expectNodeEqualsKit<Compressor> ({ -24.0, 5.0, 40.0, 4.0 });
    expectNodeEqualsKit<Limiter> ({ -6.0, 3.0, 20.0, 4.0 });

    // A stereo frame is a two-channel block of one sample.
    expectNodeEqualsKit<Compressor> ({ -30.0, 0.0, 0.0, 32.0 });
}

/** Peak of x[c] from sample `from` on, in dB. */
double peakDb (const std::vector<float>& x, size_t from)
{
    float peak = 0.0f;

    for (size_t i = from; i < x.size(); ++i)
        peak = juce::jmax (peak, std::abs (x[i]));

    return 20.0 * std::log10 ((double) peak);
}

TEST (DynamicsNodes, ClosedFormsOfTheCompressorGateAndLimiter)
{
    constexpr int length = 44100;
    const Settings defaults { 0.0, 50.0, 50.0, 1.0 };

    // The defaults: a -6 dBFS sine through the compressor comes out as it went in, sending 0.
    {
        Signal x = zeros (2, length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                x[(size_t) c][(size_t) i] = (float) (0.5011872336 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));

        DynamicsRig<Compressor> r (defaults, false, 512);
        EXPECT_EQ (r.rig.render (x, 512), x);
        EXPECT_TRUE (changes (r.sent()).empty()); // 0 throughout
        double v = -1.0;
        EXPECT_TRUE (r.node->getObject().pollModulationValue (v));
        EXPECT_EQ (v, 0.0);
    }

    // 4:1 with a steady level 12 dB over the threshold: 3 dB over it, 9 dB off.
    {
        Signal x = zeros (2, length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                x[(size_t) c][(size_t) i] = (float) ((i % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, -12.0 / 20.0));

        DynamicsRig<Compressor> r ({ -24.0, 50.0, 50.0, 4.0 }, false, 512);
        const auto y = r.rig.render (x, 512);
        EXPECT_NEAR (peakDb (y[0], length - 4410), -21.0, 0.1);
        EXPECT_NEAR (peakDb (y[1], length - 4410), -21.0, 0.1);
        EXPECT_NEAR (r.lastSent(), 1.0 - std::pow (10.0, -9.0 / 20.0), 2e-3);
    }

    // A gate: closed below its threshold (silence, sends 1), open above it (sends 0).
    for (const double level : { 0.01, 0.5 })
    {
        const bool open = level > 0.1;
        Signal x = zeros (2, length);

        for (int c = 0; c < 2; ++c)
            std::fill (x[(size_t) c].begin(), x[(size_t) c].end(), (float) level);

        DynamicsRig<Gate> r ({ -20.0, 1.0, 1.0, 1.0 }, false, 512);
        const auto y = r.rig.render (x, 512);
        SCOPED_TRACE (open ? "open" : "closed");
        EXPECT_NEAR (y[0].back(), open ? (float) level : 0.0f, 1e-6f);
        EXPECT_NEAR (r.lastSent(), open ? 0.0 : 1.0, 1e-6);
    }

    // The limiter: delayed by its attack time (2205 samples at 50 ms, at most 4095), its steady
    // output never more than 0.01 dB over the threshold.
    for (const auto& [attack, delay] : { std::pair { 50.0, 2205 }, std::pair { 250.0, 4095 }, std::pair { 1.0, 44 } })
    {
        SCOPED_TRACE (attack);
        Signal click = zeros (2, 8192);
        click[0][100] = 0.25f; // below the threshold: passes at gain 1
        DynamicsRig<Limiter> r ({ -6.0, attack, 50.0, 1.0 }, false, 512);
        const auto y = r.rig.render (click, 512);
        EXPECT_EQ (r.node->getObject().getKit().getLookAhead(), delay);
        EXPECT_FLOAT_EQ (y[0][(size_t) (100 + delay)], 0.25f);
        EXPECT_EQ (std::count_if (y[0].begin(), y[0].end(), [] (float v) { return v != 0.0f; }), 1);

        // The ceiling where the look-ahead spans the signal's period (125 samples here).
        if (delay < 125)
            continue;

        Signal loud = zeros (2, length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                loud[(size_t) c][(size_t) i] = (float) (0.95 * std::sin (0.05 * i + c));

        r.rig.network.resetVoice();
        const auto z = r.rig.render (loud, 512);
        EXPECT_LT (peakDb (z[0], length / 2), -6.0 + 0.01);
        EXPECT_LT (peakDb (z[1], length / 2), -6.0 + 0.01);
        EXPECT_GT (peakDb (z[0], length / 2), -7.0);
    }
}

TEST (DynamicsNodes, ChannelsRatioLifecycleAndBypass)
{
    constexpr int length = 3000;
    const Settings s { -20.0, 2.0, 30.0, 4.0 };

    // "Ratio" is the compressor's alone.
    {
        const auto x = bursts (2, length);
        DynamicsRig<Gate> a (s, false, 64), b ({ s.threshold, s.attack, s.release, 20.0 }, false, 64);
        EXPECT_EQ (a.rig.render (x, 64), b.rig.render (x, 64));
        DynamicsRig<Limiter> c (s, false, 64), d ({ s.threshold, s.attack, s.release, 20.0 }, false, 64);
        EXPECT_EQ (c.rig.render (x, 64), d.rig.render (x, 64));
        DynamicsRig<Compressor> e (s, false, 64), f ({ s.threshold, s.attack, s.release, 20.0 }, false, 64);
        EXPECT_NE (e.rig.render (x, 64), f.rig.render (x, 64));
    }

    // Mono is the first channel of two equal channels; a third channel passes unchanged.
    {
        auto mono = bursts (1, length);
        Signal stereo { mono[0], mono[0] };
        auto three = bursts (3, length);
        DynamicsRig<Compressor> a (s, false, 64), b (s, false, 64), c (s, false, 64);
        EXPECT_EQ (a.rig.render (mono, 64)[0], b.rig.render (stereo, 64)[0]);
        EXPECT_EQ (a.sent(), b.sent());

        // The rig renders two channels; a third goes through the object directly.
        auto& object = c.node->getObject();
        auto copy = three;
        float* channels[3] = { copy[0].data(), copy[1].data(), copy[2].data() };
        ProcessBlockData d;
        d.data = channels;
        d.numChannels = 3;
        d.numSamples = length;
        object.process (d);
        EXPECT_EQ (copy[2], three[2]);
        EXPECT_NE (copy[0], three[0]);

        // A frame of three values: the first two a pair, the third unchanged.
        float frame[3] = { 0.9f, 0.9f, 0.9f };
        object.processFrame (frame, 3);
        EXPECT_EQ (frame[2], 0.9f);
        EXPECT_LT (frame[0], 0.9f);
    }

    // prepare keeps a running envelope, reset clears it.
    {
        Signal loud = zeros (2, 512);

        for (auto& ch : loud)
            std::fill (ch.begin(), ch.end(), 0.9f);

        DynamicsRig<Compressor> r (s, false, 512);
        r.rig.render (loud, 512);
        const double reduced = r.lastSent();
        ASSERT_GT (reduced, 0.5);

        r.node->prepare ({ 2, 512, 48000.0, nullptr });
        auto one = zeros (2, 1);
        one[0][0] = one[1][0] = 0.9f;
        r.rig.render (one, 1);
        EXPECT_NEAR (r.lastSent(), reduced, 0.01);

        r.node->reset();
        EXPECT_EQ (r.node->getObject().getKit().getLastGain(), 1.0);
        one = zeros (2, 1);
        r.rig.render (one, 1);
        EXPECT_EQ (r.lastSent(), 0.0);
    }

    // Bypassed: nothing sent.
    {
        DynamicsRig<Gate> r (s, false, 64);
        r.node->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
        r.rig.render (bursts (2, 640), 64);
        EXPECT_TRUE (r.sent().empty());
    }
}

/** Values changed between sub-blocks and, in a frame chain, per frame from inside the rendering:
    they take effect at the sample the kit-driven reference says. */
template <class K>
void expectChangesLandWhereTheKitSays()
{
    constexpr int length = 4096;
    const Settings s { -20.0, 5.0, 30.0, 4.0 };
    const auto x = bursts (2, length);

    // Parameter, first sample it counts for, value.
    struct Change
    {
        int parameter, at;
        double value;
    };

    const std::vector<Change> changes { { 0, 640, -35.0 }, { 1, 1280, 0.5 }, { 2, 1920, 120.0 }, { 0, 2560, -8.0 }, { 2, 3200, 2.0 } };

    auto reference = [&]
    {
        Reference<K> ref (s);
        auto y = x;
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            while (next < changes.size() && changes[next].at == i)
            {
                ref.apply (changes[next].parameter, changes[next].value);
                ++next;
            }

            ref.pair (y, (size_t) i);
        }

        return y;
    }();

    // Between sub-blocks of 64 from the message thread.
    {
        DynamicsRig<K> r (s, false, 64);
        Signal y;
        size_t next = 0;

        for (int start = 0; start < length; start += 64)
        {
            while (next < changes.size() && changes[next].at == start)
            {
                r.node->getParameter (changes[next].parameter)->setValueAndStoreAsync (changes[next].value);
                ++next;
            }

            Signal part ((size_t) 2);

            for (int c = 0; c < 2; ++c)
                part[(size_t) c].assign (x[(size_t) c].begin() + start, x[(size_t) c].begin() + start + 64);

            auto out = r.rig.render (part, 64);

            if (y.empty())
                y = out;
            else
                for (int c = 0; c < 2; ++c)
                    y[(size_t) c].insert (y[(size_t) c].end(), out[(size_t) c].begin(), out[(size_t) c].end());
        }

        EXPECT_EQ (y, reference) << pathOf<K>() << " blocks";
    }

    // Per frame, by a node before it in the frame chain (as a modulation source would).
    for (int parameter = 0; parameter < 3; ++parameter)
    {
        SCOPED_TRACE (parameter);
        std::vector<Change> one;

        for (const auto& c : changes)
            if (c.parameter == parameter)
                one.push_back (c);

        Reference<K> ref (s);
        auto expected = x;
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            while (next < one.size() && one[next].at == i)
                ref.apply (parameter, one[next++].value);

            ref.pair (expected, (size_t) i);
        }

        Rig rig;
        auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("f", "container.framex_block")));
        auto* changer = rig.addChanger (*container);
        auto* node = rig.add (dynamicsTree (pathOf<K>(), s), container);
        ASSERT_NE (node, nullptr);
        changer->getObject().target = node->getParameter (parameter);

        for (const auto& c : one)
            changer->getObject().schedule.push_back ({ c.at, c.value });

        rig.network.prepareToPlay (sampleRate, 64);
        EXPECT_EQ (rig.render (x, 64), expected) << pathOf<K>() << " frames";
    }
}

TEST (DynamicsNodes, ChangesBetweenSubBlocksAndPerFrameLandAtTheKitsSample)
{
    expectChangesLandWhereTheKitSays<Gate>();
    expectChangesLandWhereTheKitSays<Compressor>();
    expectChangesLandWhereTheKitSays<Limiter>();
}

TEST (DynamicsNodes, HostileValuesLeaveOutputAndModulationFinite)
{
    const double hostile[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e30, -1e30, 0.0, -5.0 };

    auto run = [&] (auto tag)
    {
        using K = decltype (tag);
        DynamicsRig<K> r ({ -20.0, 5.0, 30.0, 4.0 }, false, 64);
        const auto x = bursts (2, 640);

        for (const double v : hostile)
            for (int p = 0; p < 4; ++p)
            {
                for (int q = 0; q < 4; ++q)
                    r.node->getParameter (q)->setValueAndStoreAsync (q == p ? v : -10.0 * q);

                const auto y = r.rig.render (x, 64);

                for (const auto& ch : y)
                    for (float s : ch)
                        ASSERT_TRUE (std::isfinite (s)) << pathOf<K>() << " parameter " << p << " value " << v;
            }

        // Every value at once.
        for (const double v : hostile)
        {
            for (int q = 0; q < 4; ++q)
                r.node->getParameter (q)->setValueAndStoreAsync (v);

            for (const auto& ch : r.rig.render (x, 64))
                for (float s : ch)
                    ASSERT_TRUE (std::isfinite (s)) << pathOf<K>() << " all " << v;
        }

        for (double m : r.sent())
            ASSERT_TRUE (m >= 0.0 && m <= 1.0) << pathOf<K>();

        // Samples that are no finite number: the blocks after them are finite again.
        for (const float bad : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        {
            auto spoiled = x;
            spoiled[0][3] = bad;
            spoiled[1][500] = -bad;
            r.rig.render (spoiled, 64);
            r.rig.render (zeros (2, 4096 + 64), 64);

            for (const auto& ch : r.rig.render (x, 64))
                for (float s : ch)
                    ASSERT_TRUE (std::isfinite (s)) << pathOf<K>() << " after " << bad;

            ASSERT_TRUE (std::isfinite (r.lastSent()));
        }

        // The object called directly, as a compiled network would.
        vennet::dynamics::dynamics_wrapper<K> object;

        for (const double v : hostile)
        {
            object.setThreshold (v);
            object.setAttack (v);
            object.setRelease (v);
            object.setRatio (v);
            auto y = x;
            float* channels[2] = { y[0].data(), y[1].data() };
            ProcessBlockData d;
            d.data = channels;
            d.numChannels = 2;
            d.numSamples = 640;
            object.process (d);
            double m = -1.0;
            EXPECT_TRUE (object.pollModulationValue (m));
            EXPECT_TRUE (m >= 0.0 && m <= 1.0) << v;

            for (const auto& ch : y)
                for (float s : ch)
                    ASSERT_TRUE (std::isfinite (s)) << pathOf<K>() << " direct " << v;
        }
    };

    run (Gate {});
    run (Compressor {});
    run (Limiter {});
}

TEST (DynamicsNodes, ARatioNotAboveZeroOrNotANumberIsOneToOneAndNegativeTimesAreZero)
{
    vennet::dynamics::comp c;

    for (const double r : { 0.0, -4.0, std::numeric_limits<double>::quiet_NaN() })
    {
        c.setRatio (8.0);
        c.setRatio (r);
        EXPECT_EQ (c.getKit().getRatio(), 1.0) << r;
    }

    c.setRatio (4.0);
    EXPECT_EQ (c.getKit().getRatio(), 0.25);

    vennet::dynamics::comp zero;
    zero.setAttack (0.0);
    zero.setRelease (0.0);
    c.setAttack (-30.0);
    c.setRelease (-1e9);
    EXPECT_EQ (c.getKit().getTimes().getAttackCoefficient(), zero.getKit().getTimes().getAttackCoefficient());
    EXPECT_EQ (c.getKit().getTimes().getReleaseCoefficient(), zero.getKit().getTimes().getReleaseCoefficient());

    vennet::dynamics::limiter l, lz;
    lz.setAttack (0.0);
    l.setAttack (-30.0);
    EXPECT_EQ (l.getKit().getLookAhead(), lz.getKit().getLookAhead());
    EXPECT_EQ (l.getKit().getAttack(), lz.getKit().getAttack());
}

TEST (DynamicsNodes, ParametersAndRegistration)
{
    // Ids, ranges with their centres in the middle, defaults; the same for all three.
    vennet::dynamics::limiter object;
    ParameterDataArray list;
    object.addParameters (list);
    ASSERT_EQ (list.size(), 4);

    struct Row
    {
        const char* id;
        double start, end, centre, defaultValue;
    };

    const Row rows[] = { { "Threshhold", -100.0, 0.0, -12.0, 0.0 }, { "Attack", 0.0, 250.0, 50.0, 50.0 },
                         { "Release", 0.0, 250.0, 50.0, 50.0 }, { "Ratio", 1.0, 32.0, 4.0, 1.0 } };

    for (int i = 0; i < 4; ++i)
    {
        const auto& p = list.getReference (i);
        EXPECT_EQ (p.id, rows[i].id);
        EXPECT_EQ (p.range.start, rows[i].start);
        EXPECT_EQ (p.range.end, rows[i].end);
        EXPECT_EQ (p.range.interval, 0.1);
        EXPECT_NEAR (p.range.convertTo0to1 (rows[i].centre), 0.5, 1e-9) << rows[i].id;
        EXPECT_EQ (p.defaultValue, rows[i].defaultValue);
    }

    EXPECT_NEAR (list.getReference (0).range.skew, 5.4223, 1e-4);
    EXPECT_NEAR (list.getReference (1).range.skew, 0.43068, 1e-5);
    EXPECT_NEAR (list.getReference (3).range.skew, 0.29680, 1e-5);

    // Created by their paths in a mono network, as modulation sources with a 30-pixel display.
    Rig rig;
    auto* gate = rig.add (nodeTree ("g", "dynamics.gate"));
    auto* comp = rig.add (nodeTree ("c", "dynamics.comp"));
    auto* lim = rig.add (nodeTree ("l", "dynamics.limiter"));
    EXPECT_NE (dynamic_cast<OvraDspNodeBase<vennet::dynamics::gate>*> (gate), nullptr);
    EXPECT_NE (dynamic_cast<OvraDspNodeBase<vennet::dynamics::comp>*> (comp), nullptr);
    EXPECT_NE (dynamic_cast<OvraDspNodeBase<vennet::dynamics::limiter>*> (lim), nullptr);

    for (auto* node : { gate, comp, lim })
    {
        auto* n = dynamic_cast<WrapperNode*> (node);
        ASSERT_NE (n, nullptr);
        EXPECT_TRUE (n->isModulationSource());
        EXPECT_EQ (n->getDisplayHeight(), 30);
        EXPECT_EQ (n->getDisplayWidth(), 0);
        EXPECT_EQ (n->getNumParameters(), 4);
    }

    // The stored defaults reach the kit.
    auto& kit = dynamic_cast<OvraDspNodeBase<vennet::dynamics::limiter>*> (lim)->getObject().getKit();
    EXPECT_EQ (kit.getThreshold(), 0.0);
    EXPECT_EQ (kit.getAttack(), 50.0);
    EXPECT_EQ (kit.getRelease(), 50.0);
    EXPECT_EQ (kit.getLookAhead(), 2205);
}

TEST (DynamicsNodes, BlocksFramesAndResetsAllocateNothing)
{
    Rig rig;
    auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("f", "container.framex_block")));
    NodeBase* nodes[] = { rig.add (nodeTree ("g", "dynamics.gate")), rig.add (nodeTree ("c", "dynamics.comp")),
                          rig.add (nodeTree ("l", "dynamics.limiter")), rig.add (nodeTree ("fg", "dynamics.gate"), container),
                          rig.add (nodeTree ("fc", "dynamics.comp"), container), rig.add (nodeTree ("fl", "dynamics.limiter"), container) };

    for (auto* n : nodes)
        ASSERT_NE (n, nullptr);

    rig.network.prepareToPlay (sampleRate, 512);
    juce::AudioSampleBuffer b (2, 512);

    for (int round = 0; round < 4; ++round)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                b.setSample (c, i, 0.8f * (float) std::sin (0.02 * i + c));

        const ovra::test::ScopedAllocationCount count;
        rig.network.process (b, nullptr);

        for (auto* n : nodes)
            n->reset();

        EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
    }
}
} // namespace DynamicsNodesTest
