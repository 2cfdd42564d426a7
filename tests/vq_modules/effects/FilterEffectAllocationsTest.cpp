// 64 voices through the polyphonic filter (per voice and on the summed signal) and an 8-band
// equaliser on the root container render without a single allocation.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/FilterEffectsTestRig.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/PolyFilterEffect.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace filterEffectAllocationsTest
{

using namespace ovra;
using namespace ovra::test;

// The parameter chooses the filter's path: true for one filter per voice, false for the summed
// signal.
class FilterEffectAllocations : public ::testing::TestWithParam<bool>
{
};

TEST_P (FilterEffectAllocations, SixtyFourVoicesThroughTheFilterAndAnEightBandEqualiser)
{
    const bool perVoice = GetParam();
    SynthRenderRig rig (44100.0, 512);
    auto& synth = rig.add<SineSynth> ("synth", 64);
    auto& filter = addEffect<PolyFilterEffect> (synth);
    filter.setAttribute (PolyFilterEffect::Frequency, 2000.0f, juce::dontSendNotification);
    filter.setAttribute (PolyFilterEffect::BipolarIntensity, 0.3f, juce::dontSendNotification);

    // A modulator in the filter's gain chain is what switches it to per-voice rendering. The
    // assertion below makes sure each run measures the path it is meant to.
    if (perVoice)
    {
        auto* chain = dynamic_cast<ModulatorChain*> (filter.getChildProcessor (PolyFilterEffect::GainChain));
        chain->getHandler()->add (new FixedEnvelope (&rig.mc, "env", Modulation::Mode::Gain, 0.8f), nullptr);
    }

    ASSERT_EQ (filter.isPolyphonic(), perVoice);

    // The equaliser on the root container's own effect chain.
    auto* rootChain = rig.root->getEffectChain();
    const int index = FactoryTypeTables::effects().indexOf ("CurveEq");
    auto* eq = dynamic_cast<CurveEq*> (rootChain->getFactoryType()->createProcessor (index, "eq"));
    ASSERT_NE (eq, nullptr);
    rootChain->getHandler()->add (eq, nullptr);
    for (int b = 0; b < 8; ++b)
        eq->addFilterBand (100.0 * (b + 1), b % 2 == 0 ? 3.0 : -3.0);
    // The update is run by hand here, so that its work on the requested size is done before
    // counting starts.
    eq->getAnalyserBuffer().setRequestedSize (CurveEq::analyserSize);
    eq->getAnalyserBuffer().handleAsyncUpdate();

    OvraEventBuffer events;
    // Starts lie 8 samples apart, the last at 504, so all 64 notes (30 to 93) begin within the
    // first block of 512.
    for (int n = 0; n < 64; ++n)
    {
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) (30 + n), 100, 1);
        e.setEventId ((juce::uint16) (n + 1));
        e.setTimestamp (n * 8);
        events.addEvent (e);
    }

    juce::AudioSampleBuffer buffer (2, 512);
    buffer.clear();
    // This block starts the voices and stays outside the count, which covers steady rendering
    // only.
    rig.root->renderNextBlockWithModulators (buffer, events);
    EXPECT_EQ (synth.getNumActiveVoices(), 64);

    OvraEventBuffer none;
    // Starting at -1 keeps a count that was never read from passing as 0.
    int allocations = -1;
    float peak = 0.0f;

    {
        ScopedAllocationCount counting;

        for (int b = 0; b < 50; ++b)
        {
            buffer.clear();
            rig.root->renderNextBlockWithModulators (buffer, none);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
        }

        // The count is read while the scope is still open, and the expectations wait until it has
        // closed, so nothing the test framework allocates can be counted.
        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
    // Silent blocks could also render without allocating; the peak shows that sound really came
    // out.
    EXPECT_GT (peak, 0.01f);
    EXPECT_TRUE (std::isfinite (peak));
}

INSTANTIATE_TEST_SUITE_P (Paths, FilterEffectAllocations, ::testing::Values (false, true));

} // namespace filterEffectAllocationsTest
