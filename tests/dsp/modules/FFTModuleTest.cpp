// The FFT module: sizes, channel counts, windows, domains and its mismatch error.

#include "dsp/modules/FFT.h"
#include "tests/dsp/modules/ModuleTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FFTModuleTest
{
using namespace ovra;
using Module = ovra::ScriptingDsp::FFT;
using test::ModuleChannels;

// Follows one module through unprepared, prepared, prepared again and refused sizes; each step
// depends on the state the previous one left.
TEST (FFTModule, SizeIsTheBlockRoundedUpAndAnotherBlockThrows)
{
    Module f;

    // This block would fit the size prepared next, so the error here can come from nothing but the
    // missing preparation.
    ModuleChannels early (1, 512);
    EXPECT_THROW (early.process (f), juce::String); // unprepared

    f.prepareToPlay (44100.0, 300);
    EXPECT_EQ (f.getFFTSize(), 512);

    // The length handed to prepareToPlay is itself refused: 300 was rounded up to 512, and process
    // wants blocks of exactly that size.
    ModuleChannels wrongLength (1, 300);

    // Written out by hand because EXPECT_THROW checks the type of the exception but not its text.
    try
    {
        wrongLength.process (f);
        FAIL() << "no error";
    }
    catch (const juce::String& e)
    {
        EXPECT_EQ (e, "config mismatch for FFT");
    }

    // The length is right and the channel count is not: NumChannels was left at its default, which
    // accepts the one-channel block below.
    ModuleChannels wrongChannels (2, 512);
    EXPECT_THROW (wrongChannels.process (f), juce::String);
    ModuleChannels fits (1, 512);
    EXPECT_NO_THROW (fits.process (f));

    f.prepareToPlay (44100.0, 256);
    EXPECT_EQ (f.getFFTSize(), 256);
    f.prepareToPlay (44100.0, 65536); // beyond the transforms: unprepared
    EXPECT_EQ (f.getFFTSize(), -1);
}

TEST (FFTModule, ParametersAreClampedAndStored)
{
    Module f;
    struct Case { int index; float value, reads; };

    // Window takes the constant indices 9 to 12, so 3 rises to 9 and 40 falls to 12. NumChannels
    // is held to 1 to 8 and loses its fraction, 3.7 becoming 3. Normalise reads 0 even after being
    // set to 1.
    for (const auto& c : { Case { Module::NumChannels, 0.0f, 1.0f }, Case { Module::NumChannels, 20.0f, 8.0f },
                           Case { Module::NumChannels, 3.7f, 3.0f }, Case { Module::Window, 3.0f, 9.0f },
                           Case { Module::Window, 40.0f, 12.0f }, Case { Module::Window, 10.0f, 10.0f },
                           Case { Module::Domain, 6.0f, 6.0f }, Case { Module::Inverse, 1.0f, 1.0f },
                           Case { Module::Normalise, 1.0f, 0.0f }, Case { Module::ImplementationType, 3.0f, 3.0f } })
    {
        f.setParameter (c.index, c.value);
        EXPECT_EQ (f.getParameter (c.index), c.reads) << c.index << " " << c.value;
    }

    EXPECT_EQ (f.getParameter (6), -1.0f);

    // Constants go on past the six parameters: 12 is the last of thirteen, FlatTop.
    int value = 0;
    EXPECT_TRUE (f.getIntConstant (12, value));
    EXPECT_EQ (value, 12);
    EXPECT_FALSE (f.getIntConstant (13, value));
}

TEST (FFTModule, MagnitudeOfOnesIsTwoInBinZeroOnEveryBackEndAndChannel)
{
    for (int type : { 0, 3 })
    {
        Module f;
        f.setParameter (Module::ImplementationType, (float) type);
        f.setParameter (Module::NumChannels, 2.0f);
        f.prepareToPlay (44100.0, 256);

        // 256 ones sum to 256 in bin 0, so an expected 2 means the magnitude is scaled by 2 / 256.
        // The other bins stay at zero because the default window does not taper the block.
        ModuleChannels io (2, 256, 1.0f);
        io.process (f);

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (io.at (c, 0), 2.0f, 1.0e-5) << type;

            for (int k = 1; k < 256; ++k)
                ASSERT_NEAR (io.at (c, k), 0.0f, 1.0e-5) << type << " " << k;
        }
    }
}

TEST (FFTModule, RawDomainInterleavesTheSpectrumAndOtherDomainsKeepTheWindowedBlock)
{
    const int n = 64;
    Module f;
    f.setParameter (Module::Domain, (float) Module::Raw);
    f.prepareToPlay (44100.0, n);

    // A cosine in bin 4 and a sine in bin 9: re4 = n / 2, im9 = -n / 2.
    ModuleChannels io (1, n);
    // Both waves fit a whole number of cycles into the 64 samples, so neither leaks into
    // neighbouring bins and the rest can be expected to be zero.
    io.fill (0, [] (int i)
             {
                 const auto x = juce::MathConstants<double>::twoPi * i / n;
                 return (float) (std::cos (4 * x) + std::sin (9 * x));
             });
    io.process (f);

    // A block of 64 floats has room for 32 complex bins, real part first: the cosine's 32 lands at
    // index 8, the sine's -32 at index 19.
    for (int k = 0; k < n / 2; ++k)
    {
        EXPECT_NEAR (io.at (0, 2 * k), k == 4 ? n / 2.0f : 0.0f, 1.0e-3) << k;
        EXPECT_NEAR (io.at (0, 2 * k + 1), k == 9 ? -n / 2.0f : 0.0f, 1.0e-3) << k;
    }

    // Domain and window change without another prepareToPlay and must apply to the next block. An
    // input of ones then comes out as the window itself; Hann is row 1 because rows count from
    // Rectangle.
    f.setParameter (Module::Domain, (float) Module::PhaseDomain);
    f.setParameter (Module::Window, (float) Module::Hann);
    ModuleChannels ones (1, n, 1.0f);
    ones.process (f);

    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ (ones.at (0, i), f.getWindow (1)[i]);
}

TEST (FFTModule, WindowsAreSymmetricCosineSums)
{
    // One more than 64, so rounding up has to go to 128.
    const int n = 65;
    Module f;
    f.prepareToPlay (44100.0, n);
    const int size = f.getFFTSize(); // 128
    ASSERT_EQ (size, 128);

    struct Row { int row; float end, peak; };
    // At the first sample each cosine is 1, so the terms add up with alternating signs to about
    // -0.0004.
    const float flatTopEnd = 0.21557895f - 0.41663158f + 0.277263158f - 0.083578947f + 0.006947368f;

    for (const auto& r : { Row { 0, 1.0f, 1.0f }, Row { 1, 0.0f, 1.0f }, Row { 2, 0.0f, 1.0f }, Row { 3, flatTopEnd, 1.0f } })
    {
        const auto* w = f.getWindow (r.row);
        EXPECT_NEAR (w[0], r.end, 1.0e-6) << r.row;
        // The last sample equals the first, so the window spans size - 1 steps and is not the
        // periodic form.
        EXPECT_NEAR (w[size - 1], r.end, 1.0e-6) << r.row;

        float peak = 0.0f;

        for (int i = 0; i < size; ++i)
        {
            ASSERT_NEAR (w[i], w[size - 1 - i], 1.0e-6) << r.row << " " << i;
            peak = std::max (peak, w[i]);
        }

        // Looser than the other checks because 128 points have no sample at the centre, 63.5.
        // Hann, for one, reaches about 0.99985 at samples 63 and 64.
        EXPECT_NEAR (peak, r.peak, 1.0e-3) << r.row;
    }

    // The flat top dips below zero away from its centre.
    EXPECT_LT (*std::min_element (f.getWindow (3), f.getWindow (3) + size), -0.01f);
}

} // namespace FFTModuleTest
