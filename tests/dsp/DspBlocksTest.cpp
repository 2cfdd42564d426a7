// Delay line, smoother, sanitiser, pan law, ramp values and the shared sine table.

#include "dsp/blocks/ConstantPowerPan.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/FloatSanitizers.h"
#include "dsp/blocks/RampValue.h"
#include "dsp/blocks/SharedSineTable.h"
#include "dsp/blocks/Smoother.h"
#include "tests/support/RegisteredUnitTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace ovra
{
namespace
{

float ramp (int i) { return (float) (i + 1); } // a distinct value per input index

TEST (SharedSineTable, SharedWhileHeldAndRebuiltAfterTheLastRelease)
{
    const auto* a = SharedSineTable::acquire();
    const auto* b = SharedSineTable::acquire();
    EXPECT_EQ (a, b);
    EXPECT_EQ (SharedSineTable::getNumUsers(), 2);
    EXPECT_EQ (a[0], 0.0f);
    EXPECT_NEAR (a[512], 1.0f, 1e-7f);
    EXPECT_NEAR (a[1024], 0.0f, 1e-6f);
    EXPECT_NEAR (a[1536], -1.0f, 1e-7f);
    EXPECT_EQ (a[100], std::sin (100.0f * 3.1415927f * (1.0f / 1024.0f)));

    SharedSineTable::release();
    SharedSineTable::release();
    EXPECT_EQ (SharedSineTable::getNumUsers(), 0);
    SharedSineTable::release(); // unbalanced: ignored
    EXPECT_EQ (SharedSineTable::getNumUsers(), 0);

    const auto* c = SharedSineTable::acquire();
    ASSERT_NE (c, nullptr);
    EXPECT_NEAR (c[512], 1.0f, 1e-7f);
    SharedSineTable::release();
}

TEST (DelayLine, ZeroDelayPassesAndDelaysClampToCapacity)
{
    auto line = std::make_unique<DelayLine<65536>>();

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (line->processSample (ramp (i)), ramp (i));

    line->setDelayTimeSamples (100000);
    EXPECT_EQ (line->getDelayTimeSamples(), 65535);

    auto small = std::make_unique<DelayLine<1024>>();
    small->setSampleRate (48000.0);
    small->setDelayTimeSeconds (0.5);
    EXPECT_EQ (small->getDelayTimeSamples(), 1023);

    auto big = std::make_unique<DelayLine<65536>>();
    big->setSampleRate (48000.0);
    big->setDelayTimeSeconds (0.5);
    EXPECT_EQ (big->getDelayTimeSamples(), 24000);
    big->setFadeTimeSamples (0);
    big->setDelayTimeSeconds (1.0e12); // outside the int range
    EXPECT_EQ (big->getDelayTimeSamples(), std::numeric_limits<int>::min());
    EXPECT_EQ (big->processSample (3.0f), 3.0f) << "reads at the write position, no crash";
}

TEST (DelayLine, DelayChangeCrossfadesLinearlyFromTheOldPosition)
{
    auto line = std::make_unique<DelayLine<4096>>();
    std::vector<float> in, out;
    int n = 0;
    auto run = [&] (int count)
    {
        for (int i = 0; i < count; ++i, ++n)
        {
            in.push_back (ramp (n));
            out.push_back (line->processSample (ramp (n)));
        }
    };

    run (200);
    line->setDelayTimeSamples (100);
    const int start = n;
    run (1024 + 50);

    for (int k = 0; k < 1024; ++k)
    {
        const auto f = (float) k / 1024.0f;
        const auto expected = (1.0f - f) * in[(size_t) (start + k)] + f * in[(size_t) (start + k - 100)];
        ASSERT_EQ (out[(size_t) (start + k)], expected) << k;
    }

    EXPECT_EQ (out[(size_t) start], in[(size_t) start]) << "the first crossfade sample is undelayed";
    EXPECT_EQ (out[(size_t) (start + 1030)], in[(size_t) (start + 930)]) << "after the fade: 100 samples late";
}

TEST (DelayLine, ChangesDuringACrossfadeWaitAndOnlyTheLastOneWaits)
{
    auto line = std::make_unique<DelayLine<4096>>();
    line->setFadeTimeSamples (64);
    int n = 0;
    auto process = [&] (int count) { float y = 0; for (int i = 0; i < count; ++i, ++n) y = line->processSample (ramp (n)); return y; };

    process (500);
    line->setDelayTimeSamples (100);
    process (10);
    line->setDelayTimeSamples (200);
    line->setDelayTimeSamples (300); // replaces 200
    EXPECT_EQ (line->getDelayTimeSamples(), 100);
    process (54);
    EXPECT_EQ (line->getDelayTimeSamples(), 300) << "starts when the first crossfade ends";
    EXPECT_TRUE (line->isFading());
    const auto y = process (64 + 5);
    EXPECT_EQ (y, ramp (n - 1 - 300));

    // A waiting change back to no delay is not lost either.
    line->setDelayTimeSamples (50);
    process (1);
    line->setDelayTimeSamples (0);
    process (63);
    EXPECT_EQ (line->getDelayTimeSamples(), 0);
    const auto last = process (64 + 1);
    EXPECT_EQ (last, ramp (n - 1));
}

TEST (DelayLine, FadeTimeZeroJumpsAndClearEmpties)
{
    auto line = std::make_unique<DelayLine<1024>>();
    line->setFadeTimeSamples (0);
    int n = 0;

    for (; n < 300; ++n)
        line->processSample (ramp (n));

    line->setDelayTimeSamples (10);
    EXPECT_EQ (line->processSample (ramp (n)), ramp (n - 10));
    ++n;

    line->clear();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (line->processSample (1.0f), 0.0f);
    EXPECT_EQ (line->processSample (1.0f), 1.0f);

    float block[4] = { 5.0f, 6.0f, 7.0f, 8.0f };
    line->setDelayTimeSamples (0);
    line->processBlock (block, 4);
    EXPECT_EQ (block[3], 8.0f);
}

TEST (DelayLine, ANonFiniteSampleIsForgottenInsteadOfRecirculating)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (float feedback : { 0.0f, 0.5f, 0.99f })
    {
        for (float hostile : { nan, inf, -inf })
        {
            SCOPED_TRACE (juce::String (feedback) + " " + juce::String (hostile));
            auto line = std::make_unique<DelayLine<1024>>();
            line->setFadeTimeSamples (0);
            line->setDelayTimeSamples (100);

            std::vector<float> in (64, 0.25f), out (64);
            in[3] = hostile;
            bool sawFinite = false;

            // The value comes out once (as silence), then the line plays finite audio for good.
            for (int block = 0; block < 40; ++block)
            {
                line->processBlockWithFeedback (in.data(), out.data(), 64, feedback);
                std::fill (in.begin(), in.end(), 0.25f);

                for (auto x : out)
                    ASSERT_TRUE (std::isfinite (x)) << "block " << block;

                sawFinite = sawFinite || out[63] != 0.0f;
            }

            EXPECT_TRUE (sawFinite);

            // Without feedback a plain delay never writes what it read back into the line.
            float plain[64];
            std::fill (plain, plain + 64, 1.0f);
            plain[0] = hostile;

            for (int block = 0; block < 10; ++block)
            {
                line->processBlock (plain, 64);

                for (auto x : plain)
                    ASSERT_TRUE (std::isfinite (x));

                std::fill (plain, plain + 64, 1.0f);
            }
        }
    }
}

TEST (Smoother, OnePoleAtTheCornerOfTheSmoothingTime)
{
    Smoother s;
    EXPECT_EQ (s.smooth (0.7f), 0.7f) << "passes values before it is set up";
    s.setSampleRate (44100.0f);
    s.setSmoothingTime (200.0f);
    EXPECT_NEAR (s.getPole(), std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / 44100.0), 1e-6);
    EXPECT_NEAR (s.getPole(), 0.99929f, 1e-5f);

    const auto first = s.smooth (1.0f);
    EXPECT_NEAR (first, 1.0f - s.getPole(), 1e-7f);
    float y = first;
    for (int i = 0; i < 44100; ++i)
        y = s.smooth (1.0f);
    EXPECT_NEAR (y, 1.0f, 1e-3f);

    s.setSmoothingTime (0.0f);
    EXPECT_EQ (s.smooth (0.3f), 0.3f);

    for (float bad : { -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        s.setSmoothingTime (bad);
        EXPECT_FALSE (s.isActive()) << bad;
        EXPECT_EQ (s.smooth (2.0f), 2.0f);
    }
}

TEST (Smoother, BufferAndStereoPaths)
{
    Smoother a, b;
    for (auto* s : { &a, &b })
    {
        s->setSmoothingTime (10.0f);
        s->setSampleRate (1000.0f);
    }

    float buffer[32];
    std::fill (buffer, buffer + 32, 1.0f);
    a.smoothBuffer (buffer, 32);

    float left[32], right[32];
    std::fill (left, left + 32, 2.0f);
    std::fill (right, right + 32, -1.0f);
    b.setTargetValue (1.0f);
    b.smoothStereo (left, right, 32);

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_FLOAT_EQ (left[i], 2.0f * buffer[i]);
        EXPECT_FLOAT_EQ (right[i], -buffer[i]);
    }
    EXPECT_LT (buffer[0], buffer[31]);
}

TEST (FloatSanitizers, NonNormalValuesBecomePositiveZero)
{
    float values[] = { 1e-40f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), -0.0f, 1.0f, -3.5f, std::numeric_limits<float>::min() };
    FloatSanitizers::sanitizeArray (values, 8);

    for (int i = 0; i < 5; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, 4);
        EXPECT_EQ (bits, 0u) << i;
    }

    EXPECT_EQ (values[5], 1.0f);
    EXPECT_EQ (values[6], -3.5f);
    EXPECT_EQ (values[7], std::numeric_limits<float>::min());
}

TEST (FloatSanitizers, TheRegisteredSelfTestRunsFromJucesRunnerAndPasses)
{
    const auto selected = test::findRegisteredUnitTests ("Testing float sanitizer");
    ASSERT_EQ (selected.size(), 1);

    test::CapturingUnitTestRunner runner;
    runner.runTests (selected);

    ASSERT_EQ (runner.getNumResults(), 2);
    const char* sections[] = { "Testing array method", "Testing single method" };
    for (int i = 0; i < 2; ++i)
    {
        const auto* result = runner.getResult (i);
        EXPECT_EQ (result->subcategoryName, sections[i]);
        EXPECT_EQ (result->passes, 6);
        EXPECT_EQ (result->failures, 0) << result->messages.joinIntoString ("; ");
    }

    // The single-value form keeps the sign of normal values and clears a negative zero too.
    EXPECT_EQ (FloatSanitizers::sanitizeFloatNumber (-2.5f), -2.5f);
    EXPECT_FALSE (std::signbit (FloatSanitizers::sanitizeFloatNumber (-0.0f)));
    EXPECT_EQ (FloatSanitizers::sanitizeFloatNumber (-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST (ConstantPowerPan, CentreIsUnityAndPowerIsConstant)
{
    EXPECT_EQ (ConstantPowerPan::getGain (0.0f, true), 1.0f);
    EXPECT_EQ (ConstantPowerPan::getGain (0.0f, false), 1.0f);
    EXPECT_EQ (ConstantPowerPan::getGain (100.0f, false), 1.4142135f * std::sin (3.1415927f * 0.5f));
    EXPECT_EQ (ConstantPowerPan::getGain (-250.0f, true), ConstantPowerPan::getGain (-100.0f, true));
    EXPECT_NEAR (ConstantPowerPan::getGain (-100.0f, false), 0.0f, 1e-6f);

    for (float pan : { -100.0f, -37.0f, 12.0f, 80.0f })
    {
        const auto l = ConstantPowerPan::getGain (pan, true), r = ConstantPowerPan::getGain (pan, false);
        EXPECT_NEAR (l * l + r * r, 2.0f, 1e-5f) << pan;
    }
}

TEST (RampValue, PrepareSetAdvance)
{
    RampFloat r;
    r.value = 0.5f;
    EXPECT_EQ (r.advance(), 0.5f);
    EXPECT_EQ (r.value, 0.5f) << "no steps to do: nothing changes";

    r.prepare (1000.0, 0.0); // 0 steps
    r.set (2.0f);
    EXPECT_EQ (r.get(), 2.0f);
    EXPECT_EQ (r.stepsToDo, 0);

    RampDouble d;
    d.prepare (10.0, 0.04); // trunc (1000 / 10 * 0.04) = 4 steps
    EXPECT_EQ (d.numSteps, 4);
    d.set (1.0);
    EXPECT_EQ (d.advance(), 0.0);
    EXPECT_EQ (d.advance(), 0.25);
    d.advance();
    d.advance();
    EXPECT_EQ (d.advance(), 1.0);
    EXPECT_EQ (d.stepsToDo, 0);

    d.set (3.0);
    d.reset();
    EXPECT_EQ (d.get(), 3.0);
    EXPECT_EQ (d.delta, 0.0);

    d.prepare (0.0, 1.0); // an infinite length is no ramp
    EXPECT_EQ (d.numSteps, 0);
}

} // namespace
} // namespace ovra
