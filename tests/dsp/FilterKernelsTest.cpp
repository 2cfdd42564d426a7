// The nine kernels, rendered through MultiChannelFilter and checked against their sample formulas,
// JUCE's reference filters and measured responses.

#include "FilterTestHelpers.h"

#include "dsp/filters/LadderSubType.h"
#include "dsp/filters/LinkwitzRiley.h"
#include "dsp/filters/MoogFilterSubType.h"
#include "dsp/filters/PhaseAllpassSubType.h"
#include "dsp/filters/RingmodFilterSubType.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "dsp/filters/StateVariableEqSubType.h"
#include "dsp/filters/StateVariableFilterSubType.h"
#include "dsp/filters/StaticBiquadSubType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ovra
{
namespace
{

using test::configure;
using test::filterGain;
using test::renderInBlocks;
using test::toDecibels;

// Renders known signals through the filter kernels and compares the result with a model computed
// here, with a second render or with a measured gain. Most tests set up a MultiChannelFilter
// through configure and push noise, DC or silence through it in blocks, while response tests use
// filterGain, which builds a new filter for each frequency so that no state carries over. A few
// drive a kernel directly, to reach its values or its behaviour before any parameter is set. Two
// templates at the end run one check over several kernels. The whole-Hz rate lets measureGain
// project over complete cycles.
constexpr double sr = 44100.0;

// ---------------------------------------------------------------------------------------- biquad

/** The transposed direct form II on JUCE's coefficients, in double precision, one channel. */
std::vector<double> doubleBiquad (const juce::IIRCoefficients& c, const float* in, int n)
{
    // JUCE stores five values already divided by a0: three feed-forward ones, then the two
    // feedback ones. That is why no a0 appears in the recursion.
    const double b0 = c.coefficients[0], b1 = c.coefficients[1], b2 = c.coefficients[2];
    const double a1 = c.coefficients[3], a2 = c.coefficients[4];
    double v1 = 0.0, v2 = 0.0;
    std::vector<double> out ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        // The order of these three lines matters: the output needs the old v1, and v1 needs the
        // old v2, so v2 is written last. For a single 1.0 the first output is b0, v1 becomes b1 -
        // a1 * b0, and that is the second output.
        out[(size_t) i] = b0 * in[i] + v1;
        v1 = b1 * in[i] - a1 * out[(size_t) i] + v2;
        v2 = b2 * in[i] - a2 * out[(size_t) i];
    }

    return out;
}

// Returns the largest absolute deviation over the model's length, so the audio must hold at least
// as many samples as the model. An empty model gives 0.
double maxDifference (const std::vector<double>& model, const float* audio)
{
    double d = 0.0;
    for (size_t i = 0; i < model.size(); ++i)
        d = std::max (d, std::abs (model[i] - (double) audio[i]));
    return d;
}

TEST (BiquadKernel, EveryModeIsTheDoublePrecisionFilterOnJucesCoefficients)
{
    using C = juce::IIRCoefficients;
    const double f = 1500.0, q = 2.5, g = 3.0;

    struct Case
    {
        // The mode set on the kernel, paired with the coefficients it is expected to use.
        int mode;
        C coefficients;
    };

    // The two plain passes get no Q, so JUCE's default applies to them. ResoLow is expected to use
    // three times the Q it is given: 2.5 becomes 7.5. The shelves and the peak take the gain as a
    // linear factor, not in decibels.
    for (const auto& c : { Case { StaticBiquadSubType::LowPass, C::makeLowPass (sr, f) },
                           Case { StaticBiquadSubType::HighPass, C::makeHighPass (sr, f) },
                           Case { StaticBiquadSubType::LowShelf, C::makeLowShelf (sr, f, q, (float) g) },
                           Case { StaticBiquadSubType::HighShelf, C::makeHighShelf (sr, f, q, (float) g) },
                           Case { StaticBiquadSubType::Peak, C::makePeakFilter (sr, f, q, (float) g) },
                           Case { StaticBiquadSubType::ResoLow, C::makeLowPass (sr, f, 3.0 * q) } })
    {
        auto ours = test::makeNoise (2, 4096);
        // Keeps the unfiltered noise, because the render overwrites its buffer. The model and
        // JUCE's filter both start from this copy.
        auto reference = ours;

        MultiChannelFilter<StaticBiquadSubType> filter;
        configure (filter, sr, c.mode, f, q, g, 2);
        // 4096 samples in blocks of 100 make 40 full blocks and one of 96. The model runs through
        // in one pass, so the kernel must carry its state across every block border to match it.
        renderInBlocks (filter, ours, 100);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The model has to be computed before JUCE's filter runs, since that filter works in
            // place and overwrites the reference channel.
            const auto model = doubleBiquad (c.coefficients, reference.getReadPointer (ch), reference.getNumSamples());
            EXPECT_LT (maxDifference (model, ours.getReadPointer (ch)), 1.0e-6) << "mode " << c.mode;

            // JUCE's own float filter agrees at this frequency as far as a float state allows.
            juce::IIRFilter juceFilter;
            // A new filter object for each channel starts from a zero state, as the model does.
            juceFilter.setCoefficients (c.coefficients);
            juceFilter.processSamples (reference.getWritePointer (ch), reference.getNumSamples());
            EXPECT_LT (maxDifference (model, reference.getReadPointer (ch)), 1.0e-4) << "mode " << c.mode;
        }
    }
}

TEST (BiquadKernel, ALowHighPassNeitherAddsRoundingNoiseNorGrowsAOneStepDifference)
{
    // The equaliser's 30 Hz high-pass at 44.1 kHz: poles about 0.004 from 1. A float state adds
    // noise of about 1e-4 here, and a one-step change of one input sample (where a block boundary
    // fell upstream) changes the rest of the output by as much.
    const auto coefficients = juce::IIRCoefficients::makeHighPass (sr, 30.0);
    auto input = test::makeNoise (1, 44100);
    // The noise now lies within 0.6 of zero, so stepping one sample towards 2.0 below moves it up
    // by exactly one float step.
    input.applyGain (0.6f);
    auto nudged = input;
    const float at = nudged.getSample (0, 1000);
    nudged.setSample (0, 1000, std::nextafter (at, 2.0f));

    // There is one model, made from the unchanged input. The nudged renders are held to it as
    // well, so their limit covers both the rounding noise and the filter's reaction to the step.
    const auto model = doubleBiquad (coefficients, input.getReadPointer (0), input.getNumSamples());

    // The buffer is taken by value: each render filters its own copy, and input and nudged stay
    // intact for the next block size.
    auto render = [&] (juce::AudioBuffer<float> audio, int block) {
        MultiChannelFilter<StaticBiquadSubType> filter;
        configure (filter, sr, StaticBiquadSubType::HighPass, 30.0, 0.7, 1.0, 1);
        renderInBlocks (filter, audio, block);
        return audio;
    };

    // The same limit applies to long, short and single-sample blocks, so the result may not depend
    // on how the signal is cut up.
    for (int block : { 512, 7, 1 })
    {
        EXPECT_LT (maxDifference (model, render (input, block).getReadPointer (0)), 2.0e-7) << block;
        EXPECT_LT (maxDifference (model, render (nudged, block).getReadPointer (0)), 2.0e-7) << block;
    }

    juce::IIRFilter juceFilter;
    juceFilter.setCoefficients (coefficients);
    auto juceOut = input;
    juceFilter.processSamples (juceOut.getWritePointer (0), juceOut.getNumSamples());
    // A lower bound, to show that the test can tell the difference: a float state deviates by more
    // than 1e-5 on this input, at least fifty times the limit the kernel has to meet.
    EXPECT_GT (maxDifference (model, juceOut.getReadPointer (0)), 1.0e-5) << "the float filter this replaces";
}

TEST (BiquadKernel, BeforeTheFirstUpdateBlocksPassAndFramesAreSilent)
{
    // A bare kernel on which updateCoefficients has not been called. MultiChannelFilter is
    // bypassed here because its render would bring the first update.
    StaticBiquadSubType kernel;
    auto noise = test::makeNoise (2, 64);
    auto copy = noise;
    kernel.processSamples (copy, 0, 64);
    EXPECT_TRUE (test::buffersBitEqual (noise, copy));

    // The frame path behaves differently from the block path at this stage: it overwrites the
    // values with zero instead of leaving them alone.
    float frame[2] = { 0.5f, -0.25f };
    kernel.processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.0f);
    EXPECT_EQ (frame[1], 0.0f);
}

TEST (BiquadKernel, LowAndHighPassIgnoreQAndPeakAtUnityIsFlat)
{
    // Measured at the cutoff itself, where a Q that had any influence would show most. The
    // comparison allows only a few units in the last place, so both Q values must lead to the same
    // coefficients.
    for (int mode : { (int) StaticBiquadSubType::LowPass, (int) StaticBiquadSubType::HighPass })
        EXPECT_DOUBLE_EQ (filterGain<StaticBiquadSubType> (mode, 1000.0, 0.5, 1.0, 1000.0),
                          filterGain<StaticBiquadSubType> (mode, 1000.0, 8.0, 1.0, 1000.0));

    // Below, at and above the centre: with a gain of 1 even a narrow peak must change nothing.
    for (double at : { 50.0, 1000.0, 12000.0 })
        EXPECT_NEAR (filterGain<StaticBiquadSubType> (StaticBiquadSubType::Peak, 1000.0, 4.0, 1.0, at), 1.0, 1e-4);
}

TEST (BiquadKernel, ModeChangeClearsTheStateAndNewCoefficientsArriveAtTheNextUpdate)
{
    MultiChannelFilter<StaticBiquadSubType> f;
    configure (f, sr, StaticBiquadSubType::Peak, 1000.0, 1.0, 8.0);
    // Noise through a peak of gain 8 leaves a clearly non-zero state behind. Without it, the
    // silence check below would prove nothing.
    auto noise = test::makeNoise (1, 256);
    renderInBlocks (f, noise);

    f.setType (StaticBiquadSubType::LowShelf);
    juce::AudioBuffer<float> silence (1, 64);
    silence.clear();
    FilterRenderBlock block (silence, 0, 64);
    // Rendering silence does two jobs: any state left over would sound in the output, and the
    // block brings the update that computes the low shelf. The coefficients can therefore only be
    // read afterwards. Frequency, Q and gain are still those given to configure.
    f.render (block);
    EXPECT_EQ (silence.getMagnitude (0, 64), 0.0f) << "the state was cleared";
    EXPECT_TRUE (test::coefficientsEqual (f.getKernel().getCoefficients(),
                                          juce::IIRCoefficients::makeLowShelf (sr, 1000.0, 1.0, 8.0f)));
}

// ------------------------------------------------------------------------------- state variable

TEST (StateVariableKernel, LowPassResponseAndResonance)
{
    // At the cutoff, 0.9 dB is a gain of about 1.11 for Q 1, and 39.9 dB is a gain of about 99 for
    // Q 9.999. The first line checks that the level far below the cutoff stays at 1.
    EXPECT_NEAR (toDecibels (filterGain<StateVariableFilterSubType> (0, 1000.0, 1.0, 1.0, 20.0)), 0.0, 0.05);
    EXPECT_NEAR (toDecibels (filterGain<StateVariableFilterSubType> (0, 1000.0, 1.0, 1.0, 1000.0)), 0.9, 0.1);
    EXPECT_NEAR (toDecibels (filterGain<StateVariableFilterSubType> (0, 1000.0, 9.999, 1.0, 1000.0)), 39.9, 0.2);
}

TEST (StateVariableKernel, NotchCancelsTheCutoffAndPassesTheRest)
{
    using K = StateVariableFilterSubType;
    // Below -60 dB means that less than a thousandth of the amplitude is left.
    EXPECT_LT (toDecibels (filterGain<K> (K::Notch, 1000.0, 1.0, 1.0, 1000.0)), -60.0);
    EXPECT_NEAR (toDecibels (filterGain<K> (K::Notch, 1000.0, 1.0, 1.0, 20.0)), 0.0, 0.05);
    EXPECT_NEAR (toDecibels (filterGain<K> (K::Notch, 1000.0, 1.0, 1.0, 18000.0)), 0.0, 0.1);
}

TEST (StateVariableKernel, AllpassHasUnitMagnitudeAndStaysBounded)
{
    using K = StateVariableFilterSubType;

    for (double at : { 100.0, 1000.0, 5000.0, 15000.0 })
        EXPECT_NEAR (filterGain<K> (K::Allpass, 1000.0, 2.0, 1.0, at), 1.0, 1e-3) << at;

    // A cutoff of 20000 Hz is close to half the sample rate, 22050 Hz, where a recursion easily
    // becomes unstable. One second of noise peaking at 1 gives any growth time to pass the limit
    // of 10, from low to extreme Q.
    for (double q : { 0.3, 1.0, 9.999 })
    {
        MultiChannelFilter<K> f;
        configure (f, sr, K::Allpass, 20000.0, q);
        auto noise = test::makeNoise (1, 44100);
        renderInBlocks (f, noise);
        EXPECT_LT (noise.getMagnitude (0, 0, noise.getNumSamples()), 10.0f) << q;
    }
}

TEST (StateVariableKernel, UnknownModeLeavesAudioUntouched)
{
    MultiChannelFilter<StateVariableFilterSubType> f;
    // Mode 9 matches none of the kernel's modes. The bit comparison rules out even a
    // harmless-looking multiplication on the way.
    configure (f, sr, 9, 1000.0);
    auto noise = test::makeNoise (1, 512);
    auto copy = noise;
    renderInBlocks (f, noise);
    EXPECT_TRUE (test::buffersBitEqual (noise, copy));
}

// ------------------------------------------------------------------------------------ svf_eq

TEST (StateVariableEqKernel, PeakAtUnityIsFlatAndZeroGainIsMinus100dB)
{
    using K = StateVariableEqSubType;

    for (double at : { 50.0, 1000.0, 12000.0 })
        EXPECT_NEAR (filterGain<K> (K::Peak, 1000.0, 2.0, 1.0, at), 1.0, 1e-4) << at;

    MultiChannelFilter<K> f;
    // A gain of 0 has no finite decibel value, so it is floored at -100 dB. The shelf gain is the
    // square root of the linear gain: 1e-5 becomes 10^-2.5, about 0.00316.
    configure (f, sr, K::Peak, 1000.0, 1.0, 0.0);
    juce::AudioBuffer<float> b (1, 8);
    FilterRenderBlock block (b, 0, 8);
    // The coefficients follow from the first rendered block. Only the shelf gain is read
    // afterwards, so the buffer's contents do not matter.
    f.render (block);
    EXPECT_NEAR (f.getKernel().getShelfGain(), std::pow (10.0, -100.0 / 40.0), 1e-12);
}

TEST (StateVariableEqKernel, CoefficientsGlideUpFromSilenceByOnePercentPerSample)
{
    using K = StateVariableEqSubType;
    MultiChannelFilter<K> f;
    configure (f, sr, K::HighShelf, 1000.0, 1.0, 2.0);

    // Exactly one sample, because each further one would move the glide on and the 1 % check below
    // would no longer hold.
    juce::AudioBuffer<float> ones (1, 1);
    ones.setSample (0, 0, 1.0f);
    FilterRenderBlock block (ones, 0, 1);
    f.render (block);
    EXPECT_LT (std::abs (ones.getSample (0, 0)), 0.1f) << "the output starts near silence";

    const auto* target = f.getKernel().getTargets();
    const auto* smoothed = f.getKernel().getSmoothed();

    // The factor is 1.0 - 0.99 as a double gives it, not a plain 0.01. Starting from zero, one
    // smoothing step brings each coefficient to that share of its target; after n steps the share
    // is 1 - 0.99^n.
    for (int i = 0; i < K::numCoefficients; ++i)
        EXPECT_NEAR (smoothed[i], 0.010000000000000009 * target[i], 1e-15);

    // After 1000 samples (ten time constants) the response is the target one.
    EXPECT_NEAR (toDecibels (filterGain<K> (K::HighShelf, 1000.0, 1.0, 2.0, 15000.0)), 6.02, 0.1);
}

// ---------------------------------------------------------------------------- Linkwitz-Riley

TEST (LinkwitzRileyKernel, BranchesAreMinus6dBAtTheCrossoverAndSumToUnity)
{
    // -6.02 dB is half the amplitude. Two halves that are in phase add up to 1, which is why the
    // branches can be summed without a bump or a dip.
    EXPECT_NEAR (toDecibels (filterGain<LinkwitzRiley> (LinkwitzRiley::LP, 1000.0, 1.0, 1.0, 1000.0)), -6.02, 0.05);
    EXPECT_NEAR (toDecibels (filterGain<LinkwitzRiley> (LinkwitzRiley::HP, 1000.0, 1.0, 1.0, 1000.0)), -6.02, 0.05);

    for (double at : { 30.0, 300.0, 1000.0, 3000.0, 15000.0 })
        EXPECT_NEAR (filterGain<LinkwitzRiley> (LinkwitzRiley::AP, 1000.0, 1.0, 1.0, at), 1.0, 1e-3) << at;

    // Low plus high rendered separately: the sum has unit magnitude too.
    for (double at : { 200.0, 1000.0, 5000.0 })
    {
        const auto sum = test::measureGain ([] (juce::AudioBuffer<float>& b)
                                            {
                                                // The copy must be taken before the low-pass
                                                // renders, since that overwrites b with its output.
                                                juce::AudioBuffer<float> high (b);
                                                MultiChannelFilter<LinkwitzRiley> lp, hp;
                                                configure (lp, sr, LinkwitzRiley::LP, 1000.0);
                                                configure (hp, sr, LinkwitzRiley::HP, 1000.0);
                                                renderInBlocks (lp, b);
                                                renderInBlocks (hp, high);
                                                // The sum has to end up in b, the buffer that
                                                // measureGain projects once this function returns.
                                                b.addFrom (0, 0, high, 0, 0, b.getNumSamples());
                                            },
                                            at, sr);
        EXPECT_NEAR (sum, 1.0, 1e-3) << at;
    }
}

TEST (LinkwitzRileyKernel, UnknownModeIsSilentWhileTheStateRuns)
{
    auto input = test::makeNoise (1, 2048);
    auto reference = input;

    MultiChannelFilter<LinkwitzRiley> switched, plain;
    // Mode 5 is none of the kernel's modes. The filter named plain runs as a low-pass from the
    // start and shows what the state should have become.
    configure (switched, sr, 5, 1000.0);
    configure (plain, sr, LinkwitzRiley::LP, 1000.0);
    // Rendered in the same blocks of 256 as the loop below, so that the two can be compared
    // exactly.
    renderInBlocks (plain, reference, 256);

    for (int start = 0; start < 2048; start += 256)
    {
        // The switch happens before the fifth of eight blocks is rendered, so samples 0 to 1023
        // belong to the unknown mode and the rest to the low-pass.
        if (start == 1024)
            switched.setType (LinkwitzRiley::LP);

        FilterRenderBlock block (input, start, 256);
        switched.render (block);
    }

    EXPECT_EQ (input.getMagnitude (0, 0, 1024), 0.0f);

    // Exact equality holds only if the state advanced during the silent half just as it does in
    // the low-pass mode and setType left it alone. The biquad kernel, by contrast, clears its
    // state on a mode change.
    for (int i = 1024; i < 2048; ++i)
        ASSERT_EQ (input.getSample (0, i), reference.getSample (0, i)) << "continues without a reset at " << i;
}

// ------------------------------------------------------------------------------------ one-pole

TEST (OnePoleKernel, LowPassPassesDcAndHighPassRemovesIt)
{
    MultiChannelFilter<SimpleOnePoleSubType> lp, hp;
    configure (lp, sr, SimpleOnePoleSubType::LP, 1000.0);
    configure (hp, sr, SimpleOnePoleSubType::HP, 1000.0);

    juce::AudioBuffer<float> a (1, 4096), b (1, 4096);
    juce::FloatVectorOperations::fill (a.getWritePointer (0), 1.0f, 4096);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 4096);

    renderInBlocks (lp, a);
    renderInBlocks (hp, b);

    // Worked through: 2 pi * 1000 / 44100 is 0.1425, exp (-0.1425) is 0.8672, and 1 minus that is
    // 0.1328. The next line pins this number, so a mistake shared by formula and kernel would
    // still show.
    EXPECT_NEAR (lp.getKernel().getA0(), 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / sr), 1e-7);
    EXPECT_NEAR (lp.getKernel().getA0(), 0.1328, 1e-4);
    // By the last sample the step response has long settled, so what remains is the pure DC
    // behaviour.
    EXPECT_NEAR (a.getSample (0, 4095), 1.0f, 1e-5f);
    EXPECT_NEAR (b.getSample (0, 4095), 0.0f, 1e-5f);
}

TEST (OnePoleKernel, UnknownModeBypassesAndKeepsTheState)
{
    MultiChannelFilter<SimpleOnePoleSubType> f;
    // An unknown mode lets the audio through here, whereas the Linkwitz-Riley kernel falls silent.
    configure (f, sr, 3, 1000.0);
    auto noise = test::makeNoise (2, 512);
    auto copy = noise;
    renderInBlocks (f, noise);
    EXPECT_TRUE (test::buffersBitEqual (noise, copy));
}

// -------------------------------------------------------------------------------- Moog, ladder

TEST (MoogKernel, ResonanceLimitsAndIdenticalModes)
{
    MoogFilterSubType k;
    // Both results fit half of Q with a ceiling of 4: 9.999 would give 4.9995 and is cut to 4, and
    // 0.3 gives 0.15.
    k.updateCoefficients (sr, 1000.0, 9.999, 1.0);
    EXPECT_EQ (k.getResonance(), 4.0);
    k.updateCoefficients (sr, 1000.0, 0.3, 1.0);
    EXPECT_DOUBLE_EQ (k.getResonance(), 0.15);

    juce::AudioBuffer<float> outputs[3];

    for (int mode = 0; mode < 3; ++mode)
    {
        MultiChannelFilter<MoogFilterSubType> f;
        configure (f, sr, mode, 800.0, 5.0, 1.0, 2);
        // makeNoise uses the same seed on each call, so all three modes receive identical input.
        outputs[mode] = test::makeNoise (2, 2048);
        renderInBlocks (f, outputs[mode]);
    }

    EXPECT_TRUE (test::buffersBitEqual (outputs[0], outputs[1]));
    EXPECT_TRUE (test::buffersBitEqual (outputs[0], outputs[2]));
}

TEST (MoogKernel, UsableRightAfterConstructionAndResetClearsOnlyTheGivenChannels)
{
    MoogFilterSubType k;
    juce::AudioBuffer<float> dc (3, 2048);
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (dc.getWritePointer (c), 1.0f, 2048);

    // No updateCoefficients call comes first: unlike the biquad, this kernel already filters with
    // the coefficients it was constructed with.
    k.processSamples (dc, 0, 2048);
    EXPECT_GT (dc.getSample (0, 2047), 0.5f) << "20000 Hz coefficients pass DC";

    // The argument is a count, not an index: 2 clears channels 0 and 1. One silent sample is
    // enough to see what is left, since the output then comes from the state alone.
    k.resetChannels (2);
    juce::AudioBuffer<float> silence (3, 1);
    silence.clear();
    k.processSamples (silence, 0, 1);
    EXPECT_EQ (silence.getSample (0, 0), 0.0f);
    EXPECT_EQ (silence.getSample (1, 0), 0.0f);
    EXPECT_NE (silence.getSample (2, 0), 0.0f) << "channel 2 keeps its state";
}

TEST (LadderKernel, DcSettlesAtTwoOverOnePlusFeedback)
{
    MultiChannelFilter<LadderSubType> f;
    // Q 0.3 gives a feedback amount of 0.3, as the next test confirms. The settled output y then
    // satisfies y * (1 + 0.3) = 2 for an input of 1.
    configure (f, sr, 0, 1000.0, 0.3);
    juce::AudioBuffer<float> dc (1, 8192);
    juce::FloatVectorOperations::fill (dc.getWritePointer (0), 1.0f, 8192);
    renderInBlocks (f, dc);
    EXPECT_NEAR (dc.getSample (0, 8191), 2.0 / 1.3, 1e-4); // 1.53846
}

TEST (LadderKernel, CutoffCeilingAndFeedbackFloor)
{
    LadderSubType k;
    k.updateCoefficients (sr, 5000.0, 0.3, 1.0);
    EXPECT_LT (k.getCutoff(), 0.8f);
    // The ceiling is reached somewhere between 5000 and 5700 Hz at this rate; above that, the
    // cutoff value no longer follows the frequency.
    k.updateCoefficients (sr, 5700.0, 0.3, 1.0);
    EXPECT_EQ (k.getCutoff(), 0.8f);
    k.updateCoefficients (sr, 20000.0, 0.3, 1.0);
    EXPECT_EQ (k.getCutoff(), 0.8f);
    EXPECT_EQ (k.getFeedbackAmount(), 0.3f);
    // Q 0.3 and Q 0.6 both end at 0.3, the floor, while 9.999 runs into the ceiling of 4.
    k.updateCoefficients (sr, 1000.0, 0.6, 1.0);
    EXPECT_EQ (k.getFeedbackAmount(), 0.3f);
    k.updateCoefficients (sr, 1000.0, 9.999, 1.0);
    EXPECT_EQ (k.getFeedbackAmount(), 4.0f);
}

// ------------------------------------------------------------------------ ring mod, phaser

TEST (RingModKernel, WetAmountFollowsQ)
{
    struct Case
    {
        double q, dry, wet;
    };

    // The three cases lie on one line, (q - 0.3) / 9.6: Q 5.1 gives 4.8 / 9.6 = 0.5.
    for (const auto& c : { Case { 0.3, 1.0, 0.0 }, Case { 9.9, 0.0, 1.0 }, Case { 5.1, 0.5, 0.5 } })
    {
        MultiChannelFilter<RingmodFilterSubType> f;
        configure (f, sr, 0, 440.0, c.q, 1.0, 2);
        auto noise = test::makeNoise (2, 1024);
        auto input = noise;
        renderInBlocks (f, noise, 128);

        // The model takes the kernel's own wet amount rather than the rounded one of the case,
        // because the samples are compared exactly below.
        const auto w = f.getKernel().getWetAmount();
        EXPECT_NEAR (w, c.wet, 1e-6);
        double phase = 0.0;
        const auto increment = 440.0 / sr * 2.0 * juce::MathConstants<double>::pi;

        // The phase is summed step by step, as i * increment would round differently. It advances
        // once per sample, after both channels, so the channels share one oscillator, and it must
        // run on across the blocks of 128.
        for (int i = 0; i < 1024; ++i, phase += increment)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto x = input.getSample (ch, i);
                // For an exact match the order of operations counts: the sine is taken in double
                // precision, cut to float and multiplied by w before it meets the input.
                const auto expected = x * ((float) std::sin (phase) * w) + x * (1.0f - w);
                ASSERT_EQ (noise.getSample (ch, i), expected) << "q " << c.q << " sample " << i;
            }
        }
    }
}

TEST (RingModKernel, FrameAdvancesThePhaseOnceAndResetRestartsIt)
{
    MultiChannelFilter<RingmodFilterSubType> f;
    configure (f, sr, 0, 1000.0, 9.9, 1.0, 4);
    float frame[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    f.processFrame (frame, 4);
    f.processFrame (frame, 4);
    // Two frames of four channels move the phase by two increments, about 0.285 radians. Advancing
    // it per channel would give eight.
    EXPECT_DOUBLE_EQ (f.getKernel().getPhase(), 2.0 * 1000.0 / sr * 2.0 * juce::MathConstants<double>::pi);
    f.reset();
    EXPECT_EQ (f.getKernel().getPhase(), 0.0);
}

TEST (PhaserKernel, CoefficientsAndUnboundedFeedbackIsCapped)
{
    MultiChannelFilter<PhaseAllpassSubType> f;
    configure (f, sr, 0, 1000.0, 0.3);
    juce::AudioBuffer<float> b (1, 8);
    FilterRenderBlock block (b, 0, 8);
    f.render (block);
    // The delay value is the frequency as a share of half the sample rate: 1000 / 22050 is about
    // 0.0454. The lowest Q gives no feedback at all.
    EXPECT_NEAR (f.getKernel().getDelay (0), 1000.0 / 22050.0, 1e-7);
    EXPECT_EQ (f.getKernel().getFeedback (0), 0.0f);

    // At the top of the Q range the unmended loop gain would pass 1; the output must stay bounded.
    MultiChannelFilter<PhaseAllpassSubType> resonant;
    configure (resonant, sr, 0, 1000.0, 9.999);
    // Five seconds, of which only the last is measured. A loop gain of 1 or more would keep the
    // impulse going or let it grow until then.
    juce::AudioBuffer<float> impulse (1, 44100 * 5);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    renderInBlocks (resonant, impulse);
    EXPECT_LT (resonant.getKernel().getFeedback (0), 1.0f);
    EXPECT_LT (impulse.getMagnitude (0, 44100 * 4, 44100), 0.01f) << "the tail decays";
}

TEST (PhaserKernel, WithoutFeedbackTheChainIsAllPassAndTheSumHasNotches)
{
    // The chain alone has unit magnitude, so the dry-plus-chain sum lies between 0 and 2, with
    // notches where the chain turns the phase by 180 degrees.
    double lowest = 2.0, highest = 0.0;

    // Both extremes start at the opposite end of the range, so the first measurement replaces
    // them. Q 0.3 keeps the feedback at zero, as the test above shows.
    for (double at = 100.0; at < 20000.0; at += 100.0)
    {
        const auto g = filterGain<PhaseAllpassSubType> (0, 1000.0, 0.3, 1.0, at);
        EXPECT_LE (g, 2.0 + 1e-3);
        lowest = juce::jmin (lowest, g);
        highest = juce::jmax (highest, g);
    }

    // The 100 Hz grid need not hit a notch exactly, so the lowest gain is only asked to come below
    // 0.2, not to reach 0.
    EXPECT_LT (lowest, 0.2);
    EXPECT_GT (highest, 1.9);
}

TEST (PhaserKernel, ResetKeepsTheTailRinging)
{
    MultiChannelFilter<PhaseAllpassSubType> f;
    configure (f, sr, 0, 1000.0, 5.0);
    auto noise = test::makeNoise (1, 1024);
    renderInBlocks (f, noise);
    // For this kernel reset does not clear the audio state: silence rendered afterwards must still
    // give an audible tail.
    f.reset();

    juce::AudioBuffer<float> silence (1, 256);
    silence.clear();
    renderInBlocks (f, silence);
    EXPECT_GT (silence.getMagnitude (0, 0, 256), 0.01f);
}

// ------------------------------------------------------------------------- all kernels

template <class K>
void expectBoundedAtLowSampleRate (int mode)
{
    // 20 kHz lies above the Nyquist frequency of 32 kHz: the filter must still stay bounded.
    MultiChannelFilter<K> f;
    configure (f, 32000.0, mode, 20000.0, 2.0, 2.0, 2);
    auto noise = test::makeNoise (2, 32000);
    renderInBlocks (f, noise);
    EXPECT_LT (noise.getMagnitude (0, 0, noise.getNumSamples()), 20.0f) << K::getFilterTypeId().toString() << " " << mode;
    // The filter caps the frequency at 0.49 of the sample rate: at 32 kHz, the requested 20000 Hz
    // may become 15680 Hz at most.
    EXPECT_LE (f.getAppliedFrequency(), 32000.0 * 0.49);
}

TEST (FilterKernels, FrequenciesAboveNyquistAreLimitedAtLowSampleRates)
{
    for (int mode = 0; mode < StaticBiquadSubType::numModes; ++mode)
        expectBoundedAtLowSampleRate<StaticBiquadSubType> (mode);
    for (int mode = 0; mode < StateVariableFilterSubType::numModes; ++mode)
        expectBoundedAtLowSampleRate<StateVariableFilterSubType> (mode);
    for (int mode = 0; mode < StateVariableEqSubType::numModes; ++mode)
        expectBoundedAtLowSampleRate<StateVariableEqSubType> (mode);
    for (int mode = 0; mode < LinkwitzRiley::numModes; ++mode)
        expectBoundedAtLowSampleRate<LinkwitzRiley> (mode);
    // Mode 0 is enough for the Moog kernel, as its modes were shown to give identical output.
    expectBoundedAtLowSampleRate<MoogFilterSubType> (0);
    expectBoundedAtLowSampleRate<PhaseAllpassSubType> (0);
}

// ------------------------------------------------------------------------- all kernels, frames

template <class K>
void expectFramesMatchBlocksOfSixtyFour (int mode)
{
    MultiChannelFilter<K> blocks, frames;
    // Both filters get the same parameters, and configure starts the ramps on their targets. No
    // glide is under way that blocks and single frames could follow at a different pace.
    configure (blocks, sr, mode, 2000.0, 2.0, 2.0, 2);
    configure (frames, sr, mode, 2000.0, 2.0, 2.0, 2);
    auto a = test::makeNoise (2, 1024);
    // Copied before the block render overwrites a, so both paths start from the same noise.
    auto b = a;
    renderInBlocks (blocks, a, 64);

    for (int i = 0; i < 1024; ++i)
    {
        // A frame holds one sample of each channel. It is processed in place and written back to
        // the position it came from.
        float frame[2] = { b.getSample (0, i), b.getSample (1, i) };
        frames.processFrame (frame, 2);
        b.setSample (0, i, frame[0]);
        b.setSample (1, i, frame[1]);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1e-5f) << K::getFilterTypeId().toString() << " " << i;
}

TEST (FilterKernels, FrameProcessingMatchesBlocksOfSixtyFour)
{
    // Each call builds its own pair of filters, so the order of these lines is free and a new
    // kernel or mode needs just one more line.
    expectFramesMatchBlocksOfSixtyFour<StaticBiquadSubType> (StaticBiquadSubType::Peak);
    expectFramesMatchBlocksOfSixtyFour<StateVariableFilterSubType> (StateVariableFilterSubType::BP);
    expectFramesMatchBlocksOfSixtyFour<StateVariableFilterSubType> (StateVariableFilterSubType::Allpass);
    expectFramesMatchBlocksOfSixtyFour<StateVariableEqSubType> (StateVariableEqSubType::LowShelf);
    expectFramesMatchBlocksOfSixtyFour<LinkwitzRiley> (LinkwitzRiley::HP);
    expectFramesMatchBlocksOfSixtyFour<SimpleOnePoleSubType> (SimpleOnePoleSubType::HP);
    expectFramesMatchBlocksOfSixtyFour<MoogFilterSubType> (0);
    expectFramesMatchBlocksOfSixtyFour<LadderSubType> (0);
    expectFramesMatchBlocksOfSixtyFour<PhaseAllpassSubType> (0);
    expectFramesMatchBlocksOfSixtyFour<RingmodFilterSubType> (0);
}

} // namespace
} // namespace ovra
