#include "vq_modules/nodes/meta/TransientDesigner.h"

#include "vq_modules/nodes/meta/NetworkSnippets.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vennet::meta::transient_designer_impl
{
namespace
{
/** The skew of the followers' time targets: the middle of a 0 ... 1000 ms range is 50 ms. */
constexpr double timeSkew = 0.231378;

/** The range the peak's value maps into on the dynamic gain: -18 ... +18 dB. */
const juce::NormalisableRange<double> dynamicGainRange { -18.0, 18.0, 0.1, 1.0 };

ParameterData makeParameter (const char* id, juce::NormalisableRange<double> range, double defaultValue)
{
    ParameterData p (id, range);
    p.setDefaultValue (defaultValue);
    return p;
}

/** The value as the parameter's own range normalises it, held at 0 ... 1. */
double normalised (const juce::NormalisableRange<double>& range, double v) noexcept
{
    return juce::jlimit (0.0, 1.0, range.convertTo0to1 (juce::jlimit (range.start, range.end, v)));
}

/** True when no sample of either run is an infinity or a NaN: a test of the exponent bits, which
    the compiler runs on several samples at once. */
bool allFinite (const float* a, const float* b, int n) noexcept
{
    constexpr juce::uint32 exponentBits = 0x7f800000u;
    juce::uint32 nonFinite = 0;

    for (int i = 0; i < n; ++i)
    {
        juce::uint32 x, y;
        std::memcpy (&x, a + i, sizeof (x));
        std::memcpy (&y, b + i, sizeof (y));
        nonFinite |= (juce::uint32) ((x & exponentBits) == exponentBits) | (juce::uint32) ((y & exponentBits) == exponentBits);
    }

    return nonFinite == 0;
}

void finish (ParameterDataArray& data, ParameterData p)
{
    p.callback (p.defaultValue);
    data.add (std::move (p));
}
} // namespace

struct instance::Objects : hardcoded_pimpl::Implementation
{
    HighPass inputHighPass;
    Gain analysisGain;
    Pow power;
    routing::MsDecoder decode;
    Mul monoLeft;
    Clear monoRight;
    routing::MsEncoder encode;
    Clip analysisClip;
    Follower fastFollower;
    Follower slowFollower;
    Mul inverter;
    Mul ratio;
    Add offset;
    Clip clip;
    Peak peak;
    Clear analysisClear;
    Gain compensateGain;
    Gain dynamicGain;

    /** The eighteen objects in the order of the network. */
    std::array<OvraDspBase*, 18> all() noexcept
    {
        return { &inputHighPass, &analysisGain, &power, &decode, &monoLeft, &monoRight, &encode, &analysisClip, &fastFollower,
                 &slowFollower, &inverter, &ratio, &offset, &clip, &peak, &analysisClear, &compensateGain, &dynamicGain };
    }
};

instance::instance() { pimpl = std::make_unique<Objects>(); }

instance::Objects& instance::objects() const noexcept { return implementationAs<Objects>(); }

instance::HighPass& instance::getInputHighPass() noexcept { return objects().inputHighPass; }
instance::Gain& instance::getAnalysisGain() noexcept { return objects().analysisGain; }
instance::Follower& instance::getFastFollower() noexcept { return objects().fastFollower; }
instance::Follower& instance::getSlowFollower() noexcept { return objects().slowFollower; }
instance::Mul& instance::getRatio() noexcept { return objects().ratio; }
instance::Peak& instance::getPeak() noexcept { return objects().peak; }
instance::Gain& instance::getCompensateGain() noexcept { return objects().compensateGain; }
instance::Gain& instance::getDynamicGain() noexcept { return objects().dynamicGain; }

void instance::addParameters (ParameterDataArray& data)
{
    auto& o = objects();

    const char* ids[] = { "input_hp", "analysis_gain", "pow", "ms_decode", "mul", "clear", "ms_encode1", "clip1", "fast_follower",
                          "slow_follower", "inverter", "ratio", "add", "clip", "peak", "analysis_clear", "compensate_gain", "dynamic_gain" };
    const auto objectsInOrder = o.all();

    for (size_t i = 0; i < objectsInOrder.size(); ++i)
        registerNode (objectsInOrder[i], ids[i]);

    const std::pair<const char*, double> defaults[] = {
        { "input_hp.Frequency", 93.9 },
        { "input_hp.Q", 1.0 },
        { "input_hp.Gain", 0.0 },
        { "input_hp.Smoothing", 0.01 },
        { "input_hp.Mode", 1.0 },
        { "analysis_gain.Gain", 2.0 },
        { "analysis_gain.Smoothing", 20.0 },
        { "pow.Value", 1.0 },
        { "mul.Value", 1.0 },
        { "clear.Value", 0.0 },
        { "clip1.Value", 1.0 },
        { "fast_follower.Attack", 0.0 },
        { "fast_follower.Release", 160.035 },
        { "slow_follower.Attack", 5.49735 },
        { "slow_follower.Release", 160.035 },
        { "inverter.Value", -1.0 },
        { "ratio.Value", 0.01 },
        { "add.Value", 0.5 },
        { "clip.Value", 1.0 },
        { "analysis_clear.Value", 0.0 },
        { "compensate_gain.Gain", -0.03 },
        { "compensate_gain.Smoothing", 20.0 },
        { "dynamic_gain.Gain", 0.0138037 },
        { "dynamic_gain.Smoothing", 6.535 },
    };

    for (const auto& [id, value] : defaults)
        setParameterDefault (id, value);

    for (const char* gain : { "analysis_gain", "compensate_gain", "dynamic_gain" })
    {
        setNodeProperty (juce::String (gain) + ".ResetValue", 0, false);
        setNodeProperty (juce::String (gain) + ".UseResetValue", 0, false);
    }

    // A peak value v gives -18 + 36 v dB on the signal branch. The peak sends on every frame:
    // the gain's setter is called directly with the mapped value, as its entry would (the
    // range is not 0 ... 1, so the entry maps its input), one indirection per frame instead of
    // three.
    jassert (getParameter ("dynamic_gain.Gain", dynamicGainRange).convertsNormalisedInput);
    setInternalModulationParameter (&o.peak, [&gain = o.dynamicGain] (double v) { gain.setGain (dynamicGainRange.convertFrom0to1 (v)); });

    {
        auto p = makeParameter ("Analysis Gain", { -12.0, 12.0, 0.1, 1.0 }, 2.0);
        const auto gain = getParameter ("analysis_gain.Gain", { -12.0, 12.0, 0.1, 1.0 });
        p.setCallback ([gain, range = p.range] (double v) { gain (normalised (range, v)); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Attack", { 0.0, 100.0, 1.0, 1.0 }, 30.0);
        const auto attack = getParameter ("slow_follower.Attack", { 0.0, 1000.0, 0.1, timeSkew });
        p.setCallback ([attack, range = p.range] (double v) { attack (normalised (range, v)); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Release", { 100.0, 1000.0, 1.0, 1.0 }, 689.0);
        const auto fast = getParameter ("fast_follower.Release", { 0.0, 1000.0, 0.1, timeSkew });
        const auto slow = getParameter ("slow_follower.Release", { 0.0, 1000.0, 0.1, timeSkew });
        p.setCallback ([fast, slow, range = p.range] (double v)
                       {
                           const double x = normalised (range, v);
                           fast (x);
                           slow (x);
                       });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Transients", { -1.0, 1.0, 0.01, 1.0 }, 0.01);
        const auto ratio = getParameter ("ratio.Value", { -1.0, 1.0, 0.01, 1.0 });
        const auto compensate = getParameter ("compensate_gain.Gain", { -3.0, 3.0, 0.1, 1.0 });
        const auto smoothing = getParameter ("dynamic_gain.Smoothing", { 3.0, 10.0, 0.1, 1.0 });
        p.setCallback ([ratio, compensate, smoothing, range = p.range] (double v)
                       {
                           const double x = normalised (range, v);
                           ratio (x);
                           compensate (1.0 - x);
                           smoothing (x);
                       });
        finish (data, std::move (p));
    }
}

void instance::initialise (NodeBase* node)
{
    for (auto* object : objects().all())
        object->initialise (node);

    hardcoded_base::initialise (node);
}

void instance::prepare (PrepareSpecs specs)
{
    auto& o = objects();
    auto stereo = specs;
    stereo.numChannels = 2;
    auto mono = stereo;
    mono.numChannels = 1;

    for (auto* object : o.all())
    {
        // The bypassed compensation gain is never prepared.
        if (object == &o.compensateGain)
            continue;

        object->prepare (object == &o.monoLeft || object == &o.monoRight ? mono : stereo);
    }
}

void instance::handleEvent (ovra::OvraEvent& e)
{
    auto& o = objects();

    for (auto* object : o.all())
        if (object != &o.compensateGain)
            object->handleEvent (e);
}

void instance::processFrame2 (float* frame) noexcept
{
    auto& o = objects();
    float signal[2] = { frame[0], frame[1] };

    o.inputHighPass.processFrame (frame, 2);
    o.analysisGain.processFrame (frame, 2);
    o.power.processFrame (frame, 2);
    o.decode.processFrame (frame, 2);
    o.monoLeft.processFrame (frame, 1);
    o.monoRight.processFrame (frame + 1, 1);
    o.encode.processFrame (frame, 2);
    o.analysisClip.processFrame (frame, 2);

    // The envelopes' split: the fast one in place, the slow one (inverted) on a copy, added.
    float slow[2] = { frame[0], frame[1] };
    o.fastFollower.processFrame (frame, 2);
    o.slowFollower.processFrame (slow, 2);
    o.inverter.processFrame (slow, 2);
    frame[0] += slow[0];
    frame[1] += slow[1];

    o.ratio.processFrame (frame, 2);
    o.offset.processFrame (frame, 2);
    o.clip.processFrame (frame, 2);
    o.peak.getObject().processFrame (frame, 2);
    o.peak.step();
    o.analysisClear.processFrame (frame, 2);

    o.dynamicGain.processFrame (signal, 2);
    frame[0] += signal[0];
    frame[1] += signal[1];
}

template <int NumChannels>
void instance::processBlock (float* left, float* right, int numSamples) noexcept
{
    auto& o = objects();
    auto& highPass = o.inputHighPass.getFilter();

    // The same frames as processFrame2, in passes over pieces of the block, each a loop without
    // calls where it can be: the analysis branch of every frame first (it never hears the signal
    // branch), then the peaks into the dynamic gain on the signal. The operands are read once
    // per block (a block sees the old or the new one) and the ramps and envelopes run on copies
    // that stay in registers.
    const float exponent = o.power.getCurrentOperand();
    const float monoFactor = o.monoLeft.getCurrentOperand();
    const float inputLimit = o.analysisClip.getCurrentOperand();
    const float inversion = o.inverter.getCurrentOperand();
    const float ratio = o.ratio.getCurrentOperand();
    const float offset = o.offset.getCurrentOperand();
    const float limit = o.clip.getCurrentOperand();
    auto analysisRamp = o.analysisGain.getSmoother();
    auto& peak = o.peak.getObject();

    // The peak's value maps onto the dynamic gain's linear range with the two operations the
    // range performs (see addParameters), without its checks for a custom mapping and a skew.
    const double gainStart = dynamicGainRange.start;
    const double gainSpan = dynamicGainRange.end - dynamicGainRange.start;
    jassert (dynamicGainRange.skew == 1.0 && ! dynamicGainRange.symmetricSkew);

    constexpr int pieceLength = 64;
    float filteredLeft[pieceLength], filteredRight[pieceLength];
    float levels[pieceLength], fastEnvelopes[pieceLength], slowEnvelopes[pieceLength], peaks[pieceLength];
    double decibels[pieceLength];

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const int n = juce::jmin (pieceLength, numSamples - start);

        // The high-pass over the piece first, its state in registers (a one-channel block
        // feeds its second channel silence, as a frame does).
        std::copy (left + start, left + start + n, filteredLeft);

        if constexpr (NumChannels > 1)
            std::copy (right + start, right + start + n, filteredRight);
        else
            std::fill (filteredRight, filteredRight + n, 0.0f);

        highPass.processFrames2 (filteredLeft, filteredRight, n);

        // A ramp at rest gives its target on every frame.
        if (analysisRamp.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                const float g = analysisRamp.getNextValue();
                filteredLeft[i] *= g;
                filteredRight[i] *= g;
            }
        }
        else
        {
            const float g = analysisRamp.getTargetValue();

            for (int i = 0; i < n; ++i)
            {
                filteredLeft[i] *= g;
                filteredRight[i] *= g;
            }
        }

        // Raising to the power 1 changes nothing, so with that exponent the node's work is only
        // its zeroing (and counting) of samples that are no finite number: with none of them it
        // is skipped for the piece.
        if (exponent != 1.0f || ! allFinite (filteredLeft, filteredRight, n))
        {
            for (int i = 0; i < n; ++i)
            {
                float frame[2] = { filteredLeft[i], filteredRight[i] };
                o.power.processFrame (frame, 2);
                filteredLeft[i] = frame[0];
                filteredRight[i] = frame[1];
            }
        }

        // The decoder's left output (the sum) scaled, its right one cleared: the encoder then
        // gives (x + 0) / 2 and (x - 0) / 2, equal but for the sign of a zero (or both NaN), so
        // both clip to the same magnitude. One channel is carried from here. Both followers
        // hear the same frame, so the same loudest magnitude; each writes its envelope into
        // both channels, which stay equal from here on. No frame waits on another here.
        for (int i = 0; i < n; ++i)
        {
            float x = filteredLeft[i] + filteredRight[i];
            Mul::Operation::applyToFrame (&x, 1, monoFactor);
            float mid = (x + 0.0f) * 0.5f;
            Clip::Operation::applyToFrame (&mid, 1, inputLimit);
            levels[i] = juce::jmax (0.0f, std::abs (mid));
        }

        // The followers alone, so that their two envelopes are all a frame waits on. The clip
        // above holds every level at a finite magnitude (a NaN clips to the limit), so followers
        // whose steps keep a finite envelope finite need no check per frame and run on copies.
        if (o.fastFollower.stepsStayFinite() && o.slowFollower.stepsStayFinite())
        {
            auto fastState = o.fastFollower.getFollower();
            auto slowState = o.slowFollower.getFollower();

            for (int i = 0; i < n; ++i)
            {
                fastEnvelopes[i] = fastState.process (levels[i]);
                slowEnvelopes[i] = slowState.process (levels[i]);
            }

            o.fastFollower.setEnvelope (fastState.envelope);
            o.slowFollower.setEnvelope (slowState.envelope);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                fastEnvelopes[i] = o.fastFollower.processLevel (levels[i]);
                slowEnvelopes[i] = o.slowFollower.processLevel (levels[i]);
            }
        }

        // Their difference to the peak's value and its place on the dynamic gain's range.
        for (int i = 0; i < n; ++i)
        {
            float slow = slowEnvelopes[i];
            float fast = fastEnvelopes[i];
            Mul::Operation::applyToFrame (&slow, 1, inversion);
            fast += slow;

            Mul::Operation::applyToFrame (&fast, 1, ratio);
            Add::Operation::applyToFrame (&fast, 1, offset);
            Clip::Operation::applyToFrame (&fast, 1, limit);
            peaks[i] = fast;
            decibels[i] = gainStart + gainSpan * juce::jlimit (0.0, 1.0, core::peak::frameMagnitude (&fast, 1));
        }

        if (n > 0)
            peak.processFrame (peaks + n - 1, 1);

        // What the peak's output does with each value (see addParameters), frame by frame: the
        // ramp's steps wait on each other, the conversions do not, so each conversion overlaps
        // the ramp's steps before it. The range's levels lie above -100 dB with factors a float
        // holds, and a clipped value measures no NaN, so the gain accepts each of them: its
        // checks are left out here.
        jassert (dynamicGainRange.start > -100.0 && dynamicGainRange.end < 300.0);
        auto gainRamp = o.dynamicGain.getSmoother();
        double lastFactor = o.dynamicGain.getGain();

        for (int i = 0; i < n; ++i)
        {
            lastFactor = Gain::factorOfAudibleLevel (decibels[i]);
            gainRamp.setTargetValue ((float) lastFactor);

            // The cleared analysis branch adds 0 to the signal.
            const float g = gainRamp.getNextValue();
            left[start + i] = 0.0f + left[start + i] * g;

            if constexpr (NumChannels > 1)
                right[start + i] = 0.0f + right[start + i] * g;
        }

        o.dynamicGain.setFactorOn (lastFactor);
        o.dynamicGain.getSmoother() = gainRamp;

        if (n > 0)
            o.peak.setSentValue (peak.getPeakValue());
    }

    o.analysisGain.getSmoother() = analysisRamp;
}

void instance::process (ProcessBlockData& d) noexcept
{
    const int n = juce::jmin (2, d.numChannels);

    if (n == 2)
        processBlock<2> (d.data[0], d.data[1], d.numSamples);
    else if (n == 1)
        processBlock<1> (d.data[0], nullptr, d.numSamples);
}

void instance::processFrame (float* frame, int numChannels) noexcept
{
    const int n = juce::jmin (2, numChannels);

    if (n < 1)
        return;

    float frame2[2] = { frame[0], n > 1 ? frame[1] : 0.0f };
    processFrame2 (frame2);

    for (int c = 0; c < n; ++c)
        frame[c] = frame2[c];
}

void instance::reset() noexcept
{
    auto& o = objects();
    o.inputHighPass.reset();
    o.analysisGain.reset();
    o.fastFollower.reset();
    o.slowFollower.reset();
    o.peak.reset();
    o.peak.getObject().reset();
    o.dynamicGain.reset();
}

juce::String instance::getSnippetText() const
{
    return getNetworkSnippet (NetworkSnippet::transientDesigner);
}
} // namespace vennet::meta::transient_designer_impl
