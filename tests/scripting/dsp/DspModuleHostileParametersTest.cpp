// Every parameter of every module of the built-in library fed, through the instance a script
// holds, the values a script or a stored state can carry: no crash, no allocation while
// processing, a finite value read back, and finite output again within ten blocks of a finite
// value returning. A module may refuse a setting with a script error (the FFT's configuration
// check does), never with anything worse.

#include "scripting/dsp/DspFactory.h"
#include "scripting/dsp/DspInstance.h"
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
    Stereo() : left (new juce::VariantBuffer (blockSize)), right (new juce::VariantBuffer (blockSize))
    {
        pair = juce::Array<juce::var> { juce::var (left.get()), juce::var (right.get()) };
    }

    /** A sine of 0.5 into both channels, so that filters and gains have something to work on. */
    void fill (int block)
    {
        for (int i = 0; i < blockSize; ++i)
            left->getWritePointer()[i] = right->getWritePointer()[i] = 0.5f * std::sin (0.05f * (float) (block * blockSize + i));
    }

    bool finite() const
    {
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (left->getReadPointer()[i]) || ! std::isfinite (right->getReadPointer()[i]))
                return false;

        return true;
    }

    juce::VariantBuffer::Ptr left, right;
    juce::var pair;
};

TEST (DspModules, HostileParameterValuesLeaveTheOutputFiniteOnceAFiniteValueReturns)
{
    // Instances hold their library by reference count.
    juce::ReferenceCountedObjectPtr<OvraCoreDspFactory> library (new OvraCoreDspFactory());
    auto& factory = *library;
    factory.registerModules();

    const float inf = std::numeric_limits<float>::infinity();
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1.0e30f, 1.0e30f, 0.0f, -1.0f, 1.0f, 1.0e9f };

    const auto list = factory.getModuleList();
    const auto* names = list.getArray();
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
                const auto held = factory.createModule (name.toString());
                auto* m = dynamic_cast<DspInstance*> (held.getObject());
                ASSERT_NE (m, nullptr) << where;
                m->prepareToPlay (44100.0, blockSize);
                const auto original = m->getParameter (p);

                Stereo s;
                int block = 0;
                bool refused = false;

                const auto process = [&] {
                    s.fill (block++);
                    ScopedAllocationCount counting;

                    try
                    {
                        m->processBlock (s.pair);
                    }
                    catch (const juce::String&)
                    {
                        refused = true; // the script would show it as an error; the throw itself allocates
                        return;
                    }

                    EXPECT_EQ (allocationCount.load(), 0) << where;
                };

                process();
                // The FFT refuses a block that does not match its configuration even at its
                // defaults: for such a module, refusing again is the expected answer.
                const bool refusedAtDefaults = refused;
                m->setParameter (p, v);
                const auto readBack = (double) m->getParameter (p);
                EXPECT_TRUE (std::isfinite (readBack)) << where << " reads back " << readBack;

                for (int i = 0; i < 3; ++i)
                    process();

                m->setParameter (p, (float) (double) original);
                refused = false;
                bool finiteAgain = false;

                for (int i = 0; i < 10 && ! finiteAgain; ++i)
                {
                    process();
                    finiteAgain = refused ? refusedAtDefaults : s.finite();
                }

                EXPECT_TRUE (finiteAgain) << where;
                ++numChecked;
            }
        }
    }

    EXPECT_GT (numChecked, 100);
}
} // namespace DspModuleHostileParametersTest
