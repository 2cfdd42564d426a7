#include "vq_modules/nodes/meta/Tremolo.h"

#include "vq_modules/nodes/meta/NetworkSnippets.h"

#include <algorithm>
#include <array>

namespace vennet::meta::tremolo_impl
{
namespace
{
/** The range every internal modulation maps into: -100 ... 0 dB with the gain parked near 0 dB
    for most of the way (0.5 gives -6.1 dB). */
const juce::NormalisableRange<double> modulatedGainRange { -100.0, 0.0, 0.1, 11.0 };

/** The skew of the oscillator's target: the middle of "Frequency" gives about 0.6 Hz. */
constexpr double frequencySkew = 0.229905;

ParameterData makeParameter (const char* id, double defaultValue)
{
    ParameterData p (id, { 0.0, 1.0, 0.01, 1.0 });
    p.setDefaultValue (defaultValue);
    return p;
}

/** The value as its own range 0 ... 1 normalises it (held inside the range). */
double normalised (double v) noexcept
{
    return juce::jlimit (0.0, 1.0, v);
}

void finish (ParameterDataArray& data, ParameterData p)
{
    p.callback (p.defaultValue);
    data.add (std::move (p));
}

ProcessBlockData monoBlock (float*& channel, int numSamples) noexcept
{
    ProcessBlockData d;
    d.data = &channel;
    d.numChannels = 1;
    d.numSamples = numSamples;
    return d;
}
} // namespace

struct instance::Objects : hardcoded_pimpl::Implementation
{
    Mul input;
    Oscillator oscillator;
    Mul stereoDepth;
    Sig2Mod stereoMap;
    Peak stereoPeak;
    Mul monoDepth;
    Sig2Mod monoMap;
    Peak monoPeak;
    Gain monoGain;
    Gain leftGain;
    Gain rightGain;

    /** The longest control block prepared so far. */
    int controlLength = 0;

    int frameCounter = 0;

    /** Every inner object in the order of the network. */
    std::array<OvraDspBase*, 11> all() noexcept
    {
        return { &input, &oscillator, &stereoDepth, &stereoMap, &stereoPeak, &monoDepth, &monoMap, &monoPeak, &monoGain, &leftGain, &rightGain };
    }
};

instance::instance() { pimpl = std::make_unique<Objects>(); }

instance::Objects& instance::objects() const noexcept { return implementationAs<Objects>(); }

instance::Mul& instance::getInput() noexcept { return objects().input; }
instance::Oscillator& instance::getOscillator() noexcept { return objects().oscillator; }
instance::Mul& instance::getStereoDepth() noexcept { return objects().stereoDepth; }
instance::Peak& instance::getStereoPeak() noexcept { return objects().stereoPeak; }
instance::Mul& instance::getMonoDepth() noexcept { return objects().monoDepth; }
instance::Peak& instance::getMonoPeak() noexcept { return objects().monoPeak; }
instance::Gain& instance::getMonoGain() noexcept { return objects().monoGain; }
instance::Gain& instance::getLeftGain() noexcept { return objects().leftGain; }
instance::Gain& instance::getRightGain() noexcept { return objects().rightGain; }
int instance::getFrameCounter() const noexcept { return objects().frameCounter; }

void instance::addParameters (ParameterDataArray& data)
{
    auto& o = objects();

    registerNode (&o.input, "mul");
    registerNode (&o.oscillator, "oscillator");
    registerNode (&o.stereoDepth, "stereo_tremolo");
    registerNode (&o.stereoMap, "sig2mod");
    registerNode (&o.stereoPeak, "peak");
    registerNode (&o.monoDepth, "mono_tremolo");
    registerNode (&o.monoMap, "sig2mod1");
    registerNode (&o.monoPeak, "peak1");
    registerNode (&o.monoGain, "mono_gain");
    registerNode (&o.leftGain, "left_gain");
    registerNode (&o.rightGain, "right_gain");

    setParameterDefault ("mul.Value", 4.04);
    setParameterDefault ("oscillator.Mode", 0.0);
    setParameterDefault ("oscillator.Frequency", 7.26824);
    setParameterDefault ("oscillator.Freq Ratio", 1.0);
    setParameterDefault ("stereo_tremolo.Value", 0.0);
    setParameterDefault ("sig2mod.Value", 0.0);
    setParameterDefault ("mono_tremolo.Value", 0.0);
    setParameterDefault ("sig2mod1.Value", 0.0);
    setParameterDefault ("mono_gain.Gain", -6.10691);
    setParameterDefault ("mono_gain.Smoothing", 20.0);
    setParameterDefault ("left_gain.Gain", -0.0574055);
    setParameterDefault ("left_gain.Smoothing", 40.0);
    setParameterDefault ("right_gain.Gain", -36.9161);
    setParameterDefault ("right_gain.Smoothing", 29.0);

    setNodeProperty ("oscillator.UseMidi", false, false);

    for (const char* gain : { "mono_gain", "left_gain", "right_gain" })
    {
        setNodeProperty (juce::String (gain) + ".ResetValue", 0, false);
        setNodeProperty (juce::String (gain) + ".UseResetValue", 0, false);
    }

    // The stereo peak pans: p to the left gain, 1 - p to the right one.
    {
        // The gains' setters are called directly with the mapped values, as their entries
        // would (the range is not 0 ... 1, so the entries map their input): one indirection per
        // value instead of three.
        jassert (getParameter ("left_gain.Gain", modulatedGainRange).convertsNormalisedInput);
        setInternalModulationParameter (&o.stereoPeak, [&left = o.leftGain, &right = o.rightGain] (double p)
                                        {
                                            left.setGain (modulatedGainRange.convertFrom0to1 (p));
                                            right.setGain (modulatedGainRange.convertFrom0to1 (1.0 - p));
                                        });

        setInternalModulationParameter (&o.monoPeak, [&mono = o.monoGain] (double q) { mono.setGain (modulatedGainRange.convertFrom0to1 (q)); });
    }

    const juce::Identifier setValue ("SetValue"), multiply ("Multiply");

    {
        auto p = makeParameter ("Frequency", 0.89);
        const auto frequency = getParameter ("oscillator.Frequency", { 0.1, 12.0, 0.1, frequencySkew });
        p.setCallback ([frequency] (double v) { frequency (normalised (v)); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Stereo Amount", 0.0);
        const auto stereo = getParameter ("stereo_tremolo.Value", { 0.0, 1.0, 0.01, 1.0 });
        auto* monoScale = getCombinedParameter ("mono_tremolo.Value", { 0.0, 1.0, 0.01, 1.0 }, multiply);
        monoScale->addConversion ("SubtractFromOne", multiply);

        p.setCallback ([stereo, monoScale] (double v)
                       {
                           const double x = normalised (v);
                           stereo (x);
                           monoScale->Multiply (x);
                       });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Mono Amount", 0.0);
        auto* monoDepth = getCombinedParameter ("mono_tremolo.Value", { 0.0, 1.0, 0.01, 1.0 }, setValue);
        p.setCallback ([monoDepth] (double v) { monoDepth->SetValue (normalised (v)); });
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
    o.input.prepare (specs);

    auto control = specs;
    control.numChannels = 1;
    control.blockSize = specs.blockSize / controlRateDivider;
    control.sampleRate = specs.sampleRate * 0.125;

    for (auto* object : std::initializer_list<OvraDspBase*> { &o.oscillator, &o.stereoDepth, &o.stereoMap, &o.stereoPeak, &o.monoDepth, &o.monoMap, &o.monoPeak })
        object->prepare (control);

    o.controlLength = juce::jmax (o.controlLength, control.blockSize);

    o.monoGain.prepare (specs);

    auto side = specs;
    side.numChannels = 1;
    o.leftGain.prepare (side);
    o.rightGain.prepare (side);
}

void instance::handleEvent (ovra::OvraEvent& e)
{
    for (auto* object : objects().all())
        object->handleEvent (e);
}

void instance::runModulation (int n) noexcept
{
    auto& o = objects();

    // The control block sample by sample through both branches of the split, each keeping its
    // largest magnitude, which its peak sends once for the block: the same values as the chain
    // run over a control buffer per object, without a buffer pass (and a library call) per
    // object on a few samples. Only the peaks are heard, so the branches' sum is never formed.
    const float stereoDepth = o.stereoDepth.getCurrentOperand();
    const float monoDepth = o.monoDepth.getCurrentOperand();
    float stereoPeak = 0.0f, monoPeak = 0.0f;

    // The oscillator fills pieces of a cleared local buffer, one call per piece.
    constexpr int pieceLength = 64;
    float piece[pieceLength];

    for (int start = 0; start < n; start += pieceLength)
    {
        const int length = juce::jmin (pieceLength, n - start);
        std::fill (piece, piece + length, 0.0f);
        float* signal = piece;
        auto chain = monoBlock (signal, length);
        o.oscillator.process (chain);

        for (int k = 0; k < length; ++k)
        {
            float p = piece[k];
            Mul::Operation::applyToFrame (&p, 1, stereoDepth);
            Sig2Mod::Operation::applyToFrame (&p, 1, 0.0f);
            stereoPeak = juce::jmax (stereoPeak, std::abs (p));

            float q = piece[k];
            Mul::Operation::applyToFrame (&q, 1, monoDepth);
            Sig2Mod::Operation::applyToFrame (&q, 1, 0.0f);
            monoPeak = juce::jmax (monoPeak, std::abs (q));
        }
    }

    o.stereoPeak.getObject().processFrame (&stereoPeak, 1);
    o.stereoPeak.step();
    o.monoPeak.getObject().processFrame (&monoPeak, 1);
    o.monoPeak.step();
}

void instance::runModulationFrame() noexcept
{
    auto& o = objects();
    float b = 0.0f;
    o.oscillator.processFrame (&b, 1);

    float p = b;
    o.stereoDepth.processFrame (&p, 1);
    o.stereoMap.processFrame (&p, 1);
    o.stereoPeak.getObject().processFrame (&p, 1);
    o.stereoPeak.step();

    float q = b;
    o.monoDepth.processFrame (&q, 1);
    o.monoMap.processFrame (&q, 1);
    o.monoPeak.getObject().processFrame (&q, 1);
    o.monoPeak.step();
}

void instance::processStereo (ProcessBlockData& d) noexcept
{
    auto& o = objects();
    const float input = o.input.getCurrentOperand();

    // Local copies keep the three ramps in registers and let them advance side by side; each
    // sample takes the same products in the same order as the stages one after the other.
    auto mono = o.monoGain.getSmoother();
    auto left = o.leftGain.getSmoother();
    auto right = o.rightGain.getSmoother();
    float* l = d.data[0];
    float* r = d.data[1];
    const int numSamples = d.numSamples;

    if (! mono.isSmoothing() && ! left.isSmoothing() && ! right.isSmoothing())
    {
        const float m = mono.getCurrentValue(), gl = left.getCurrentValue(), gr = right.getCurrentValue();

        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = ((l[i] * input) * m) * gl;
            r[i] = ((r[i] * input) * m) * gr;
        }

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mono.getNextValue();
        l[i] = ((l[i] * input) * m) * left.getNextValue();
        r[i] = ((r[i] * input) * m) * right.getNextValue();
    }

    o.monoGain.getSmoother() = mono;
    o.leftGain.getSmoother() = left;
    o.rightGain.getSmoother() = right;
}

void instance::process (ProcessBlockData& d) noexcept
{
    auto& o = objects();

    // A block longer than the prepared one modulates on the prepared length; one shorter than
    // eight samples has no control sample and keeps the values sent last.
    const int n = juce::jmin (d.numSamples / controlRateDivider, o.controlLength);

    // The input factor does not reach the modulation, so the modulation may go first and the
    // three gain stages run as one pass over a stereo block.
    if (d.numChannels == 2)
    {
        if (n > 0)
            runModulation (n);

        processStereo (d);
        return;
    }

    o.input.process (d);

    if (n > 0)
        runModulation (n);

    o.monoGain.process (d);

    Gain* sides[] = { &o.leftGain, &o.rightGain };

    for (int c = 0; c < 2; ++c)
    {
        if (c < d.numChannels)
        {
            auto one = monoBlock (d.data[c], d.numSamples);
            sides[c]->process (one);
        }
        else
        {
            // A missing channel is silence: only the ramp moves on.
            sides[c]->getSmoother().skip (d.numSamples);
        }
    }
}

void instance::processFrame (float* frame, int numChannels) noexcept
{
    auto& o = objects();
    o.input.processFrame (frame, numChannels);

    if (--o.frameCounter < 1)
    {
        o.frameCounter = controlRateDivider;
        runModulationFrame();
    }

    o.monoGain.processFrame (frame, numChannels);

    float sides[2] = { numChannels > 0 ? frame[0] : 0.0f, numChannels > 1 ? frame[1] : 0.0f };
    o.leftGain.processFrame (sides, 1);
    o.rightGain.processFrame (sides + 1, 1);

    for (int c = 0; c < juce::jmin (2, numChannels); ++c)
        frame[c] = sides[c];
}

void instance::reset() noexcept
{
    auto& o = objects();
    o.oscillator.reset();

    for (auto* peak : { &o.stereoPeak, &o.monoPeak })
    {
        peak->reset();
        peak->getObject().reset();
    }

    o.frameCounter = 0;
    o.monoGain.reset();
    o.leftGain.reset();
    o.rightGain.reset();
}

juce::String instance::getSnippetText() const
{
    return getNetworkSnippet (NetworkSnippet::tremolo);
}
} // namespace vennet::meta::tremolo_impl
