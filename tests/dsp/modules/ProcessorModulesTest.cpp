// The nine processing modules, rendered through their processBlock.

#include "dsp/modules/Allpass.h"
#include "dsp/modules/Biquad.h"
#include "dsp/modules/Delay.h"
#include "dsp/modules/MidSideEncoder.h"
#include "dsp/modules/MoogFilter.h"
#include "dsp/modules/PeakMeter.h"
#include "dsp/modules/SignalSmoother.h"
#include "dsp/modules/SmoothedGainer.h"
#include "dsp/modules/StereoWidener.h"
#include "tests/dsp/modules/ModuleTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace ProcessorModulesTest
{
using namespace ovra;
using namespace ovra::ScriptingDsp;
using test::ModuleChannels;

// Sets parameters on the modules, renders blocks through ModuleChannels and compares the output or
// the values read back with closed formulas, reference filters or bounds. The modules keep state
// from one block to the next, so the order of setParameter, prepareToPlay and rendering is part of
// what a test checks, and a fresh instance is used where old state would disturb the result. The
// rate here goes into both the prepareToPlay calls and the expected values, so the two must stay
// the same.
constexpr double sr = 44100.0;

// The index counts from the start of the signal, so a caller that renders several blocks must add
// the block offset to keep the phase continuous. At 441 Hz a period is 44100 / 441 = 100 samples,
// so index 25 gives 1.
float sineAt (double frequency, int i) { return (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sr); }

/** The factor a gain module applies at each sample of a block of ones. */
std::vector<float> factorsOver (DspBaseObject& m, int numSamples)
{
    // With ones as input the output is the gain itself. The call also moves the module on by
    // numSamples, so repeated calls continue the same glide.
    ModuleChannels ones (1, numSamples, 1.0f);
    ones.process (m);
    return ones.channel (0);
}

TEST (SmoothedGainer, FastModeFallsByPointNineNinePerSample)
{
    // FastMode is not set here, so the test relies on it being the default.
    SmoothedGainer g;
    g.prepareToPlay (sr, 512);
    factorsOver (g, 4000); // settles on gain 1

    g.setParameter (SmoothedGainer::Gain, 0.0f);
    const auto f = factorsOver (g, 100);
    // The ratio is about 0.99999905: the settled gain used as the start of the fall is a little
    // short of 1.
    const auto settled = 0.0099999905f / 0.01f;
    // Index 99 is the hundredth sample, and the first one has already fallen once, hence the power
    // of 100. 0.99 to the power of 100 is about 0.36603.
    EXPECT_NEAR (f[99], std::pow (0.99, 100) * settled, 1.0e-4);
    EXPECT_NEAR (f[99], 0.366, 1.0e-3);
}

TEST (SmoothedGainer, SmoothingModeGlidesWithItsCornerAndStartsFromTargetValue)
{
    SmoothedGainer g;
    g.setParameter (SmoothedGainer::FastMode, 0.0f);
    g.prepareToPlay (sr, 512);

    // From its start value 1 towards 0 with a 5 Hz corner (200 ms).
    g.setParameter (SmoothedGainer::Gain, 0.0f);
    // The factor a one-pole smoother keeps per sample: exp (-2 pi x 5 / 44100) is about 0.999288.
    // The first output has already taken one step, so it equals x, and after 2000 samples about
    // 0.24 is left.
    const auto x = std::exp (-juce::MathConstants<double>::twoPi * 5.0 / sr);
    const auto f = factorsOver (g, 2000);
    EXPECT_NEAR (f[0], x, 1.0e-6);
    EXPECT_NEAR (f[1999], std::pow (x, 2000), 1.0e-3);

    // "TargetValue" moves the start of the glide: towards 1 from 0 instead of from where it was.
    g.setParameter (SmoothedGainer::Gain, 1.0f);
    // Must come after the Gain change, and before the next block is rendered. One step from 0
    // towards 1 then gives 1 - x, about 0.00071.
    g.setParameter (SmoothedGainer::TargetValue, 0.0f);
    EXPECT_NEAR (factorsOver (g, 1)[0], 1.0 - x, 1.0e-6);
    // Reading the parameter gives the current position of the glide, one sample on, and not the 0
    // that was set.
    EXPECT_NEAR (g.getParameter (SmoothedGainer::TargetValue), 1.0 - x, 1.0e-6);
}

TEST (SignalSmoother, TimeZeroPassesAndATimeLowPassesPerChannel)
{
    SignalSmoother s;
    s.prepareToPlay (sr, 64);

    // The channels alternate in opposite phase, 0 1 0 1 against 1 0 1 0, so that a mix-up between
    // them would show.
    ModuleChannels in (2, 64);
    in.fill (0, [] (int i) { return (float) (i % 2); });
    in.fill (1, [] (int i) { return (float) ((i + 1) % 2); });
    // The copy has its own sample arrays and pointers, so rendering it leaves the input intact for
    // the second half of the test.
    auto pass = in;
    // No smoothing time has been set yet, and the output must match the input exactly.
    pass.process (s);
    EXPECT_EQ (pass.samples, in.samples);

    s.setParameter (7, 10.0f); // any index sets the time
    EXPECT_EQ (s.getParameter (0), 10.0f);
    in.process (s);
    // A 100 Hz corner: the alternation between 0 and 1 is nearly flattened, on each channel.
    for (int c = 0; c < 2; ++c)
    {
        // Both inputs average 0.5. A one-pole filter with this corner, starting from 0, covers
        // about 60 % of the way in 64 samples and ends near 0.3, well inside the bounds below.
        EXPECT_LT (std::abs (in.at (c, 63) - in.at (c, 62)), 0.02f) << c;
        EXPECT_GT (in.at (c, 63), 0.1f) << c;
        EXPECT_LT (in.at (c, 63), 0.5f) << c;
    }

    // The opposite phases leave a small difference at the last sample. Equal values would mean
    // that one result had been used for both channels.
    EXPECT_NE (in.at (0, 63), in.at (1, 63));
}

TEST (Allpass, CoefficientsAreHeldBelowOneInMonoAndRampPerBlockInStereo)
{
    Allpass a;
    a.prepareToPlay (sr, 512);
    a.setParameter (Allpass::DelayLeft, 2.0f);
    // The value reads back as it was set; the limit applies only to the coefficient used for
    // rendering.
    EXPECT_EQ (a.getParameter (Allpass::DelayLeft), 2.0f);

    // Mono: the parameter applies at once, held at 0.999 (first output of an impulse is -c).
    ModuleChannels impulse (1, 4);
    impulse.at (0, 0) = 1.0f;
    impulse.process (a);
    EXPECT_FLOAT_EQ (impulse.at (0, 0), -0.999f);
    // The second output of a first-order all-pass is 1 - c x c, here 1 - 0.998001 = 0.001999.
    EXPECT_NEAR (impulse.at (0, 1), 1.0f - 0.999f * 0.999f, 1.0e-6);

    // Stereo: the ramps take floor (44100 / 512 x 0.3) = 25 blocks.
    Allpass b;
    b.prepareToPlay (sr, 512);
    b.setParameter (Allpass::DelayLeft, 0.5f);
    b.setParameter (Allpass::DelayRight, -0.25f);

    // Two blocks beyond the 25 of the ramp show that the coefficients stay at their targets.
    for (int block = 1; block <= 27; ++block)
    {
        // A new impulse per block reads off the coefficient of that block. With coefficients of
        // 0.5 at most, the tail of the previous impulse has died out after 512 samples.
        ModuleChannels io (2, 512);
        io.at (0, 0) = io.at (1, 0) = 1.0f;
        io.process (b);
        // The first block is already one step in: 1/25 of the way gives -0.02 on the left and
        // +0.01 on the right, as the first output is the negated coefficient.
        const auto progress = (float) std::min (block, 25) / 25.0f;
        EXPECT_NEAR (io.at (0, 0), -0.5f * progress, 1.0e-5) << block;
        EXPECT_NEAR (io.at (1, 0), 0.25f * progress, 1.0e-5) << block;
    }

    // Three channels: untouched.
    ModuleChannels three (3, 8, 0.5f);
    three.process (b);
    EXPECT_EQ (three.at (2, 7), 0.5f);
    EXPECT_EQ (three.at (0, 0), 0.5f);
}

TEST (MidSideEncoder, WidthScalesTheSide)
{
    struct Case { float width, left, right; };

    // The input is 1 on the left and 0 on the right, so mid and side are both 0.5. The outputs are
    // mid plus and minus width x side: width 2 gives 0.5 + 1 = 1.5 and 0.5 - 1 = -0.5.
    for (const auto& c : { Case { 0.0f, 0.5f, 0.5f }, Case { 1.0f, 1.0f, 0.0f }, Case { 2.0f, 1.5f, -0.5f } })
    {
        MidSideEncoder e;
        e.setParameter (MidSideEncoder::Width, c.width);
        EXPECT_EQ (e.getParameter (MidSideEncoder::Width), c.width);
        ModuleChannels io (2, 1);
        io.at (0, 0) = 1.0f;
        io.process (e);
        EXPECT_FLOAT_EQ (io.at (0, 0), c.left) << c.width;
        EXPECT_FLOAT_EQ (io.at (1, 0), c.right) << c.width;
    }
}

TEST (StereoWidener, AmountZeroPassesTheSignalAndANaNClearsItsChannel)
{
    StereoWidener w;
    w.prepareToPlay (sr, 256);
    // Width 1 leaves the stereo image as it is, so the all-pass stages are the only thing between
    // input and output.
    w.setParameter (StereoWidener::Width, 1.0f);
    w.setParameter (StereoWidener::PseudoStereoAmount, 0.0f);

    ModuleChannels io (2, 256);
    // Different frequencies and levels make swapped or mixed channels fail the comparison.
    io.fill (0, [] (int i) { return sineAt (440.0, i); });
    io.fill (1, [] (int i) { return sineAt (1000.0, i) * 0.5f; });
    const auto input = io.samples;
    io.process (w);

    // Each all-pass stage at coefficient 0 is a one-sample delay: three stages, three samples.
    for (int c = 0; c < 2; ++c)
        for (int i = 3; i < 256; ++i)
            ASSERT_NEAR (io.at (c, i), input[(size_t) c][(size_t) i - 3], 1.0e-6) << c << " " << i;

    ModuleChannels bad (2, 256, 0.25f);
    // The samples after this one are 0.25 again. A last sample of 0 therefore means that the
    // channel was cleared, not just the one bad value, while the other channel must keep its
    // signal.
    bad.at (0, 100) = std::numeric_limits<float>::quiet_NaN();
    bad.process (w);

    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (bad.at (0, i)) && std::isfinite (bad.at (1, i))) << i;

    EXPECT_NEAR (bad.at (0, 255), 0.0f, 1.0e-6);
    EXPECT_NEAR (bad.at (1, 255), 0.25f, 1.0e-6);
}

TEST (StereoWidener, AmountIsClampedAndWidthReadsHalfUntilSet)
{
    StereoWidener w;
    EXPECT_EQ (w.getParameter (StereoWidener::Width), 0.5f);
    // Unlike a stored raw value, the clamped amount is what reads back: 3 becomes 1.
    w.setParameter (StereoWidener::PseudoStereoAmount, 3.0f);
    EXPECT_EQ (w.getParameter (StereoWidener::PseudoStereoAmount), 1.0f);
    EXPECT_EQ (w.getParameter (5), 0.0f);

    // Full amount: the channels are decorrelated but stay bounded.
    w.prepareToPlay (sr, 256);
    ModuleChannels io (2, 256);

    for (int block = 0; block < 20; ++block)
    {
        // Both channels get the same sine, so a difference at the output can only come from the
        // widener. The block offset keeps the sine free of jumps.
        io.fill (0, [block] (int i) { return sineAt (300.0, block * 256 + i); });
        io.fill (1, [block] (int i) { return sineAt (300.0, block * 256 + i); });
        io.process (w);
    }

    float differs = 0.0f;

    // Only the last of the 20 blocks is measured, when the start-up is over.
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_LT (std::abs (io.at (0, i)), 4.0f);
        differs = std::max (differs, std::abs (io.at (0, i) - io.at (1, i)));
    }

    EXPECT_GT (differs, 0.01f);
}

TEST (Delay, DelaysEachChannelInPlaceAfterTheCrossfade)
{
    Delay d;
    d.prepareToPlay (sr, 64); // blocks longer than the prepared size are fine: the output is in place
    // The value is set through index 3 and read through index 0, so the index makes no difference
    // here. The unit is samples.
    d.setParameter (3, 100.0f);
    EXPECT_EQ (d.getParameter (0), 100.0f);

    const int n = 4096;
    ModuleChannels io (2, n);
    io.fill (0, [] (int i) { return sineAt (441.0, i); });
    // The left sine repeats after 100 samples, so a delay of 100 hardly changes it. This pattern
    // repeats after 101, which makes the right channel the one that clearly tells a delayed signal
    // from an undelayed one.
    io.fill (1, [] (int i) { return (float) ((i * 7919) % 101) / 101.0f; });
    const auto input = io.samples;
    io.process (d);

    // The first 1024 samples are left out because the crossfade from the old delay to the new one
    // falls there. After it the samples are plain copies, so they are compared exactly.
    for (int c = 0; c < 2; ++c)
        for (int i = 1024; i < n; ++i)
            ASSERT_EQ (io.at (c, i), input[(size_t) c][(size_t) i - 100]) << c << " " << i;

    // A delay beyond the line is held at its end, a negative one at 0.
    d.setParameter (0, 1.0e9f);
    EXPECT_EQ (d.getParameter (0), 1.0e9f);
    // A fresh instance, rendered without prepareToPlay. On a ramp the value at an index is the
    // index minus the delay, so 2000 at sample 2000 means no delay.
    Delay e;
    e.setParameter (0, -50.0f);
    ModuleChannels ramp (1, 2048);
    ramp.fill (0, [] (int i) { return (float) i; });
    ramp.process (e);
    EXPECT_EQ (ramp.at (0, 2000), 2000.0f);
}

TEST (MoogFilter, LowPassesWithTheCutoffNormalisedToTheRate)
{
    MoogFilter m;
    m.prepareToPlay (sr, 512);
    m.setParameter (MoogFilter::Frequency, 500.0f);
    m.setParameter (MoogFilter::Resonance, 0.0f);
    EXPECT_EQ (m.getParameter (MoogFilter::Frequency), 500.0f);
    // The indices without a parameter of their own give fixed answers: 0 for index 2 and -1 for
    // index 3.
    EXPECT_EQ (m.getParameter (2), 0.0f);
    EXPECT_EQ (m.getParameter (3), -1.0f);

    // The same filter is measured each time, so its state carries over from the previous
    // frequency. Only the second half of the 8192 samples counts towards the peak, after that
    // state has faded.
    const auto levelAt = [&m] (double frequency)
    {
        ModuleChannels io (2, 8192);
        io.fill (0, [frequency] (int i) { return sineAt (frequency, i); });
        io.fill (1, [frequency] (int i) { return sineAt (frequency, i); });
        io.process (m);
        // Equal input must give equal output to the bit, which needs separate but identically
        // treated state for each channel.
        EXPECT_EQ (io.channel (0), io.channel (1));
        float peak = 0.0f;

        for (int i = 4096; i < 8192; ++i)
            peak = std::max (peak, std::abs (io.at (0, i)));

        return peak;
    };

    EXPECT_GT (levelAt (50.0), 1.5f); // the kernel doubles its output
    EXPECT_LT (levelAt (8000.0), 0.01f);

    // Resonance 0 .. 1 onto Q 0.3 .. 9.999; cutoff in Hz follows a new rate until set again.
    EXPECT_NEAR (m.getKernelQ(), 0.3, 1.0e-4);
    m.setParameter (MoogFilter::Resonance, 1.0f);
    EXPECT_NEAR (m.getKernelQ(), 9.999, 1.0e-6);
    // Above 1 the resonance is held, so 5 gives the same Q as 1.
    m.setParameter (MoogFilter::Resonance, 5.0f);
    EXPECT_NEAR (m.getKernelQ(), 9.999, 1.0e-6);
    EXPECT_NEAR (m.getKernelFrequency(), 500.0, 1.0e-3);
    // The cutoff is kept relative to the rate, so the same setting moves to 500 x 96000 / 44100,
    // about 1088.4 Hz.
    m.prepareToPlay (96000.0, 512);
    EXPECT_NEAR (m.getKernelFrequency(), 500.0 * 96000.0 / sr, 1.0e-2);
    m.setParameter (MoogFilter::Frequency, 500.0f);
    EXPECT_NEAR (m.getKernelFrequency(), 500.0, 1.0e-3);
    m.setParameter (MoogFilter::Frequency, 1.0e6f);
    // The upper limit is 0.42 of the rate: 0.42 x 96000 = 40320 Hz.
    EXPECT_NEAR (m.getKernelFrequency(), 0.42 * 96000.0, 1.0e-1);
}

// Compares exactly, without a tolerance, so the expected set has to come from the same calculation
// in the same precision.
bool sameCoefficients (const juce::IIRCoefficients& a, const juce::IIRCoefficients& b)
{
    return std::equal (std::begin (a.coefficients), std::end (a.coefficients), std::begin (b.coefficients));
}

TEST (Biquad, PassModesIgnoreQAndAnUnknownModeKeepsTheLastCoefficients)
{
    Biquad b;
    b.prepareToPlay (sr, 512);
    b.setParameter (Biquad::Frequency, 1000.0f);
    // The expected low-pass below is made without a Q, so this 5 must have no effect until a mode
    // that uses it is chosen.
    b.setParameter (Biquad::Q, 5.0f);
    EXPECT_TRUE (sameCoefficients (b.getCoefficients(), juce::IIRCoefficients::makeLowPass (sr, 1000.0)));

    b.setParameter (Biquad::Gain, 2.0f);
    b.setParameter (Biquad::Mode, 2.0f);
    const auto shelf = juce::IIRCoefficients::makeLowShelf (sr, 1000.0, 5.0, 2.0f);
    EXPECT_TRUE (sameCoefficients (b.getCoefficients(), shelf));

    // The unknown mode reads back as set, but no coefficients are made for it. The frequency
    // change that follows leaves the shelf at 1000 Hz too.
    b.setParameter (Biquad::Mode, 7.0f);
    EXPECT_EQ (b.getParameter (Biquad::Mode), 7.0f);
    b.setParameter (Biquad::Frequency, 3000.0f);
    EXPECT_TRUE (sameCoefficients (b.getCoefficients(), shelf));

    // The filters run on those coefficients: a reference filter gives the same output.
    juce::IIRFilter reference;
    // An exact match needs both filters to start from silence. The module has not rendered
    // anything before this point.
    reference.setCoefficients (shelf);
    ModuleChannels io (1, 512);
    io.fill (0, [] (int i) { return sineAt (200.0, i); });
    auto expected = io.channel (0);
    reference.processSamples (expected.data(), 512);
    io.process (b);
    EXPECT_EQ (io.channel (0), expected);

    // A peak at gain 0 would divide by zero: it is held at -100 dB and stays finite.
    b.setParameter (Biquad::Mode, 4.0f);
    // The mode is already a peak when the gain drops to 0, so this call is the one that must cope
    // with it.
    b.setParameter (Biquad::Gain, 0.0f);

    for (auto c : b.getCoefficients().coefficients)
        EXPECT_TRUE (std::isfinite (c));
}

TEST (PeakMeter, DecaysPerReferenceBlockWhateverTheBlockSize)
{
    // 512 samples are the reference block, and 256 is half of it, so the decay per block has to
    // differ for the decay per second to stay the same.
    for (int blockSize : { 512, 256 })
    {
        PeakMeter p;
        p.setParameter (PeakMeter::EnableRMS, 1.0f);
        p.prepareToPlay (sr, blockSize);

        ModuleChannels loud (2, blockSize, 1.0f);
        // A negative signal shows that the levels are taken from magnitudes: -0.5 reads as 0.5.
        loud.fill (1, [] (int) { return -0.5f; });
        loud.process (p);
        EXPECT_EQ (loud.at (0, 0), 1.0f); // the audio is not changed
        EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelLeft), 1.0f);
        EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelRight), 0.5f);
        EXPECT_FLOAT_EQ (p.getParameter (PeakMeter::RMSLevelRight), 0.5f);

        // Two half-size blocks must fall as far as one reference block: the square root of 0.3 is
        // about 0.548, and applied twice it gives 0.3 again. The RMS level does the same with 0.5.
        const auto perBlock = blockSize == 512 ? 0.3 : std::sqrt (0.3);
        const auto rmsPerBlock = blockSize == 512 ? 0.5 : std::sqrt (0.5);

        for (int block = 1; block <= 3; ++block)
        {
            // Silence leaves nothing but the decay to measure. After two blocks the peak is 0.09
            // at 512 samples and 0.3 at 256.
            ModuleChannels quiet (2, blockSize);
            quiet.process (p);
            EXPECT_NEAR (p.getParameter (PeakMeter::PeakLevelLeft), std::pow (perBlock, block), 1.0e-5) << blockSize;
            EXPECT_NEAR (p.getParameter (PeakMeter::RMSLevelLeft), std::pow (rmsPerBlock, block), 1.0e-5) << blockSize;
        }

        p.setParameter (PeakMeter::PeakLevelLeft, 9.0f); // results are read-only
        EXPECT_LT (p.getParameter (PeakMeter::PeakLevelLeft), 1.0f);
        p.setParameter (PeakMeter::EnablePeak, 1.0f); // resets the peaks
        EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelLeft), 0.0f);
    }
}

TEST (PeakMeter, RightChannelOnlyInStereoModeWithTwoChannels)
{
    PeakMeter p;
    p.prepareToPlay (sr, 64);
    // The second channel carries 0.75 as well, yet with stereo mode off its level stays at 0.
    p.setParameter (PeakMeter::StereoMode, 0.0f);
    ModuleChannels io (2, 64, 0.75f);
    io.process (p);
    EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelLeft), 0.75f);
    EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelRight), 0.0f);

    p.setParameter (PeakMeter::StereoMode, 1.0f);
    // Stereo mode alone is not enough: with three channels the right level is still not measured.
    ModuleChannels three (3, 64, 0.75f);
    three.process (p);
    EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelRight), 0.0f);
}

} // namespace ProcessorModulesTest
