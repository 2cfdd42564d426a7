// The compiled tremolo: its parameters against the closed form of their connections; the gains it
// reaches on a steady sine with the oscillator held at +1 or -1; the modulation period at both
// ends of "Frequency"; the block's largest control value against a double-precision sine; the
// frame path's update every eighth frame; blocks shorter than eight samples; one-channel frames;
// what reset clears.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/meta/CompiledNetworkRig.h"

#include <cstring>

namespace TremoloTest
{
using namespace vennet;
using namespace vennet::metatest;
using Tremolo = meta::tremolo_impl::instance;

constexpr double rate = 44100.0;
constexpr double controlRate = rate / 8.0;

/** The gain in dB a modulation value reaches through the -100 ... 0 dB range with skew 11. */
double modulatedDecibels (double x)
{
    return -100.0 + 100.0 * std::pow (juce::jlimit (0.0, 1.0, x), 1.0 / 11.0);
}

double oscillatorHz (double frequency)
{
    return 0.1 + 11.9 * std::pow (frequency, 1.0 / 0.229905);
}

Signal sine (int numSamples, double hz = 440.0, float amplitude = 0.25f)
{
    Signal x (2, std::vector<float> ((size_t) numSamples));

    for (int i = 0; i < numSamples; ++i)
        x[0][(size_t) i] = x[1][(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);

    return x;
}

double rmsDecibels (const std::vector<float>& s, int from)
{
    double sum = 0.0;

    for (size_t i = (size_t) from; i < s.size(); ++i)
        sum += (double) s[i] * s[i];

    return 10.0 * std::log10 (sum / (double) (s.size() - (size_t) from));
}

TEST (Tremolo, ParametersReachTheOscillatorAndBothDepths)
{
    struct Case
    {
        double frequency, stereo, mono;
    };

    const Case cases[] = { { 0.89, 0.0, 0.0 }, { 0.0, 0.0, 0.0 }, { 1.0, 0.0, 1.0 }, { 0.5, 1.0, 1.0 }, { 0.5, 0.25, 0.8 }, { 0.3, 0.6, 0.5 }, { 0.3, 5.0, -2.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " " + juce::String (c.stereo) + " " + juce::String (c.mono));
        Built<Tremolo> b;
        b.set ("Frequency", c.frequency);
        b.set ("Stereo Amount", c.stereo);
        b.set ("Mono Amount", c.mono);

        const double stereo = juce::jlimit (0.0, 1.0, c.stereo), mono = juce::jlimit (0.0, 1.0, c.mono);
        EXPECT_NEAR (b.object.getOscillator().getFrequency(), oscillatorHz (c.frequency), 1e-9);
        EXPECT_NEAR (b.object.getStereoDepth().getOperand (0), stereo, 1e-7);
        // The stereo amount fades the mono modulation out.
        EXPECT_NEAR (b.object.getMonoDepth().getOperand (0), mono * (1.0 - stereo), 1e-7);
    }

    Built<Tremolo> defaults;
    EXPECT_NEAR (defaults.object.getOscillator().getFrequency(), 7.26824, 1e-4);
    EXPECT_NEAR (defaults.object.getInput().getOperand (0), 4.04, 1e-6);
    EXPECT_NEAR (oscillatorHz (0.0), 0.1, 1e-12);
    EXPECT_NEAR (oscillatorHz (1.0), 12.0, 1e-12);
}

TEST (Tremolo, HeldOscillatorPutsTheGainsWhereTheAmountsSay)
{
    struct Case
    {
        const char* name;
        double stereo, mono, held; // held: the oscillator's value, 0 for the running default
        double left, right, monoGain; // expected dB, -100 for silence
    };

    const double half = modulatedDecibels (0.5);
    EXPECT_NEAR (half, -6.107, 1e-3);

    const Case cases[] = {
        { "defaults", 0.0, 0.0, 0.0, half, half, half },
        { "stereo at +1", 1.0, 0.0, 1.0, 0.0, -100.0, half },
        { "stereo at -1", 1.0, 0.0, -1.0, -100.0, 0.0, half },
        { "stereo 1 silences the mono amount", 1.0, 1.0, -1.0, -100.0, 0.0, half },
        { "mono at -1", 0.0, 1.0, -1.0, half, half, -100.0 },
        { "mono at +1", 0.0, 1.0, 1.0, half, half, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MetaNetwork n ({ nodeTree ("x", "meta.tremolo") }, 0.0);
        n.set ("x", "Stereo Amount", c.stereo);
        n.set ("x", "Mono Amount", c.mono);
        n.network->prepareToPlay (rate, 512);

        auto& t = n.object<TremoloNode> ("x");

        if (c.held != 0.0)
        {
            // A quarter or three quarters of the table, standing still.
            auto& state = t.getOscillator().getState (0);
            state.phase = c.held > 0.0 ? 512.0 : 1536.0;
            state.increment = 0.0;
        }

        const auto x = sine (44100);
        const auto y = n.render (x, 512);

        const auto factor = [] (double db) { return db <= -100.0 ? 0.0 : std::pow (10.0, db / 20.0); };
        EXPECT_NEAR (t.getLeftGain().getSmoother().getTargetValue(), factor (c.left), 1e-6);
        EXPECT_NEAR (t.getRightGain().getSmoother().getTargetValue(), factor (c.right), 1e-6);
        EXPECT_NEAR (t.getMonoGain().getSmoother().getTargetValue(), factor (c.monoGain), 1e-6);

        // The level after the ramps: the input factor and two gains on each channel.
        const int from = 22050;
        const double side[] = { c.left, c.right };

        for (int ch = 0; ch < 2; ++ch)
        {
            const double expected = 20.0 * std::log10 (4.04) + c.monoGain + side[ch];
            const double measured = rmsDecibels (y[(size_t) ch], from) - rmsDecibels (x[(size_t) ch], from);

            if (c.monoGain <= -100.0 || side[ch] <= -100.0)
                EXPECT_LT (measured, -200.0) << ch;
            else
                EXPECT_NEAR (measured, expected, 1e-3) << ch;

            // With no modulation the network is nearly transparent.
            if (std::string (c.name) == "defaults")
            {
                EXPECT_NEAR (measured, -0.08, 0.01);
            }
        }
    }
}

/** The stereo peak's value after each block of a network holding only the tremolo, with
    "Stereo Amount" 1. */
std::vector<double> stereoPeakPerBlock (double frequency, int blockSize, int numSamples)
{
    MetaNetwork n ({ nodeTree ("x", "meta.tremolo") }, 0.0);
    n.set ("x", "Frequency", frequency);
    n.set ("x", "Stereo Amount", 1.0);
    n.network->prepareToPlay (rate, blockSize);
    auto& t = n.object<TremoloNode> ("x");

    std::vector<double> values;
    juce::AudioSampleBuffer b (2, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        b.clear();
        n.network->process (b, nullptr);
        values.push_back (t.getStereoPeak().getModValue());
    }

    return values;
}

TEST (Tremolo, FrequencyEndsGiveTenSecondsAndATwelfthOfASecond)
{
    struct Case
    {
        double frequency, period;
        int blockSize;
        double seconds;
    };

    for (const auto& c : { Case { 0.0, 10.0, 512, 31.0 }, Case { 1.0, 1.0 / 12.0, 64, 2.0 } })
    {
        SCOPED_TRACE (c.frequency);
        const auto values = stereoPeakPerBlock (c.frequency, c.blockSize, (int) (c.seconds * rate));

        // Upward crossings of the middle, placed between blocks by linear interpolation.
        std::vector<double> crossings;

        for (size_t i = 1; i < values.size(); ++i)
            if (values[i - 1] < 0.5 && values[i] >= 0.5)
                crossings.push_back (((double) i - 1.0 + (0.5 - values[i - 1]) / (values[i] - values[i - 1])) * c.blockSize / rate);

        ASSERT_GE (crossings.size(), 2u);
        const double period = (crossings.back() - crossings.front()) / (double) (crossings.size() - 1);
        EXPECT_NEAR (period, c.period, c.period * 2e-3);
    }
}

TEST (Tremolo, ABlockSendsItsLargestControlValueNotItsLast)
{
    // 12 Hz: 64 control values a block against a double-precision sine from phase 0.
    const auto values = stereoPeakPerBlock (1.0, 512, 44100);
    int blocksPastTheTop = 0;

    for (size_t b = 0; b < values.size(); ++b)
    {
        double largest = 0.0, last = 0.0;

        for (int k = 0; k < 64; ++k)
        {
            const double s = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 12.0 * (double) (b * 64 + (size_t) k) / controlRate);
            largest = std::max (largest, s);
            last = s;
        }

        EXPECT_NEAR (values[b], largest, 1e-5) << b;

        if (largest > 0.9999 && last < largest - 0.01)
            ++blocksPastTheTop;
    }

    // The sine tops out inside some blocks, and those send 1.
    EXPECT_GT (blocksPastTheTop, 3);
}

/** A linear ramp as the gains run it, in double: a new target restarts the full ramp from where
    it is. */
struct RampModel
{
    void setTarget (double t)
    {
        if (t == target)
            return;

        target = t;
        left = steps;
        step = (target - current) / steps;
    }

    double next()
    {
        if (left <= 0)
            return target;

        current = --left > 0 ? current + step : target;
        return current;
    }

    int steps;
    double current, target;
    int left = 0;
    double step = 0.0;
};

TEST (Tremolo, BlocksRenderAsADoublePrecisionModelOfTheModulatedGains)
{
    // Stereo 0.6 and mono 0.5: depths 0.6 and 0.2 of a 12 Hz sine at the control rate.
    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        MetaNetwork n ({ nodeTree ("x", "meta.tremolo") }, 0.0);
        n.set ("x", "Frequency", 1.0);
        n.set ("x", "Stereo Amount", 0.6);
        n.set ("x", "Mono Amount", 0.5);
        n.network->prepareToPlay (rate, blockSize);

        const auto x = noise (44100);
        const auto y = n.render (x, blockSize);

        const auto factor = [] (double db) { return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0; };
        RampModel mono { 882, factor (-6.10691), factor (-6.10691) };
        RampModel left { 1764, factor (-0.0574055), factor (-0.0574055) };
        RampModel right { 1278, factor (-36.9161), factor (-36.9161) };
        double worst = 0.0;

        for (int start = 0; start < 44100; start += blockSize)
        {
            const int samples = juce::jmin (blockSize, 44100 - start);
            double p = 0.0, q = 0.0;

            for (int k = 0; k < samples / 8; ++k)
            {
                const double b = std::sin (juce::MathConstants<double>::twoPi * 12.0 * (start / 8 + k) / controlRate);
                p = std::max (p, 0.5 + 0.5 * 0.6 * b);
                q = std::max (q, 0.5 + 0.5 * 0.2 * b);
            }

            if (samples >= 8)
            {
                mono.setTarget (factor (modulatedDecibels (q)));
                left.setTarget (factor (modulatedDecibels (p)));
                right.setTarget (factor (modulatedDecibels (1.0 - p)));
            }

            for (int i = start; i < start + samples; ++i)
            {
                const double g = 4.04 * mono.next();
                worst = std::max (worst, std::abs (y[0][(size_t) i] - x[0][(size_t) i] * g * left.next()));
                worst = std::max (worst, std::abs (y[1][(size_t) i] - x[1][(size_t) i] * g * right.next()));
            }
        }

        // The gains add their ramp steps in single precision over up to 1764 samples.
        EXPECT_LT (worst, 1e-4);
    }
}

TEST (Tremolo, StereoBlocksGiveTheSameFloatsAsTheStagesOneAfterAnother)
{
    // Two channels run the input factor and the three gains in one pass; with a third channel the
    // stages run one after another. Both must leave the first two channels bit for bit alike,
    // while the ramps move (modulation) and after they settle (both amounts at 0 hold the gains).
    Built<Tremolo> stereo, wider;

    for (auto* b : { &stereo, &wider })
    {
        b->set ("Frequency", 1.0);
        b->set ("Stereo Amount", 0.6);
        b->set ("Mono Amount", 0.5);
    }

    stereo.object.prepare ({ 2, 512, rate, nullptr });
    wider.object.prepare ({ 3, 512, rate, nullptr });
    stereo.object.reset();
    wider.object.reset();

    const auto x = noise (44100 * 2);
    std::vector<float> a0 (x[0]), a1 (x[1]), b0 (x[0]), b1 (x[1]), b2 (x[0].size(), 0.25f);
    int start = 0;

    for (int block = 0; start < (int) a0.size(); ++block)
    {
        if (block == 60)
            for (auto* b : { &stereo, &wider })
                for (const char* id : { "Stereo Amount", "Mono Amount" })
                    b->set (id, 0.0);

        const int n = juce::jmin ((int) a0.size() - start, block % 3 == 0 ? 512 : (block % 3 == 1 ? 64 : 100));
        float* two[] = { a0.data() + start, a1.data() + start };
        float* three[] = { b0.data() + start, b1.data() + start, b2.data() + start };
        ProcessBlockData d2, d3;
        d2.data = two;
        d2.numChannels = 2;
        d2.numSamples = n;
        d3.data = three;
        d3.numChannels = 3;
        d3.numSamples = n;
        stereo.object.process (d2);
        wider.object.process (d3);
        start += n;
    }

    EXPECT_EQ (std::memcmp (a0.data(), b0.data(), a0.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (a1.data(), b1.data(), a1.size() * sizeof (float)), 0);
    EXPECT_FALSE (stereo.object.getLeftGain().getSmoother().isSmoothing());
    EXPECT_NE (a0, x[0]);
}

TEST (Tremolo, TheControlBlockSendsWhatTheInnerObjectsGiveOverABuffer)
{
    // Blocks run the control samples one by one through both branches and keep each branch's
    // largest magnitude. The inner objects run one after another over a control buffer (the
    // oscillator, each branch's depth and map on a copy, the peak of the block) must send the
    // same values: the three gains' targets agree bit for bit after every block, with the
    // amounts moving, over block sizes that leave a remainder below eight samples.
    Built<Tremolo> compiled, staged;

    for (auto* b : { &compiled, &staged })
    {
        b->set ("Frequency", 0.7);
        b->set ("Stereo Amount", 0.3);
        b->set ("Mono Amount", 0.9);
        b->object.prepare ({ 2, 512, rate, nullptr });
        b->object.reset();
    }

    auto& o = staged.object;
    std::vector<float> control (64), second (64), l (512), r (512);
    int block = 0;

    for (const int blockSize : { 512, 100, 64, 13, 512, 71 })
    {
        for (int repeat = 0; repeat < 20; ++repeat, ++block)
        {
            if (block == 40)
                for (auto* b : { &compiled, &staged })
                    b->set ("Stereo Amount", 0.8);

            float* channels[] = { l.data(), r.data() };
            ProcessBlockData d;
            d.data = channels;
            d.numChannels = 2;
            d.numSamples = blockSize;
            compiled.object.process (d);

            const int n = blockSize / 8;
            std::fill (control.begin(), control.end(), 0.0f);
            float* c = control.data();
            float* s = second.data();
            ProcessBlockData chain, branch;
            chain.data = &c;
            chain.numChannels = 1;
            chain.numSamples = n;
            branch = chain;
            branch.data = &s;

            o.getOscillator().process (chain);
            std::copy (control.begin(), control.begin() + n, second.begin());
            o.getStereoDepth().process (chain);
            math::Operations::sig2mod::applyToBlock (chain, 0.0f);
            o.getStereoPeak().process (chain);
            o.getMonoDepth().process (branch);
            math::Operations::sig2mod::applyToBlock (branch, 0.0f);
            o.getMonoPeak().process (branch);

            SCOPED_TRACE ("block " + juce::String (block) + " of " + juce::String (blockSize));
            ASSERT_EQ (compiled.object.getStereoPeak().getModValue(), o.getStereoPeak().getModValue());
            ASSERT_EQ (compiled.object.getMonoPeak().getModValue(), o.getMonoPeak().getModValue());
            ASSERT_EQ (compiled.object.getLeftGain().getSmoother().getTargetValue(), o.getLeftGain().getSmoother().getTargetValue());
            ASSERT_EQ (compiled.object.getRightGain().getSmoother().getTargetValue(), o.getRightGain().getSmoother().getTargetValue());
            ASSERT_EQ (compiled.object.getMonoGain().getSmoother().getTargetValue(), o.getMonoGain().getSmoother().getTargetValue());
        }
    }

    EXPECT_NE (compiled.object.getStereoPeak().getModValue(), 0.0);
}

TEST (Tremolo, FramesUpdateEveryEighthFrameAndAtOnceAfterReset)
{
    MetaNetwork n ({ inFrames ({ nodeTree ("x", "meta.tremolo") }) }, 0.0);
    n.set ("x", "Frequency", 1.0);
    n.set ("x", "Stereo Amount", 1.0);
    n.network->prepareToPlay (rate, 512);
    auto& t = n.object<TremoloNode> ("x");

    const auto expectUpdates = [&] (int frames)
    {
        juce::AudioSampleBuffer b (2, 1);

        for (int f = 0; f < frames; ++f)
        {
            b.clear();
            n.network->process (b, nullptr);
            const int update = f / 8;
            const double expected = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 12.0 * update / controlRate);
            EXPECT_NEAR (t.getStereoPeak().getModValue(), expected, 1e-6) << f;
            EXPECT_EQ (t.getFrameCounter(), 8 - f % 8) << f;
        }
    };

    expectUpdates (40);

    // Mid-way through a count, a reset makes the next frame update (from phase 0 again).
    juce::AudioSampleBuffer b (2, 3);
    n.network->process (b, nullptr);
    n.node ("x")->reset();
    EXPECT_EQ (t.getFrameCounter(), 0);
    expectUpdates (17);
}

TEST (Tremolo, BlocksShorterThanEightSamplesKeepTheLastValues)
{
    MetaNetwork n ({ nodeTree ("x", "meta.tremolo") });
    n.set ("x", "Frequency", 1.0);
    n.set ("x", "Stereo Amount", 0.5);
    n.set ("x", "Mono Amount", 0.5);
    n.render (noise (2048), 512);

    auto& t = n.object<TremoloNode> ("x");
    const double stereo = t.getStereoPeak().getModValue(), mono = t.getMonoPeak().getModValue();
    const double phase = t.getOscillator().getState (0).phase;
    const float left = t.getLeftGain().getSmoother().getTargetValue();
    const float monoTarget = t.getMonoGain().getSmoother().getTargetValue();
    ASSERT_GT (stereo, 0.5);

    const auto y = n.render (noise (70, 5), 7);

    EXPECT_EQ (t.getStereoPeak().getModValue(), stereo);
    EXPECT_EQ (t.getMonoPeak().getModValue(), mono);
    EXPECT_EQ (t.getOscillator().getState (0).phase, phase);
    EXPECT_EQ (t.getLeftGain().getSmoother().getTargetValue(), left);
    EXPECT_EQ (t.getMonoGain().getSmoother().getTargetValue(), monoTarget);

    for (const auto& channel : y)
        for (const auto s : channel)
            EXPECT_TRUE (std::isfinite (s));
}

TEST (Tremolo, AMissingSecondChannelIsReadAsSilenceAndNeverWritten)
{
    const auto make = []
    {
        auto b = std::make_unique<Built<Tremolo>>();
        b->set ("Stereo Amount", 0.7);
        b->object.prepare ({ 2, 64, rate });
        b->object.reset();
        return b;
    };

    // Frames: one channel against two with a silent second.
    auto mono = make(), stereo = make();

    for (int i = 0; i < 100; ++i)
    {
        const float in = 0.3f * (float) std::sin (0.05 * i);
        float one[2] = { in, 777.0f };
        float two[2] = { in, 0.0f };
        mono->object.processFrame (one, 1);
        stereo->object.processFrame (two, 2);
        EXPECT_EQ (one[1], 777.0f);
        EXPECT_EQ (one[0], two[0]) << i;
    }

    // Blocks: the same.
    auto monoBlock = make(), stereoBlock = make();
    auto x = noise (64);
    std::vector<float> zeros (64, 0.0f);
    auto left = x[0];

    for (int i = 0; i < 4; ++i)
    {
        float* oneChannel[] = { left.data() };
        float* twoChannels[] = { x[0].data(), zeros.data() };
        ProcessBlockData a, b;
        a.data = oneChannel;
        a.numChannels = 1;
        a.numSamples = 64;
        b.data = twoChannels;
        b.numChannels = 2;
        b.numSamples = 64;
        monoBlock->object.process (a);
        stereoBlock->object.process (b);
        EXPECT_EQ (left, x[0]);
    }
}

TEST (Tremolo, ResetClearsPhasePeaksCounterAndGainRampsOnly)
{
    MetaNetwork n ({ inFrames ({ nodeTree ("x", "meta.tremolo") }) });
    n.set ("x", "Frequency", 0.3);
    n.set ("x", "Stereo Amount", 0.7);
    n.set ("x", "Mono Amount", 0.4);
    n.render (noise (3001), 64);

    auto& t = n.object<TremoloNode> ("x");
    ASSERT_GT (t.getOscillator().getState (0).phase, 0.0);
    ASSERT_NE (t.getStereoPeak().getModValue(), 0.0);
    const double hz = t.getOscillator().getFrequency();

    n.node ("x")->reset();

    EXPECT_EQ (t.getOscillator().getState (0).phase, 0.0);

    for (auto* peak : { &t.getStereoPeak(), &t.getMonoPeak() })
    {
        EXPECT_EQ (peak->getModValue(), 0.0);
        EXPECT_EQ (peak->getObject().getPeakValue(), 0.0);
    }

    EXPECT_EQ (t.getFrameCounter(), 0);

    for (auto* gain : { &t.getMonoGain(), &t.getLeftGain(), &t.getRightGain() })
    {
        EXPECT_FALSE (gain->getSmoother().isSmoothing());
        EXPECT_EQ (gain->getSmoother().getCurrentValue(), gain->getSmoother().getTargetValue());
    }

    // What the parameters set stays.
    EXPECT_EQ (t.getOscillator().getFrequency(), hz);
    EXPECT_NEAR (t.getStereoDepth().getOperand (0), 0.7, 1e-7);
    EXPECT_NEAR (t.getMonoDepth().getOperand (0), 0.4 * 0.3, 1e-7);
    EXPECT_NEAR (t.getInput().getOperand (0), 4.04, 1e-6);
}
} // namespace TremoloTest
