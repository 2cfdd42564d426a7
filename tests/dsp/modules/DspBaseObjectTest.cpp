// The module interface's defaults and the named constants every built-in module publishes.

#include "dsp/modules/AdditiveSynthesiser.h"
#include "dsp/modules/Allpass.h"
#include "dsp/modules/Biquad.h"
#include "dsp/modules/Delay.h"
#include "dsp/modules/FFT.h"
#include "dsp/modules/GlitchCreator.h"
#include "dsp/modules/MidSideEncoder.h"
#include "dsp/modules/MoogFilter.h"
#include "dsp/modules/NoiseGenerator.h"
#include "dsp/modules/PeakMeter.h"
#include "dsp/modules/SignalSmoother.h"
#include "dsp/modules/SineGenerator.h"
#include "dsp/modules/SmoothedGainer.h"
#include "dsp/modules/StereoWidener.h"
#include "tests/dsp/modules/ModuleTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace DspBaseObjectTest
{
using namespace ovra;

/** Provides only the five operations a module must have. */
struct MinimalModule : DspBaseObject
{
    void prepareToPlay (double, int) override {}
    void processBlock (float**, int, int) override {}
    // Three is the bound the integer constant test below leans on: index 2 is the last one
    // accepted, 3 the first refused.
    int getNumParameters() const override { return 3; }
    float getParameter (int) const override { return 0.0f; }
    void setParameter (int, float) override {}
};

TEST (DspBaseObject, TheOptionalOperationsReportNothing)
{
    MinimalModule m;

    // The odd starting length shows that the default leaves the caller's variable alone; a default
    // that wrote 0 would pass a check that began at 0.
    size_t length = 77;
    EXPECT_EQ (m.getStringParameter (0, length), nullptr);
    EXPECT_EQ (length, 77u);
    // Nothing can be read back here, so the call just has to return without failing.
    m.setStringParameter (0, "x", 1);

    EXPECT_EQ (m.getNumConstants(), 0);
    EXPECT_EQ (test::constantName (m, 0), "");

    float* buffer = nullptr;
    int size = 0;
    EXPECT_FALSE (m.getBufferConstant (0, buffer, size));
    char text[512] = {};
    size_t textSize = 0;
    EXPECT_FALSE (m.getStringConstant (0, text, textSize));
    float f = 0.0f;
    EXPECT_FALSE (m.getFloatConstant (0, f));
}

TEST (DspBaseObject, IntConstantsBelowTheParameterCountAreTheirIndex)
{
    MinimalModule m;
    // No index can equal -5, so a call that writes nothing is told apart from one that writes an
    // index.
    int value = -5;

    ASSERT_TRUE (m.getIntConstant (2, value));
    EXPECT_EQ (value, 2);

    // The successful call left 2 behind, so the marker is put back. Both refused calls then share
    // it, and the final check covers an unwanted write by either.
    value = -5;
    EXPECT_FALSE (m.getIntConstant (3, value));
    EXPECT_FALSE (m.getIntConstant (-1, value));
    EXPECT_EQ (value, -5);
}

// One row of the table below. A name's position in the list is also the integer value its constant
// must have.
struct NamedModule
{
    const char* id;
    std::function<std::unique_ptr<DspBaseObject>()> create;
    // Kept apart from the number of names because the two can differ: the smoother has one
    // parameter and no names, the FFT six parameters and thirteen names.
    int numParameters;
    std::vector<std::string> names;
};

// Wraps construction in a function so that the table holds no module instances; the loop builds
// one per row and destroys it at the end of its pass. The unique_ptr to T converts to one to the
// base class on return.
template <class T>
std::function<std::unique_ptr<DspBaseObject>()> creator()
{
    return [] { return std::make_unique<T>(); };
}

TEST (DspBaseObject, EveryModuleNamesItsConstantsAsParameterIndices)
{
    using namespace ovra::ScriptingDsp;

    const std::vector<NamedModule> modules = {
        { "smoothed_gainer", creator<SmoothedGainer>(), 4, { "Gain", "SmoothingTime", "FastMode", "TargetValue" } },
        { "smoother", creator<SignalSmoother>(), 1, {} },
        { "allpass", creator<Allpass>(), 3, { "DelayLeft", "DelayRight", "SmoothingTime" } },
        { "ms_encoder", creator<MidSideEncoder>(), 1, { "Width" } },
        { "stereo", creator<StereoWidener>(), 2, { "Width", "PseudoStereoAmount" } },
        { "delay", creator<Delay>(), 1, {} },
        { "moog", creator<MoogFilter>(), 2, {} },
        { "biquad", creator<Biquad>(), 4, { "Frequency", "Q", "Gain", "Mode" } },
        { "peak_meter", creator<PeakMeter>(), 9,
          { "EnablePeak", "EnableRMS", "StereoMode", "PeakDecayFactor", "RMSDecayFactor", "PeakLevelLeft",
            "PeakLevelRight", "RMSLevelLeft", "RMSLevelRight" } },
        { "noise", creator<NoiseGenerator>(), 1, { "Gain" } },
        { "sine", creator<SineGenerator>(), 5, { "ResetPhase", "Frequency", "Phase", "Amplitude", "GlideTime" } },
        { "additive_synth", creator<AdditiveSynthesiser>(), 6, {} },
        { "glitch_creator", creator<GlitchCreator>(), 2, { "EnableGlitches", "SlowParameter" } },
        { "fft", creator<ScriptingDsp::FFT>(), 6,
          { "ImplementationType", "Domain", "Window", "Inverse", "Normalise", "NumChannels", "Raw", "Magnitude", "Phase",
            "Rectangle", "Hann", "BlackmanHarris", "FlatTop" } },
    };

    for (const auto& entry : modules)
    {
        // Adds the module's id to failures in this pass; without it the messages show little more
        // than an index.
        SCOPED_TRACE (entry.id);
        auto m = entry.create();
        EXPECT_EQ (m->getNumParameters(), entry.numParameters);
        // Fatal, because the loop below pairs constants and names by index. A wrong count ends the
        // whole test, so later rows go unchecked.
        ASSERT_EQ (m->getNumConstants(), (int) entry.names.size());

        for (int i = 0; i < (int) entry.names.size(); ++i)
        {
            EXPECT_EQ (test::constantName (*m, i), entry.names[(size_t) i]);
            int value = -1;
            EXPECT_TRUE (m->getIntConstant (i, value)) << i;
            EXPECT_EQ (value, i);
        }

        // One past the last name must give an empty one. For a module without names this asks for
        // index 0.
        EXPECT_EQ (test::constantName (*m, (int) entry.names.size()), "");
        size_t length = 0;
        EXPECT_EQ (m->getStringParameter (0, length), nullptr);
    }
}

} // namespace DspBaseObjectTest
