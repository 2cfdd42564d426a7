/*
 * Loads the product's XML into a root container, checks the types and order of its master effects,
 * then plays a note through each stage alone and expects a level that is audible but stays below
 * full scale.
 */
#include "tests/support/TestPaths.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_core/chains/EffectProcessorChain.h"

#include <gtest/gtest.h>

namespace defaultProductEffectsTest
{

using namespace ovra;

// The instrument's master chain holds the six stages, and each of them plays when switched on.
TEST (DefaultProductEffects, TheMasterChainHoldsEveryStageAndEachOnePlays)
{
    auto xml = juce::parseXML (test::sourceDir().getChildFile ("product/Orvenilde3.xml"));
    ASSERT_NE (xml, nullptr);

    test::SynthRenderRig rig;
    rig.root->restoreFromValueTree (juce::ValueTree::fromXml (*xml));
    ASSERT_FALSE (rig.root->restoreWasRefused()) << rig.root->getLastRestoreResult().getErrorMessage();
    rig.root->prepareToPlay (rig.rate, rig.block);

    auto& fx = *rig.root->getEffectChain();
    juce::StringArray types;
    for (auto* m : fx.masterEffects)
        types.add (m->getType().toString());
    EXPECT_EQ (types, juce::StringArray ({ "SimpleGain", "Saturator", "Chorus", "Delay", "SimpleReverb", "Dynamics" }));

    for (auto* stage : fx.masterEffects)
    {
        // Exactly one stage is active per pass, so a silent or overloaded result can be traced to
        // the stage whose ID is printed.
        for (auto* m : fx.masterEffects)
            m->setBypassed (m != stage, juce::dontSendNotification);

        rig.noteOn (60);
        const auto out = rig.render (22050);
        const auto peak = std::accumulate (out[0].begin(), out[0].end(), 0.0f, [] (float a, float x) { return std::max (a, std::abs (x)); });
        EXPECT_GT (test::rms (out[0]), 0.01) << stage->getId();
        EXPECT_LT (peak, 1.0f) << stage->getId();
        rig.noteOff (60);
        // The output is dropped: these 88200 samples let the note's release and the stage's echoes
        // or reverb fade, so that they add little to the next stage's measurement.
        rig.render (2 * 44100);
    }
}

} // namespace defaultProductEffectsTest
