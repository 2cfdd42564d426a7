// The filter nodes in real networks: every kernel, mono and with 256 voices, against the bare
// filter driven alike at several block sizes and in a frame container; measured magnitudes
// against closed-form responses; the parameter table and what each value does to which voice;
// the stored trees a node makes and keeps; the bypass crossfade; hostile values; and
// allocation-free processing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/filters/FilterNodeTestRig.h"

#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <complex>
#include <functional>
#include <limits>
#include <thread>

namespace FilterNodeTest
{
using namespace vennet;
using namespace vennet::filtertest;

template <class SubType, int NV>
using NodeOf = OvraDspNodeBase<filters::FilterNodeBase<ovra::MultiChannelFilter<SubType>, NV>>;

// ------------------------------------------------------------------------------------------ equality with the bare filter

/** Renders x through a node of the kernel (mono, or voice 5 of a polyphonic network; in blocks,
    or frame by frame inside "container.framex_block"); halfway a message-thread change of
    frequency, Q and mode. The bare filter, driven alike, must give the same samples. */
template <class SubType>
void expectNodeEqualsBareFilter()
{
    using Filter = ovra::MultiChannelFilter<SubType>;
    const auto nodeId = SubType::getFilterTypeId().toString();
    const int lastMode = SubType::getModes().size() - 1;
    const Settings s { 700.0, 2.0, 6.0, 0.01, (double) lastMode };
    constexpr int half = 7 * 512;
    const auto x = noise (2 * half);

    for (const bool polyphonic : { false, true })
    {
        for (const bool frames : { false, true })
        {
            for (const int blockSize : { 1, 7, 64, 512 })
            {
                if (frames && blockSize != 64)
                    continue;

                SCOPED_TRACE (nodeId + (polyphonic ? " poly" : " mono") + (frames ? " frames" : " blocks") + " block size "
                              + juce::String (blockSize));
                Rig rig (polyphonic);
                NodeContainer* container = nullptr;

                if (frames)
                {
                    container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("frames", "container.framex_block")));
                    ASSERT_NE (container, nullptr);
                }

                auto* node = rig.add (filterTree ("f", nodeId, s), container);
                ASSERT_NE (node, nullptr);
                EXPECT_EQ (node->isPolyphonic(), polyphonic);
                rig.network.prepareToPlay (sampleRate, blockSize);

                Signal first (2), second (2);

                for (int c = 0; c < numChannels; ++c)
                {
                    first[(size_t) c].assign (x[(size_t) c].begin(), x[(size_t) c].begin() + half);
                    second[(size_t) c].assign (x[(size_t) c].begin() + half, x[(size_t) c].end());
                }

                const int voice = polyphonic ? 5 : -1;
                rig.render (first, blockSize, voice);
                node->getParameter (0)->storeVoiceValue (2500.0);
                node->getParameter (1)->storeVoiceValue (0.7);
                node->getParameter (4)->storeVoiceValue (0.0);
                rig.render (second, blockSize, voice);

                // The bare filter, driven as the node drives its filter.
                Filter f;
                driveLikeANode (f, s);
                juce::AudioSampleBuffer expected (numChannels, 2 * half);

                for (int c = 0; c < numChannels; ++c)
                    expected.copyFrom (c, 0, x[(size_t) c].data(), 2 * half);

                for (int start = 0; start < 2 * half; start += blockSize)
                {
                    if (start == half)
                    {
                        f.setFrequency (2500.0);
                        f.setQ (0.7);
                        f.setType (0);
                    }

                    const int n = juce::jmin (blockSize, 2 * half - start);

                    if (frames)
                    {
                        for (int i = start; i < start + n; ++i)
                        {
                            float frame[numChannels] = { expected.getSample (0, i), expected.getSample (1, i) };
                            f.processFrame (frame, numChannels);
                            expected.setSample (0, i, frame[0]);
                            expected.setSample (1, i, frame[1]);
                        }
                    }
                    else
                    {
                        ovra::FilterRenderBlock block (expected, start, n);
                        f.render (block);
                    }
                }

                for (int c = 0; c < numChannels; ++c)
                {
                    for (int i = 0; i < 2 * half; ++i)
                    {
                        const float got = i < half ? first[(size_t) c][(size_t) i] : second[(size_t) c][(size_t) (i - half)];
                        ASSERT_EQ (got, expected.getSample (c, i)) << "channel " << c << " sample " << i;
                    }
                }
            }
        }
    }
}

TEST (FilterNodes, EveryKernelMonoAndPolyInBlocksAndFramesRendersAsTheBareFilter)
{
    expectNodeEqualsBareFilter<ovra::SimpleOnePoleSubType>();
    expectNodeEqualsBareFilter<ovra::StateVariableFilterSubType>();
    expectNodeEqualsBareFilter<ovra::StateVariableEqSubType>();
    expectNodeEqualsBareFilter<ovra::StaticBiquadSubType>();
    expectNodeEqualsBareFilter<ovra::LadderSubType>();
    expectNodeEqualsBareFilter<ovra::RingmodFilterSubType>();
    expectNodeEqualsBareFilter<ovra::MoogFilterSubType>();
    expectNodeEqualsBareFilter<ovra::PhaseAllpassSubType>();
    expectNodeEqualsBareFilter<ovra::LinkwitzRiley>();
}

// ------------------------------------------------------------------------------------------ closed-form magnitudes

using Complex = std::complex<double>;

/** |H| at frequency f of a bilinear design prewarped to the cutoff fc: the analogue prototype
    at s = j tan (pi f / rate) / tan (pi fc / rate). */
using Prototype = std::function<Complex (Complex s)>;

double bilinearMagnitude (const Prototype& h, double f, double fc)
{
    const double pi = juce::MathConstants<double>::pi;
    return std::abs (h (Complex (0.0, std::tan (pi * f / sampleRate) / std::tan (pi * fc / sampleRate))));
}

/** The steady-state gain of the node at one frequency: a sine settles for half a second, the
    next half second (a whole number of cycles at even frequencies) is projected onto sine and
    cosine. */
double measuredGain (Rig& rig, double f)
{
    const int n = (int) sampleRate / 2;
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) (2 * n)));

    for (int i = 0; i < 2 * n; ++i)
        x[0][(size_t) i] = x[1][(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * i / sampleRate);

    rig.render (x, 512);
    double re = 0.0, im = 0.0;

    for (int i = n; i < 2 * n; ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * f * i / sampleRate;
        re += x[1][(size_t) i] * std::sin (w);
        im += x[1][(size_t) i] * std::cos (w);
    }

    return 2.0 * std::sqrt (re * re + im * im) / n;
}

TEST (FilterNodes, MeasuredMagnitudesMatchTheClosedFormResponsesWithinATenthOfADecibel)
{
    constexpr double fc = 1000.0;
    const double pi = juce::MathConstants<double>::pi;
    const double frequencies[] = { 100.0, 200.0, 400.0, 700.0, 900.0, 1100.0, 1500.0, 2500.0, 5000.0, 10000.0 };

    // The state-variable filter damps with 1 - 0.99 Q / 10.
    constexpr double svfQ = 1.5;
    const double d = 1.0 - 0.99 * svfQ * 0.1;
    auto svfDen = [d] (Complex s) { return s * s + d * s + 1.0; };

    // The equaliser form: input, band and low outputs of a state-variable core mixed, the shelves
    // moving the core's frequency by the square root of their level.
    constexpr double eqQ = 0.8, eqDb = 9.0;
    const double A = std::pow (10.0, eqDb / 40.0);
    auto eq = [] (double m0, double m1, double m2, double k, double scale)
    {
        return [=] (Complex s)
        {
            s *= scale;
            const Complex den = s * s + k * s + 1.0;
            return m0 + m1 * s / den + m2 / den;
        };
    };
    const double k = 1.0 / eqQ;

    // The cookbook biquads at Q 1 and 9 dB (shelves and peak), the low-passes at 1 / sqrt 2 and
    // three times Q.
    constexpr double bqQ = 1.0;
    const double a = std::pow (10.0, eqDb / 40.0), ra = std::sqrt (a);
    auto secondOrderLow = [] (double q) { return [q] (Complex s) { return 1.0 / (s * s + s / q + 1.0); }; };

    // One-pole: y = (1 - x) in + x y, with x = exp (-2 pi fc / rate).
    const double xPole = std::exp (-2.0 * pi * fc / sampleRate);
    auto onePoleLow = [&] (double f)
    {
        const Complex z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
        return (1.0 - xPole) / (1.0 - xPole * z1);
    };

    // The moog: four one-poles with a zero at 0.3, the first fed the input less the fourth's
    // previous output times the feedback, the output doubled. Its three modes all run the four
    // poles, so each one answers with this form.
    const double mf = fc / (sampleRate * 0.5) * 1.16, moogFeedback = 0.5 * (1.0 - 0.15 * mf * mf);
    const double moogGain = 0.35013 * mf * mf * mf * mf;
    auto moog = [=] (double f)
    {
        const Complex z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
        const Complex loop = moogGain * std::pow ((1.0 + 0.3 * z1) / (1.0 - (1.0 - mf) * z1), 4);
        return std::abs (2.0 * loop / (1.0 + moogFeedback * loop * z1));
    };

    struct Case
    {
        const char* nodeId;
        Settings settings;
        std::function<double (double)> magnitude;
    };

    auto bilinear = [&] (Prototype h) { return [h, fc] (double f) { return bilinearMagnitude (h, f, fc); }; };

    const Case cases[] = {
        { "one_pole", { fc, 1.0, 0.0, 0.01, 0.0 }, [&] (double f) { return std::abs (onePoleLow (f)); } },
        { "one_pole", { fc, 1.0, 0.0, 0.01, 1.0 }, [&] (double f) { return std::abs (1.0 - onePoleLow (f)); } },
        { "svf", { fc, svfQ, 0.0, 0.01, 0.0 }, bilinear ([&] (Complex s) { return 1.0 / svfDen (s); }) },
        { "svf", { fc, svfQ, 0.0, 0.01, 1.0 }, bilinear ([&] (Complex s) { return s * s / svfDen (s); }) },
        { "svf", { fc, svfQ, 0.0, 0.01, 2.0 }, bilinear ([&] (Complex s) { return s / svfDen (s); }) },
        { "svf", { fc, svfQ, 0.0, 0.01, 3.0 }, bilinear ([&] (Complex s) { return (s * s + 1.0) / svfDen (s); }) },
        { "svf", { fc, svfQ, 0.0, 0.01, 4.0 }, [] (double) { return 1.0; } },
        { "svf_eq", { fc, eqQ, eqDb, 0.01, 0.0 }, bilinear (eq (0.0, 0.0, 1.0, k, 1.0)) },
        { "svf_eq", { fc, eqQ, eqDb, 0.01, 1.0 }, bilinear (eq (1.0, -k, -1.0, k, 1.0)) },
        { "svf_eq", { fc, eqQ, eqDb, 0.01, 2.0 }, bilinear (eq (1.0, k * (A - 1.0), A * A - 1.0, k, std::sqrt (A))) },
        { "svf_eq", { fc, eqQ, eqDb, 0.01, 3.0 }, bilinear (eq (A * A, k * (1.0 - A) * A, 1.0 - A * A, k, 1.0 / std::sqrt (A))) },
        { "svf_eq", { fc, eqQ, eqDb, 0.01, 4.0 }, bilinear (eq (1.0, (A * A - 1.0) / (A * eqQ), 0.0, 1.0 / (A * eqQ), 1.0)) },
        { "biquad", { fc, bqQ, eqDb, 0.01, 0.0 }, bilinear (secondOrderLow (1.0 / std::sqrt (2.0))) },
        { "biquad", { fc, bqQ, eqDb, 0.01, 1.0 }, bilinear ([] (Complex s) { return s * s / (s * s + std::sqrt (2.0) * s + 1.0); }) },
        { "biquad", { fc, bqQ, eqDb, 0.01, 2.0 },
          bilinear ([&] (Complex s) { return a * (s * s + ra / bqQ * s + a) / (a * s * s + ra / bqQ * s + 1.0); }) },
        { "biquad", { fc, bqQ, eqDb, 0.01, 3.0 },
          bilinear ([&] (Complex s) { return a * (a * s * s + ra / bqQ * s + 1.0) / (s * s + ra / bqQ * s + a); }) },
        { "biquad", { fc, bqQ, eqDb, 0.01, 4.0 },
          bilinear ([&] (Complex s) { return (s * s + s * a / bqQ + 1.0) / (s * s + s / (a * bqQ) + 1.0); }) },
        { "biquad", { fc, bqQ, eqDb, 0.01, 5.0 }, bilinear (secondOrderLow (3.0 * bqQ)) },
        { "linkwitzriley", { fc, 1.0, 0.0, 0.01, 0.0 }, bilinear ([] (Complex s) { return 1.0 / ((s * s + std::sqrt (2.0) * s + 1.0) * (s * s + std::sqrt (2.0) * s + 1.0)); }) },
        { "linkwitzriley", { fc, 1.0, 0.0, 0.01, 1.0 }, bilinear ([] (Complex s) { return s * s * s * s / ((s * s + std::sqrt (2.0) * s + 1.0) * (s * s + std::sqrt (2.0) * s + 1.0)); }) },
        { "linkwitzriley", { fc, 1.0, 0.0, 0.01, 2.0 }, [] (double) { return 1.0; } },
        { "moog", { fc, 1.0, 0.0, 0.01, 0.0 }, moog },
        { "moog", { fc, 1.0, 0.0, 0.01, 1.0 }, moog },
        { "moog", { fc, 1.0, 0.0, 0.01, 2.0 }, moog },
    };

    for (const auto& c : cases)
    {
        // One node for all ten frequencies: each sine settles before it is measured.
        Rig rig;
        ASSERT_NE (rig.add (filterTree ("f", c.nodeId, c.settings)), nullptr);
        rig.network.prepareToPlay (sampleRate, 512);

        for (const double f : frequencies)
        {
            const double expected = c.magnitude (f);
            const double got = measuredGain (rig, f);
            const auto where = juce::String (c.nodeId) + " mode " + juce::String (c.settings.mode) + " at " + juce::String (f) + " Hz";

            // Far down the skirts a level is compared as an amplitude: float rounding alone
            // is several tenths of a decibel at -80 dB.
            if (expected > 0.01)
                EXPECT_NEAR (20.0 * std::log10 (got), 20.0 * std::log10 (expected), 0.1) << where;
            else
                EXPECT_NEAR (got, expected, 1e-3) << where;
        }
    }

    // Every mode of a node after every other one, once the first mode's coefficient glide has
    // settled (a second of it), mono and poly: the response is the new mode's closed form.
    for (const bool polyphonic : { false, true })
        for (const auto& to : cases)
            for (const auto& from : cases)
            {
                if (std::string (from.nodeId) != to.nodeId || from.settings.mode == to.settings.mode)
                    continue;

                Rig rig (polyphonic);
                auto* node = rig.add (filterTree ("f", from.nodeId, from.settings));
                ASSERT_NE (node, nullptr);
                rig.network.prepareToPlay (sampleRate, 512);
                measuredGain (rig, 440.0);
                node->getParameter (4)->storeVoiceValue (to.settings.mode);

                for (const double f : { 100.0, 1100.0, 5000.0 })
                {
                    const double expected = to.magnitude (f);
                    const double got = measuredGain (rig, f);
                    const auto where = juce::String (to.nodeId) + " mode " + juce::String (from.settings.mode) + " to "
                                       + juce::String (to.settings.mode) + " at " + juce::String (f) + " Hz" + (polyphonic ? ", poly" : "");

                    if (expected > 0.01)
                        EXPECT_NEAR (20.0 * std::log10 (got), 20.0 * std::log10 (expected), 0.1) << where;
                    else
                        EXPECT_NEAR (got, expected, 1e-3) << where;
                }
            }
}

// ------------------------------------------------------------------------------------------ parameters

TEST (FilterNodes, EveryKernelDeclaresTheFiveParametersWithItsModeNames)
{
    struct Expected
    {
        const char* nodeId;
        juce::StringArray modes;
        double modeMax, modeStep;
    };

    const Expected kernels[] = {
        { "one_pole", { "LP", "HP" }, 1.0, 1.0 },
        { "svf", { "LP", "HP", "BP", "Notch", "Allpass" }, 4.0, 1.0 },
        { "svf_eq", { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak" }, 4.0, 1.0 },
        { "biquad", { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" }, 5.0, 1.0 },
        { "ladder", { "LP24" }, 1.0, 0.0 },
        { "ring_mod", { "RingMod" }, 1.0, 0.0 },
        { "moog", { "One Pole", "Two Poles", "Four Poles" }, 2.0, 1.0 },
        { "allpass", { "All Pass" }, 1.0, 0.0 },
        { "linkwitzriley", { "LP", "HP", "AP" }, 2.0, 1.0 },
    };

    struct Row
    {
        const char* id;
        double minValue, maxValue, step, skew, value;
    };

    const Row rows[] = {
        { "Frequency", 20.0, 20000.0, 0.1, 0.2299046, 1000.0 },
        { "Q", 0.3, 9.9, 0.1, 0.2647178, 1.0 },
        { "Gain", -18.0, 18.0, 0.1, 1.0, 0.0 },
        { "Smoothing", 0.0, 1.0, 0.01, 0.3010300, 0.01 },
    };

    for (const auto& e : kernels)
    {
        SCOPED_TRACE (e.nodeId);
        Rig rig;
        auto tree = nodeTree ("f", juce::String ("filters.") + e.nodeId);
        auto* node = dynamic_cast<WrapperNode*> (rig.add (tree));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getDisplayHeight(), 60);
        EXPECT_DOUBLE_EQ ((double) tree[PropertyIds::BypassRampTimeMs], 20.0);

        // Five new trees, in the declared order, with their defaults; the node's list alike.
        const auto parameters = tree.getChildWithName (PropertyIds::Parameters);
        ASSERT_EQ (parameters.getNumChildren(), 5);
        ASSERT_EQ (node->getNumParameters(), 5);

        for (int i = 0; i < 4; ++i)
        {
            const auto p = parameters.getChild (i);
            const auto& r = rows[i];
            EXPECT_EQ (p[PropertyIds::ID].toString(), r.id);
            EXPECT_EQ (node->getParameter (i)->getId(), r.id);
            EXPECT_DOUBLE_EQ ((double) p[PropertyIds::MinValue], r.minValue) << r.id;
            EXPECT_DOUBLE_EQ ((double) p[PropertyIds::MaxValue], r.maxValue) << r.id;
            EXPECT_NEAR ((double) p[PropertyIds::StepSize], r.step, 1e-12) << r.id;
            EXPECT_NEAR ((double) p[PropertyIds::SkewFactor], r.skew, 1e-7) << r.id;
            EXPECT_DOUBLE_EQ ((double) p[PropertyIds::Value], r.value) << r.id;
        }

        const auto mode = parameters.getChild (4);
        EXPECT_EQ (mode[PropertyIds::ID].toString(), "Mode");
        EXPECT_DOUBLE_EQ ((double) mode[PropertyIds::MaxValue], e.modeMax);
        EXPECT_DOUBLE_EQ ((double) mode[PropertyIds::StepSize], e.modeStep);
        EXPECT_DOUBLE_EQ ((double) mode[PropertyIds::Value], 0.0);
        EXPECT_EQ (node->getParameter (4)->valueNames, e.modes);
    }

    // The nine rows at their places, before the two nodes over audio files.
    Rig rig;
    const juce::StringArray paths { "filters.one_pole", "filters.svf",  "filters.svf_eq",        "filters.biquad",
                                    "filters.ladder",   "filters.ring_mod", "filters.moog",      "filters.allpass",
                                    "filters.linkwitzriley", "filters.convolution", "filters.fir" };

    int found = 0;

    for (const auto& f : rig.network.getNodeFactories())
    {
        if (f != nullptr && f->getId().toString() == "filters")
        {
            EXPECT_EQ (f->getModuleList(), paths);
            ++found;
        }
    }

    EXPECT_EQ (found, 1);
}

TEST (FilterNodes, GainModeAndSmoothingValuesReachTheFilterAsTheirFactorsIndicesAndRampLengths)
{
    Rig rig (true);
    auto* node = dynamic_cast<NodeOf<ovra::StateVariableFilterSubType, 256>*> (rig.add (filterTree ("f", "svf", {})));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    auto& o = node->getObject();
    Signal block = noise (512);

    struct Case
    {
        int parameter;
        double value;
        std::function<double (const ovra::MultiChannelFilter<ovra::StateVariableFilterSubType>&)> read;
        double expected;
    };

    auto gain = [] (const auto& f) { return f.getGain(); };
    auto mode = [] (const auto& f) { return (double) f.getMode(); };

    // From the message thread: every one of the 256 voices. The rig's trees store -100 to 20000 for
    // every parameter; that does not widen Gain's own -18 to 18.
    const Case cases[] = {
        { 2, -18.0, gain, 0.1258925 }, { 2, 0.0, gain, 1.0 },  { 2, 18.0, gain, 7.943282 }, { 2, -100.0, gain, 0.1258925 },
        { 4, 2.9, mode, 2.0 },         { 4, -0.7, mode, 0.0 }, { 4, 4.0, mode, 4.0 },
    };

    for (const auto& c : cases)
    {
        node->getParameter (c.parameter)->storeVoiceValue (c.value);
        rig.render (block, 512);

        for (int v = 0; v < 256; ++v)
            ASSERT_NEAR (c.read (o.getFilter (v)), c.expected, 1e-6) << "parameter " << c.parameter << " = " << c.value << ", voice " << v;
    }

    // Smoothing 0.01 s at 44.1 kHz: floor (44100 / 64 x 0.01) = 6 coefficient updates, one per
    // 64 frames, in blocks (rendered 64 frames at a time here) as inside a frame container.
    for (const bool frames : { false, true })
    {
        SCOPED_TRACE (frames ? "frames" : "blocks");
        Rig mono;
        NodeContainer* container = frames ? dynamic_cast<NodeContainer*> (mono.add (nodeTree ("c", "container.framex_block"))) : nullptr;
        auto* n = dynamic_cast<NodeOf<ovra::StateVariableFilterSubType, 1>*> (mono.add (filterTree ("f", "svf", {}), container));
        ASSERT_NE (n, nullptr);
        const int blockSize = 64;
        mono.network.prepareToPlay (sampleRate, frames ? blockSize : 512);
        Signal x = noise (blockSize);
        mono.render (x, blockSize);
        n->getParameter (0)->storeVoiceValue (2000.0);

        for (int update = 1; update <= 6; ++update)
        {
            mono.render (x, blockSize);
            const double f = n->getObject().getFilter().getAppliedFrequency();

            if (update < 6)
                EXPECT_NEAR (f, 1000.0 + 1000.0 * update / 6.0, 1e-9) << "update " << update;
            else
                EXPECT_EQ (f, 2000.0);
        }
    }
}

/** Sets a parameter from inside the frame rendering, at one frame, as a modulation would. */
struct SetsAtFrame : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "setsatframe"; }

    void addParameters (ParameterDataArray&) override {}
    void process (ProcessBlockData&) noexcept {}

    void processFrame (float*, int) noexcept
    {
        if (position++ == frame)
            target->storeVoiceValue (value);
    }

    void reset() noexcept {}

    NodeBase::Parameter* target = nullptr;
    int frame = 0, position = 0;
    double value = 0.0;
};

TEST (FilterNodes, AChangeInTheMiddleOfAFrameBlockLandsAtTheNextSixtyFourFrameRefresh)
{
    Rig rig;
    auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", "container.framex_block")));
    ASSERT_NE (container, nullptr);
    auto* setter = new OvraDspNodeBase<SetsAtFrame> (&rig.network, nodeTree ("s", "test.setsatframe"));
    container->addNode (setter);
    const Settings s { 500.0, 1.0, 0.0, 0.0, 0.0 };
    auto* node = rig.add (filterTree ("f", "svf", s), container);
    ASSERT_NE (node, nullptr);
    setter->getObject().target = node->getParameter (0);
    setter->getObject().frame = 10;
    setter->getObject().value = 5000.0;
    rig.network.prepareToPlay (sampleRate, 512);

    const auto x = noise (512);
    Signal y (x);
    rig.render (y, 512);

    // The bare filters: one changed at frame 10, one never.
    ovra::MultiChannelFilter<ovra::StateVariableFilterSubType> changed, unchanged;
    driveLikeANode (changed, s);
    driveLikeANode (unchanged, s);

    bool differsAfterTheRefresh = false;

    for (int i = 0; i < 512; ++i)
    {
        if (i == 10)
            changed.setFrequency (5000.0);

        float a[numChannels] = { x[0][(size_t) i], x[1][(size_t) i] };
        float b[numChannels] = { a[0], a[1] };
        changed.processFrame (a, numChannels);
        unchanged.processFrame (b, numChannels);
        ASSERT_EQ (y[0][(size_t) i], a[0]) << "frame " << i;
        ASSERT_EQ (y[1][(size_t) i], a[1]) << "frame " << i;

        // Until the refresh at frame 64 the change has not reached the coefficients.
        if (i < 64)
            ASSERT_EQ (a[0], b[0]) << "frame " << i;
        else
            differsAfterTheRefresh = differsAfterTheRefresh || a[0] != b[0];
    }

    EXPECT_TRUE (differsAfterTheRefresh);
    EXPECT_EQ (changed.getAppliedFrequency(), 5000.0);
}

// ------------------------------------------------------------------------------------------ voices

TEST (FilterNodes, ChangesAndResetsFromTheMessageThreadReachEveryVoiceAndInsideAVoiceOnlyThatVoice)
{
    Rig rig (true);
    auto* node = dynamic_cast<NodeOf<ovra::StateVariableFilterSubType, 256>*> (rig.add (filterTree ("f", "svf", {})));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 64);
    auto& o = node->getObject();
    auto* frequency = node->getParameter (0);

    frequency->storeVoiceValue (3000.0);
    Signal x = noise (64);
    rig.render (x, 64);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (o.getFilter (v).getFrequency(), 3000.0) << "voice " << v;

    // On the audio thread while voice 3 renders.
    rig.audio.call ([&]
                    {
                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 3);
                        const NodeRenderingThread rendering (&rig.network);
                        frequency->storeVoiceValue (400.0);
                    });

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (o.getFilter (v).getFrequency(), v == 3 ? 400.0 : 3000.0) << "voice " << v;

    // A voice's filter rings after noise; a reset silences it.
    auto ringsAfterNoise = [&] (std::initializer_list<int> voices, const std::function<void()>& between)
    {
        std::vector<bool> rings;

        for (int v : voices)
        {
            Signal n = noise (64, v + 10);
            rig.render (n, 64, v);
        }

        between();

        for (int v : voices)
        {
            Signal silent ((size_t) numChannels, std::vector<float> (64, 0.0f));
            rig.render (silent, 64, v);
            rings.push_back (silent[0][0] != 0.0f);
        }

        return rings;
    };

    EXPECT_EQ (ringsAfterNoise ({ 3, 4 }, [] {}), (std::vector<bool> { true, true }));
    EXPECT_EQ (ringsAfterNoise ({ 3, 4 }, [&] { rig.audio.call ([&] { rig.network.resetVoice (3); }); }), (std::vector<bool> { false, true }));
    EXPECT_EQ (ringsAfterNoise ({ 3, 4 }, [&] { node->reset(); }), (std::vector<bool> { false, false }));

    // A reset from the message thread while the audio thread is inside the network (here: holds
    // its lock) waits, and clears every voice before the renderer's next block.
    EXPECT_EQ (ringsAfterNoise ({ 3, 4 },
                                [&]
                                {
                                    juce::WaitableEvent locked, release;
                                    std::thread holder ([&]
                                                        {
                                                            const juce::ScopedLock sl (rig.network.getNetworkLock());
                                                            locked.signal();
                                                            release.wait();
                                                        });
                                    locked.wait();
                                    node->reset();
                                    EXPECT_TRUE (node->hasPendingReset());
                                    release.signal();
                                    holder.join();
                                }),
               (std::vector<bool> { false, false }));
    EXPECT_FALSE (node->hasPendingReset());
}

TEST (FilterNodes, AParameterKeptBeyondItsNodeCallsNothing)
{
    // A script may keep a parameter after its node is deleted: its setter must not reach the
    // freed filter object (AddressSanitizer would report it).
    juce::ReferenceCountedObjectPtr<NodeBase::Parameter> kept;

    {
        Rig rig (true);
        auto* node = rig.add (filterTree ("f", "svf", {}));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        kept = node->getParameter (0);
    }

    ASSERT_NE (kept, nullptr);
    kept->storeVoiceValue (500.0);
    kept->callSetterWithCurrentValue();
}

TEST (FilterNodes, APolyphonicObjectPreparedWithoutAVoiceIndexUsesItsFirstFilterOnly)
{
    filters::svf<256> o;
    o.prepare ({ 2, 64, 48000.0, nullptr });
    EXPECT_EQ (o.getFilter (0).getSampleRate(), 48000.0);
    EXPECT_EQ (o.getFilter (7).getSampleRate(), 44100.0);
    o.setFrequency (300.0);
    EXPECT_EQ (o.getFilter (0).getFrequency(), 300.0);
    EXPECT_EQ (o.getFilter (7).getFrequency(), 1000.0);
    EXPECT_EQ (o.sampleRate.load(), 48000.0);

    // A rate that is no positive number keeps the one the filters have.
    o.prepare ({ 2, 64, 0.0, nullptr });
    EXPECT_EQ (o.getFilter (0).getSampleRate(), 48000.0);
}

// ------------------------------------------------------------------------------------------ construction and bypass

TEST (FilterNodes, ARestoredTreeKeepsItsValuesAndOrderAndUndoRecordsOnlyWhileOn)
{
    // Stored in another order, one child without a declared parameter, one duplicate.
    auto tree = nodeTree ("f", "filters.biquad");
    juce::ValueTree p (PropertyIds::Parameters);
    p.appendChild (parameterTree ("Mode", 3.0, 0.0, 5.0), nullptr);
    p.appendChild (parameterTree ("Extra", 1.0, 0.0, 1.0), nullptr);
    p.appendChild (parameterTree ("Frequency", 250.0, 20.0, 20000.0), nullptr);
    p.appendChild (parameterTree ("Frequency", 9000.0, 20.0, 20000.0), nullptr);
    tree.appendChild (p, nullptr);
    tree.setProperty (PropertyIds::BypassRampTimeMs, 100.0, nullptr);

    Rig rig;
    auto* node = dynamic_cast<NodeOf<ovra::StaticBiquadSubType, 1>*> (rig.add (tree));
    ASSERT_NE (node, nullptr);
    const juce::StringArray order { "Frequency", "Q", "Gain", "Smoothing", "Mode" };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (node->getParameter (i)->getId(), order[i]);

    EXPECT_EQ (node->getObject().getFilter().getFrequency(), 250.0);
    EXPECT_EQ (node->getObject().getFilter().getMode(), 3);
    EXPECT_EQ (p.getNumChildren(), 7) << "the missing three appended, the stored four kept";
    EXPECT_DOUBLE_EQ ((double) p.getChild (2)[PropertyIds::Value], 250.0);
    EXPECT_DOUBLE_EQ ((double) tree[PropertyIds::BypassRampTimeMs], 100.0);

    for (const bool undo : { true, false })
    {
        SCOPED_TRACE (undo ? "undo on" : "undo off");
        rig.network.setUndoEnabled (undo);
        auto& um = rig.network.getUndoManagerObject();
        um.clearUndoHistory();
        // Made by the network but not added anywhere: only the node's own tree changes count.
        ASSERT_NE (rig.network.createNodesFromTree (true, nodeTree (undo ? "on" : "off", "filters.svf"), true), nullptr);
        um.beginNewTransaction();
        EXPECT_EQ (um.canUndo(), undo);
    }
}

TEST (FilterNodes, BypassStartsUnfadedFadesOverTheRampAndPassesBlocksBitForBit)
{
    // The ramp length from the stored time: 20 ms is 882 steps, 100 ms 4410, 5000 ms is held at
    // 1000 ms, below 0 at 0.
    for (const auto& [ms, steps] : { std::pair { 20.0, 882 }, std::pair { 100.0, 4410 }, std::pair { 5000.0, 44100 }, std::pair { -5.0, 0 } })
    {
        Rig rig;
        auto tree = nodeTree ("f", "filters.one_pole");
        tree.setProperty (PropertyIds::BypassRampTimeMs, ms, nullptr);
        auto* node = dynamic_cast<NodeOf<ovra::SimpleOnePoleSubType, 1>*> (rig.add (tree));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 512);
        tree.setProperty (PropertyIds::Bypassed, true, nullptr);
        auto& w = node->getWrapper();
        w.applyPendingChanges();
        int counted = 0;

        while (w.gain.isSmoothing())
        {
            w.gain.getNextValue();
            ++counted;
        }

        EXPECT_EQ (counted, steps) << ms << " ms";
        EXPECT_EQ (w.gain.getCurrentValue(), 0.0f);
    }

    // Built bypassed: no fade, the input passes.
    {
        Rig rig;
        auto tree = filterTree ("f", "svf", {});
        tree.setProperty (PropertyIds::Bypassed, true, nullptr);
        auto* node = dynamic_cast<NodeOf<ovra::StateVariableFilterSubType, 1>*> (rig.add (tree));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getWrapper().gain.getCurrentValue(), 0.0f);
        EXPECT_FALSE (node->getWrapper().gain.isSmoothing());
        rig.network.prepareToPlay (sampleRate, 512);
        const auto x = noise (512);
        Signal y (x);
        rig.render (y, 512);
        EXPECT_EQ (y, x);
    }

    // A high-pass on a constant 1 settles to 0, so the output during the fade is 1 minus the
    // filtered weight: sample k of the fade has the weight 1 - k / 882.
    Rig rig;
    auto tree = filterTree ("f", "one_pole", { 1000.0, 1.0, 0.0, 0.01, 1.0 });
    ASSERT_NE (rig.add (tree), nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    Signal ones ((size_t) numChannels, std::vector<float> (1024, 1.0f));
    rig.render (ones, 512);
    ASSERT_LT (std::abs (ones[0][1023]), 1e-6f);

    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    Signal fade ((size_t) numChannels, std::vector<float> (1024, 1.0f));
    rig.render (fade, 512);

    for (int k = 1; k <= 1024; ++k)
    {
        const double weight = juce::jmax (0.0, 1.0 - k / 882.0);
        ASSERT_NEAR (1.0 - fade[1][(size_t) (k - 1)], weight, 1e-4) << "fade sample " << k;
    }

    EXPECT_EQ (fade[0][881], 1.0f) << "weight 0 exactly at 882";

    const auto x = noise (512);
    Signal y (x);
    rig.render (y, 512);
    EXPECT_EQ (y, x);
}

// ------------------------------------------------------------------------------------------ hostile values, allocation

TEST (FilterNodes, HostileParameterValuesKeepTheOutputFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    for (const char* nodeId : { "svf", "biquad", "svf_eq", "ladder", "moog", "linkwitzriley" })
    {
        for (const double v : { nan, inf, -inf, 1e30, -1e30, 0.0, -5.0 })
        {
            for (int parameter = 0; parameter < 5; ++parameter)
            {
                Rig rig;
                auto* node = rig.add (filterTree ("f", nodeId, {}));
                ASSERT_NE (node, nullptr);
                rig.network.prepareToPlay (sampleRate, 64);
                node->getParameter (parameter)->storeVoiceValue (v);
                Signal x = noise (2048);
                rig.render (x, 64);

                for (const auto& channel : x)
                    for (float s : channel)
                        ASSERT_TRUE (std::isfinite (s)) << nodeId << " parameter " << parameter << " = " << v;
            }
        }
    }
}

TEST (FilterNodes, APeakAtMinusAHundredDecibelsIsSilentAndTheFilterSoundsAgainWhenTheGainComesBack)
{
    // The rig's trees widen every range to -100 .. 20000, so -100 dB (a factor of 0) reaches the
    // peak filter, whose coefficients then divide by zero.
    Settings s;
    s.mode = 4.0;
    s.gainDb = -100.0;
    Rig rig;
    auto* node = rig.add (filterTree ("f", "biquad", s));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 64);
    Signal x = noise (2048);
    rig.render (x, 64);

    for (const auto& channel : x)
        for (float v : channel)
            ASSERT_TRUE (std::isfinite (v));

    // Back at 0 dB the peak is flat: after the smoothing the output is the input again.
    node->getParameter (2)->storeVoiceValue (0.0);
    const Signal input = noise (8192, 5);
    Signal y = input;
    rig.render (y, 64);
    double worst = 0.0;

    for (int c = 0; c < numChannels; ++c)
        for (size_t i = 4096; i < y[(size_t) c].size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (y[(size_t) c][i])) << "sample " << i;
            worst = juce::jmax (worst, std::abs ((double) y[(size_t) c][i] - (double) input[(size_t) c][i]));
        }

    EXPECT_LT (worst, 1e-3);
}

TEST (FilterNodes, BlocksFramesResetsAndParameterChangesAllocateNothing)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Rig rig (polyphonic);
        auto tree = filterTree ("f", "svf", {});
        auto* node = rig.add (tree);
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 512);
        juce::AudioSampleBuffer b (numChannels, 512);
        b.clear();
        Block d (b);
        float frame[numChannels] = { 0.1f, 0.2f };

        for (int round = 0; round < 4; ++round)
        {
            node->getParameter (0)->storeVoiceValue (500.0 + 100.0 * round);
            node->getParameter (4)->storeVoiceValue (round % 3);
            tree.setProperty (PropertyIds::Bypassed, round % 2 == 1, nullptr);

            const ovra::test::ScopedAllocationCount count;
            rig.network.process (b, nullptr);
            rig.network.renderVoice (d.d, round);
            node->processFrame (frame, numChannels);
            node->getParameter (1)->storeVoiceValue (2.0 + round);
            node->reset();
            rig.network.resetVoice (round);
            rig.network.process (b, nullptr);
            EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
        }
    }
}
} // namespace FilterNodeTest
