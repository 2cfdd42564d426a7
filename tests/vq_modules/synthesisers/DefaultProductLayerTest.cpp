#include "tests/support/TestPaths.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"

#include <gtest/gtest.h>

namespace defaultProductLayerTest
{

using namespace ovra;

// The instrument's own processor tree, as the plug-in restores it at start-up.
TEST (DefaultProduct, EveryOscillatorLayerPlaysANote)
{
    auto xml = juce::parseXML (test::sourceDir().getChildFile ("product/Orvenilde3.xml"));
    ASSERT_NE (xml, nullptr);

    test::SynthRenderRig rig;
    rig.root->restoreFromValueTree (juce::ValueTree::fromXml (*xml));
    ASSERT_FALSE (rig.root->restoreWasRefused()) << rig.root->getLastRestoreResult().getErrorMessage();
    ASSERT_GT (rig.root->getNumChildSynths(), 0);
    rig.root->prepareToPlay (rig.rate, rig.block);

    for (int i = 0; i < rig.root->getNumChildSynths(); ++i)
    {
        // Each layer alone, so that its own pitch shows.
        for (int j = 0; j < rig.root->getNumChildSynths(); ++j)
            rig.root->getChildSynth (j)->setBypassed (i != j, juce::dontSendNotification);

        rig.noteOn (69);
        const auto out = rig.render (test::spectrumSize + 2048);
        const std::vector<float> left (out[0].begin() + 2048, out[0].end());
        const auto* layer = rig.root->getChildSynth (i);

        EXPECT_GT (test::rms (left), 0.01) << layer->getId();
        EXPECT_LT (*std::max_element (left.begin(), left.end()), 1.0f) << layer->getId();

        const auto f = test::peakFrequency (left, rig.rate);
        EXPECT_NEAR (f / 220.0, std::round (f / 220.0), 0.01) << layer->getId() << ": harmonics of A";

        rig.noteOff (69);
        rig.render ((int) rig.rate);
    }
}
} // namespace defaultProductLayerTest
