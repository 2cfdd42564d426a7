// The maths nodes through real networks: every operation in block form and in frame form
// (inside frame2_block) at several block sizes against a double-precision model rounded to
// float, the per-voice operand of the polyphonic forms, a "Value" modulated between the
// sub-blocks of a fixed-block container, the bypass crossfade, refused non-finite operands and
// allocation-free processing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/math/OpNode.h"

#include <cmath>
#include <limits>
#include <optional>

namespace OpNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;
namespace ops = vennet::math::Operations;

constexpr double sampleRate = 44100.0;
constexpr int length = 1100;
constexpr int blockSizes[] = { 1, 7, 64, 512 };
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

template <class Op, int NV = 1>
using OpNodeOf = OvraDspNodeBase<math::OpNode<Op, NV>>;

/** Two channels: the values the operations treat specially first (+-1, +-0, +-0.5, +-2), then two
    sines of different phase reaching +-1.5. `positive` takes the magnitudes (for sqrt and powers). */
Signal input (bool positive = false)
{
    const float special[] = { -1.0f, -0.0f, 0.0f, 1.0f, 0.5f, -0.5f, 2.0f, -2.0f, 1.0e-3f, -1.0e-3f };
    Signal x (2, std::vector<float> ((size_t) length));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const float s = i < (int) std::size (special) ? special[(size_t) i] * (c == 0 ? 1.0f : -1.0f)
                                                          : (float) (1.5 * std::sin (0.021 * i + 1.3 * c));
            x[(size_t) c][(size_t) i] = positive ? std::abs (s) : s;
        }

    return x;
}

juce::ValueTree opTree (const char* op, std::optional<double> value)
{
    auto tree = nodeTree ("op", juce::String ("math.") + op);
    return value ? withParameters (tree, { { "Value", *value, 0.0, 1.0 } }) : tree;
}

/** At most `ulps` float steps apart (0: equal); NaN matches NaN. */
bool near (float y, float expected, int ulps)
{
    if (std::isnan (expected) || std::isnan (y))
        return std::isnan (expected) && std::isnan (y);

    if (y == expected)
        return true;

    const float step = std::nextafter (std::abs (expected), std::numeric_limits<float>::infinity()) - std::abs (expected);
    return std::abs ((double) y - (double) expected) <= (double) ulps * (double) step;
}

using Model = double (*) (double s, double v);

struct Case
{
    const char* op;
    std::optional<double> value; // none: the tree has no parameter, the default applies
    bool positiveInput;
    Model model;
    int ulps;
};

const double piFloat = (double) 3.14159265358979323846f;

double same (double s, double) { return s; }
double silence (double, double) { return 0.0; }
double times (double s, double v) { return s * v; }
double plus (double s, double v) { return s + v; }
double minus (double s, double v) { return s - v; }
double divided (double s, double v) { return v > 0.0 ? s / v : 0.0; }
double tanhOf (double s, double v) { return std::tanh (v * s); }
double clipped (double s, double v) { return juce::jlimit (-v, v, s); }
double one (double, double) { return 1.0; }
double sinOf (double s, double) { return std::sin (s); }
double timesPi (double s, double) { return s * piFloat; }
double toModulation (double s, double) { return s * 0.5 + 0.5; }
double magnitude (double s, double) { return std::abs (s); }
double squared (double s, double) { return s * s; }
double root (double s, double) { return std::sqrt (s); }
double power (double s, double v) { return std::pow (s, v); }

// (node, operand, input, expected, float steps allowed): the library functions may differ from
// the rounded double result by a step or two, the arithmetic never.
const Case cases[] = {
    // The defaults leave the signal unchanged (clip for |s| <= 1: the sines reach 1.5).
    { "mul", {}, false, same, 0 },
    { "add", {}, false, same, 0 },
    { "sub", {}, false, same, 0 },
    { "div", {}, false, same, 0 },
    { "pow", {}, true, same, 0 },
    { "clip", {}, false, clipped, 0 },
    // Operand 0 silences mul, tanh, clip and div and makes pow output 1.
    { "mul", 0.0, false, silence, 0 },
    { "tanh", 0.0, false, silence, 0 },
    { "clip", 0.0, false, silence, 0 },
    { "div", 0.0, false, silence, 0 },
    { "pow", 0.0, false, one, 0 },
    // The operand at work.
    { "mul", 0.37, false, times, 0 },
    { "add", 0.37, false, plus, 0 },
    { "sub", 0.37, false, minus, 0 },
    { "div", 0.01, false, divided, 1 },
    { "div", 0.37, false, divided, 1 },
    { "tanh", 1.0, false, tanhOf, 3 },
    { "tanh", 0.37, false, tanhOf, 3 },
    { "clip", 0.3, false, clipped, 0 },
    { "clip", 1.0, false, clipped, 0 },
    { "pow", 0.37, true, power, 3 },
    { "pow", 1.0, false, power, 0 },
    // The operand is ignored.
    { "clear", {}, false, silence, 0 },
    { "clear", 0.6, false, silence, 0 },
    { "sin", {}, false, sinOf, 2 },
    { "sin", 0.0, false, sinOf, 2 },
    { "pi", {}, false, timesPi, 0 },
    { "pi", 0.6, false, timesPi, 0 },
    { "sig2mod", {}, false, toModulation, 0 },
    { "sig2mod", 1.0, false, toModulation, 0 },
    { "abs", {}, false, magnitude, 0 },
    { "abs", 0.6, false, magnitude, 0 },
    { "square", {}, false, squared, 0 },
    { "square", 0.0, false, squared, 0 },
    { "sqrt", {}, true, root, 0 },
    { "sqrt", 0.6, true, root, 0 },
};

/** The operation's default when the tree has none. */
double defaultOf (const juce::String& op)
{
    const std::pair<const char*, double> defaults[] = { { "mul", ops::mul::defaultValue },     { "add", ops::add::defaultValue },
                                                        { "sub", ops::sub::defaultValue },     { "div", ops::div::defaultValue },
                                                        { "tanh", ops::tanh::defaultValue },   { "clip", ops::clip::defaultValue },
                                                        { "clear", ops::clear::defaultValue }, { "sin", ops::sin::defaultValue },
                                                        { "pi", ops::pi::defaultValue },       { "sig2mod", ops::sig2mod::defaultValue },
                                                        { "abs", ops::abs::defaultValue },     { "square", ops::square::defaultValue },
                                                        { "sqrt", ops::sqrt::defaultValue },   { "pow", ops::pow::defaultValue } };

    for (const auto& [id, v] : defaults)
        if (op == id)
            return v;

    return nan;
}

bool hasPolyForm (const juce::String& op)
{
    return juce::StringArray { "mul", "add", "sub", "div", "tanh", "clip" }.contains (op);
}

TEST (OpNode, EveryOperationInBlocksAndFramesFollowsTheRoundedDoubleModel)
{
    // The operations' own defaults, 2 for sin and pi although outside 0 ... 1 (neither reads it).
    EXPECT_EQ (defaultOf ("sin"), 2.0);
    EXPECT_EQ (defaultOf ("pi"), 2.0);
    EXPECT_EQ (defaultOf ("square"), 1.0);
    EXPECT_EQ (defaultOf ("sig2mod"), 0.0);

    for (const auto& k : cases)
    {
        const auto x = input (k.positiveInput);
        const double v = k.value ? *k.value : defaultOf (k.op);
        Signal expected = x;

        // A result that is no finite number plays as 0.
        for (auto& channel : expected)
            for (auto& s : channel)
                if (s = (float) k.model ((double) s, (double) (float) v); ! std::isfinite (s))
                    s = 0.0f;

        for (const bool polyphonic : { false, true })
        {
            if (polyphonic && ! hasPolyForm (k.op))
                continue;

            for (const char* container : { "", "container.frame2_block" })
            {
                SCOPED_TRACE (juce::String (k.op) + " " + (k.value ? juce::String (*k.value) : juce::String ("default")) + ", "
                              + (polyphonic ? "poly" : "mono") + (*container != 0 ? ", frames" : ", blocks"));
                Rig rig (polyphonic);
                auto* parent = *container != 0 ? dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", container))) : &rig.root();
                ASSERT_NE (parent, nullptr);
                auto* node = rig.add (opTree (k.op, k.value), parent);
                ASSERT_NE (node, nullptr);
                EXPECT_EQ (node->isPolyphonic(), polyphonic);
                ASSERT_EQ (node->getNumParameters(), 1);
                // Held to the range 0 ... 1: the default 2 of sin and pi reads back as 1.
                EXPECT_EQ (node->getParameter (0)->getValue(), juce::jmin (v, 1.0));

                // The voice path of a polyphonic network is slow at one sample a block.
                for (const int blockSize : blockSizes)
                {
                    if (polyphonic && blockSize < 64)
                        continue;

                    SCOPED_TRACE ("block size " + juce::String (blockSize));
                    rig.network.prepareToPlay (sampleRate, blockSize);
                    const auto y = rig.render (x, blockSize);

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < length; ++i)
                        {
                            const float e = expected[(size_t) c][(size_t) i];
                            const float out = y[(size_t) c][(size_t) i];
                            ASSERT_TRUE (near (out, e, k.ulps))
                                << "channel " << c << " sample " << i << ": " << x[(size_t) c][(size_t) i] << " gave " << out << ", not " << e;

                            // abs in a block clears the sign bit, -0 included; a frame takes -s
                            // for s <= 0, which turns +0 into -0 (equal in value).
                            if (juce::String (k.op) == "abs" && *container == 0)
                            {
                                ASSERT_FALSE (std::signbit (out)) << "sample " << i;
                            }
                        }
                }

                // Nothing to process changes nothing.
                float sentinel[2][4] = { { 0.25f, -1.0f, 3.0f, -0.0f }, { 0.25f, -1.0f, 3.0f, -0.0f } };
                float* channels[2] = { sentinel[0], sentinel[1] };
                ProcessBlockData noSamples, noChannels;
                noSamples.data = noChannels.data = channels;
                noSamples.numChannels = 2;
                noChannels.numSamples = 4;
                node->process (noSamples);
                node->process (noChannels);
                node->processFrame (sentinel[0], 0);

                for (auto& channel : sentinel)
                    EXPECT_TRUE (channel[0] == 0.25f && channel[1] == -1.0f && channel[2] == 3.0f && std::signbit (channel[3]));
            }
        }
    }
}

TEST (OpNode, TheDomainResultsStayAsTheyAreAndBlockAndFrameClipAgreeForNonNegativeOperands)
{
    // Outside the domain: the float library's answers.
    float block[] = { -4.0f, -0.5f, 4.0f };
    float* channel[] = { block };
    ProcessBlockData d;
    d.data = channel;
    d.numChannels = 1;
    d.numSamples = 1;
    ops::sqrt::applyToBlock (d, 0.0f);
    EXPECT_TRUE (std::isnan (block[0]));
    channel[0] = block + 1;
    ops::pow::applyToBlock (d, 0.5f);
    EXPECT_TRUE (std::isnan (block[1]));
    float frame[] = { -4.0f, 0.0f };
    ops::sqrt::applyToFrame (frame, 1, 0.0f);
    EXPECT_TRUE (std::isnan (frame[0]));

    // Clip: every operand on a grid of samples, the two forms side by side; they differ only
    // where the operand is negative, which the parameter's range does not offer.
    for (const float v : { 0.0f, 0.01f, 0.3f, 1.0f, 2.5f })
    {
        std::vector<float> a, b;

        for (int i = -40; i <= 40; ++i)
            a.push_back ((float) i * 0.1f);

        b = a;
        float* p[] = { a.data() };
        ProcessBlockData all;
        all.data = p;
        all.numChannels = 1;
        all.numSamples = (int) a.size();
        ops::clip::applyToBlock (all, v);

        for (size_t i = 0; i < b.size(); i += 2)
            ops::clip::applyToFrame (b.data() + i, (int) juce::jmin ((size_t) 2, b.size() - i), v);

        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << "operand " << v << ", sample " << i;
    }
}

/** Sets a parameter once while the network renders the voice it is told, from inside the
    rendering as a per-voice modulation does. */
struct VoiceSetter : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "voice_setter"; }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData&) noexcept
    {
        if (target != nullptr && network->getVoiceIndex() == voice)
        {
            target->storeVoiceValue (value);
            target = nullptr;
        }
    }

    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    DspNetwork* network = nullptr;
    NodeBase::Parameter* target = nullptr;
    int voice = -1;
    double value = 0.0;
};

TEST (OpNode, ThePolyphonicOperandReachesTheFirstVoiceBeforePrepareEveryVoiceFromTheMessageThreadAndOneVoiceInsideItsRendering)
{
    Rig rig (true);
    auto* setter = new OvraDspNodeBase<VoiceSetter> (&rig.network, nodeTree ("setter", "test.voice_setter"));
    rig.root().addNode (setter);
    auto* node = dynamic_cast<OpNodeOf<ops::mul, 256>*> (rig.add (opTree ("mul", {})));
    ASSERT_NE (node, nullptr);
    auto& mul = node->getObject();
    auto* value = node->getParameter (0);

    auto everyVoiceIs = [&mul] (float v, int except = -1, float exception = 0.0f)
    {
        for (int voice = 0; voice < 256; ++voice)
            if (mul.getOperand (voice) != (voice == except ? exception : v))
                return ::testing::AssertionFailure() << "voice " << voice << " holds " << mul.getOperand (voice);

        return ::testing::AssertionSuccess();
    };

    // Before prepare there is no voice index: only the first slot is written.
    EXPECT_TRUE (everyVoiceIs (1.0f));
    value->storeVoiceValue (0.5);
    EXPECT_TRUE (everyVoiceIs (1.0f, 0, 0.5f));
    mul.setValue (0.4);
    EXPECT_TRUE (everyVoiceIs (1.0f, 0, 0.4f));

    // Prepare hands the parameter's value to every voice.
    rig.network.prepareToPlay (sampleRate, 64);
    EXPECT_TRUE (everyVoiceIs (0.5f));

    // From the message thread after prepare: every voice, straight into the object or through
    // the parameter (taken up by the next block).
    mul.setValue (0.125);
    EXPECT_TRUE (everyVoiceIs (0.125f));
    value->storeVoiceValue (0.25);
    const auto ones = Signal (2, std::vector<float> (64, 1.0f));
    auto y = rig.render (ones, 64, {}, 9);
    EXPECT_TRUE (everyVoiceIs (0.25f));
    EXPECT_EQ (y[1][63], 0.25f);

    // On the rendering thread while voice 3 renders: voice 3 alone, from that block on.
    setter->getObject().network = &rig.network;
    setter->getObject().voice = 3;
    setter->getObject().value = 0.75;
    setter->getObject().target = value;
    y = rig.render (ones, 64, {}, 2);
    EXPECT_EQ (y[0][0], 0.25f);
    EXPECT_NE (setter->getObject().target, nullptr) << "voice 2 sets nothing";
    y = rig.render (ones, 64, {}, 3);
    EXPECT_EQ (setter->getObject().target, nullptr);
    EXPECT_EQ (y[0][0], 0.75f);
    EXPECT_EQ (y[1][63], 0.75f);
    EXPECT_TRUE (everyVoiceIs (0.25f, 3, 0.75f));
    y = rig.render (ones, 64, {}, 4);
    EXPECT_EQ (y[1][63], 0.25f);

    // On the audio thread outside voice rendering: every voice.
    rig.audio.call ([&] { mul.setValue (0.5); });
    EXPECT_TRUE (everyVoiceIs (0.5f));

    // Outside voice rendering the voice index is -1: processing reads the last slot.
    setter->getObject().voice = 255;
    setter->getObject().value = 0.9;
    setter->getObject().target = value;
    rig.render (ones, 64, {}, 255);
    EXPECT_TRUE (everyVoiceIs (0.5f, 255, 0.9f));
    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 1.0f, 64);
    rig.audio.call ([&] { EXPECT_TRUE (rig.network.process (b, nullptr)); });
    EXPECT_EQ (b.getSample (1, 0), 0.9f);
    EXPECT_EQ (b.getSample (1, 63), 0.9f);
}

/** A modulation source that sends 0.25, 0.5, 0.75, 1, 0, 0.25, ... once per block or frame it
    sees, and leaves the signal alone. */
struct Stepper : public OvraDspBase
{
    static constexpr bool emitsModulation = true;
    static juce::Identifier getStaticId() { return "stepper"; }

    static double valueAt (int k) { return (double) (k % 5) * 0.25; }

    void addParameters (ParameterDataArray&) override {}
    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    bool handleModulation (double& v) noexcept
    {
        v = valueAt (++sent);
        return true;
    }

    int sent = 0;
};

TEST (OpNode, AValueModulatedInsideAFixedBlockContainerChangesTheOperandPerSubBlock)
{
    const auto x = input();

    for (const int blockSize : blockSizes)
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        Rig rig;
        auto* fix = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("fix", "container.fix16_block")));
        ASSERT_NE (fix, nullptr);
        auto* source = new OvraDspNodeBase<Stepper> (&rig.network, nodeTree ("stepper", "test.stepper"));
        fix->addNode (source);
        auto* node = rig.add (opTree ("mul", {}), fix);
        ASSERT_NE (node, nullptr);
        source->addModulationTarget (node->getParameter (0));
        rig.network.prepareToPlay (sampleRate, blockSize);
        ASSERT_EQ (source->getNumModulationTargets(), 1);

        const auto y = rig.render (x, blockSize);

        // The source runs first in each sub-block of at most 16 samples (a shorter block goes
        // whole): sub-block j is multiplied by the j-th value sent.
        const int subBlock = juce::jmin (16, blockSize);
        EXPECT_EQ (source->getObject().sent, (length + subBlock - 1) / subBlock);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const double v = Stepper::valueAt (i / subBlock + 1);
                ASSERT_NEAR (y[(size_t) c][(size_t) i], x[(size_t) c][(size_t) i] * v, 1.0e-6) << "sample " << i;
            }
    }
}

TEST (OpNode, ABypassRampMixesDryAndProcessedLinearlyOneStepPerSample)
{
    constexpr int period = 7 * 512;
    constexpr int total = 3 * period;
    constexpr double rampMs = 20.0;
    constexpr double operand = 0.8;
    const int steps = (int) std::floor (rampMs * 0.001 * sampleRate);
    Signal x (2, std::vector<float> ((size_t) total));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            x[(size_t) c][(size_t) i] = (float) (1.2 * std::sin (0.013 * i + c));

    // The weight of the processed signal: 1, down to 0 after the first change, up again after
    // the second, a linear step per sample.
    std::vector<double> weight;
    double w = 1.0;

    for (int i = 0; i < total; ++i)
    {
        const double target = i < 2 * period && i >= period ? 0.0 : 1.0;
        const int start = i >= 2 * period ? 2 * period : period;
        const int k = i - start + 1;

        if (i >= period)
            w = k >= steps ? target : (1.0 - target) + (target - (1.0 - target)) * (double) k / (double) steps;

        weight.push_back (w);
    }

    for (const char* container : { "", "container.frame2_block" })
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (*container != 0 ? "frames" : "blocks") + ", block size " + juce::String (blockSize));
            Rig rig;
            auto* parent = *container != 0 ? dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", container))) : &rig.root();
            ASSERT_NE (parent, nullptr);
            auto tree = opTree ("tanh", operand);
            tree.setProperty (PropertyIds::BypassRampTimeMs, rampMs, nullptr);
            ASSERT_NE (rig.add (tree, parent), nullptr);
            rig.network.prepareToPlay (sampleRate, blockSize);

            Signal y (2);

            for (int part = 0; part < 3; ++part)
            {
                if (part > 0)
                    tree.setProperty (PropertyIds::Bypassed, part == 1, nullptr);

                Signal piece (2);

                for (int c = 0; c < 2; ++c)
                    piece[(size_t) c].assign (x[(size_t) c].begin() + part * period, x[(size_t) c].begin() + (part + 1) * period);

                const auto out = rig.render (piece, blockSize);

                for (int c = 0; c < 2; ++c)
                    y[(size_t) c].insert (y[(size_t) c].end(), out[(size_t) c].begin(), out[(size_t) c].end());
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < total; ++i)
                {
                    const double dry = x[(size_t) c][(size_t) i];
                    const double wet = std::tanh (operand * dry);
                    const double expected = dry * (1.0 - weight[(size_t) i]) + wet * weight[(size_t) i];
                    ASSERT_NEAR (y[(size_t) c][(size_t) i], expected, 2.0e-5) << "sample " << i;

                    // Bypassed without a ramp the block passes bit for bit.
                    if (i >= period + steps && i < 2 * period)
                    {
                        ASSERT_EQ (y[(size_t) c][(size_t) i], x[(size_t) c][(size_t) i]) << "sample " << i;
                    }
                }
        }
}

TEST (OpNode, AValueThatIsNoFiniteFloatLeavesThePreviousOperandAndTheSignalFinite)
{
    // Through the parameter (a script or a connection) and straight into the object (a compiled
    // network): NaN, infinities and doubles beyond the float range.
    struct Hostile
    {
        const char* what;
        double v;
    };

    const Hostile hostile[] = { { "NaN", nan }, { "+inf", inf }, { "-inf", -inf }, { "1e300", 1.0e300 }, { "-1e39", -1.0e39 } };

    // The operations whose output a finite operand keeps finite for the input at hand.
    const std::pair<const char*, Model> finiteOps[] = { { "mul", times },    { "add", plus },     { "sub", minus },
                                                         { "div", divided }, { "tanh", tanhOf }, { "clip", clipped },
                                                         { "pow", power } };

    for (const auto& [op, model] : finiteOps)
    {
        SCOPED_TRACE (op);
        Rig rig;
        auto* node = rig.add (opTree (op, 0.5));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        const auto x = input (juce::String (op) == "pow");
        Signal in (2);

        for (int c = 0; c < 2; ++c)
            in[(size_t) c].assign (x[(size_t) c].begin(), x[(size_t) c].begin() + 64);

        double operand = 0.5;

        for (const auto& h : hostile)
        {
            SCOPED_TRACE (h.what);
            // The parameter refuses what is not finite and holds a huge finite value to its
            // range, 0 to 1.
            node->getParameter (0)->storeVoiceValue (h.v);

            if (std::isfinite (h.v))
                operand = juce::jlimit (0.0, 1.0, h.v);

            const auto y = rig.render (in, 64);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                {
                    const float out = y[(size_t) c][(size_t) i];
                    ASSERT_TRUE (std::isfinite (out)) << "sample " << i;
                    ASSERT_TRUE (near (out, (float) model ((double) in[(size_t) c][(size_t) i], operand), 3)) << "sample " << i;
                }
        }
    }

    math::OpNode<ops::mul, 256> poly;
    math::OpNode<ops::pow, 1> mono;
    poly.setValue (0.3);
    mono.setValue (0.3);

    for (const auto& h : hostile)
    {
        poly.setValue (h.v);
        mono.setValue (h.v);
        EXPECT_EQ (poly.getCurrentOperand(), 0.3f) << h.what;
        EXPECT_EQ (mono.getCurrentOperand(), 0.3f) << h.what;
    }

    // The largest float is still a float.
    mono.setValue ((double) std::numeric_limits<float>::max());
    EXPECT_EQ (mono.getCurrentOperand(), std::numeric_limits<float>::max());
}

TEST (OpNode, BlocksFramesRampsAndVoicesOfMathsAndMidSideNodesAllocateNothing)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Rig rig (polyphonic);
        auto tree = opTree ("tanh", 0.5);
        auto* node = rig.add (tree);
        auto* frames = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("frames", "container.frame2_block")));
        ASSERT_TRUE (node != nullptr && frames != nullptr);
        auto* inFrames = rig.add (opTree ("sqrt", {}), frames);
        ASSERT_NE (inFrames, nullptr);
        ASSERT_NE (rig.add (nodeTree ("encode", "routing.ms_encode"), frames), nullptr);
        ASSERT_NE (rig.add (nodeTree ("decode", "routing.ms_decode")), nullptr);
        rig.network.prepareToPlay (sampleRate, 512);

        juce::AudioSampleBuffer b (2, 512);
        b.clear();
        Block d (b);
        std::array<float, 2> frame { 0.1f, 0.2f };

        for (int round = 0; round < 4; ++round)
        {
            // A new operand and a bypass change for the renderer to take up inside the count.
            node->getParameter (0)->storeVoiceValue (0.1 * round);
            tree.setProperty (PropertyIds::Bypassed, round % 2 == 1, nullptr);

            rig.audio.call ([&]
                            {
                                const ovra::test::ScopedAllocationCount count;
                                rig.network.process (b, nullptr);
                                rig.network.renderVoice (d.d, round);
                                node->processFrame (frame.data(), 2);
                                rig.network.resetVoice (round);
                                rig.network.process (b, nullptr);
                                EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
                            });
        }
    }
}
} // namespace OpNodeTest
