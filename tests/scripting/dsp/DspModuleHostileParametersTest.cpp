// Every parameter of every module of the built-in library fed the values a script or a stored
// state can carry: no crash, no allocation while processing, a finite value read back, and finite
// output again within ten blocks of a finite value returning.

#include "scripting/dsp/DspFactory.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace DspModuleHostileParametersTest
{
using namespace ovra;
using namespace ovra::test;

constexpr int blockSize = 256;

struct Stereo
{
    Stereo() : left (blockSize), right (blockSize) {}

    /** A sine of 0.5 into both channels, so that filters and gains have something to work on. */
    void fill (int block)
    {
        for (int i = 0; i < blockSize; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.5f * std::sin (0.05f * (float) (block * blockSize + i));
    }

    bool finite() const
    {
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                return false;

        return true;
    }

    float* channels[2] { nullptr, nullptr };
    std::vector<float> left, right;
};

TEST (DspModules, HostileParameterValuesLeaveTheOutputFiniteOnceAFiniteValueReturns)
{
    OvraCoreDspFactory factory;
    factory.registerModules();

    const float inf = std::numeric_limits<float>::infinity();
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1.0e30f, 1.0e30f, 0.0f, -1.0f, 1.0f, 1.0e9f };

    const auto* names = factory.getModuleList().getArray();
    ASSERT_NE (names, nullptr);
    ASSERT_GE (names->size(), 14);
    int numChecked = 0;

    for (const auto& name : *names)
    {
        std::unique_ptr<DspBaseObject> probe (factory.createDspBaseObject (name.toString()));
        ASSERT_NE (probe, nullptr) << name.toString();

        for (int p = 0; p < probe->getNumParameters(); ++p)
        {
            for (const float v : hostile)
            {
                const auto where = name.toString() + " parameter " + juce::String (p) + " = " + juce::String (v);
                std::unique_ptr<DspBaseObject> m (factory.createDspBaseObject (name.toString()));
                m->prepareToPlay (44100.0, blockSize);
                const float original = m->getParameter (p);

                Stereo s;
                s.channels[0] = s.left.data();
                s.channels[1] = s.right.data();
                int block = 0;

                const auto process = [&] {
                    s.fill (block++);
                    ScopedAllocationCount counting;
                    m->processBlock (s.channels, 2, blockSize);
                    EXPECT_EQ (allocationCount.load(), 0) << where;
                };

                process();
                m->setParameter (p, v);
                EXPECT_TRUE (std::isfinite (m->getParameter (p))) << where << " reads back " << m->getParameter (p);

                for (int i = 0; i < 3; ++i)
                    process();

                // Some parameters re-prepare the module; a host may also prepare it again.
                m->setParameter (p, original);
                bool finiteAgain = false;

                for (int i = 0; i < 10 && ! finiteAgain; ++i)
                {
                    process();
                    finiteAgain = s.finite();
                }

                EXPECT_TRUE (finiteAgain) << where;
                ++numChecked;
            }
        }
    }

    EXPECT_GT (numChecked, 100);
}
} // namespace DspModuleHostileParametersTest
