#include "tests/support/TestPaths.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"

#include <gtest/gtest.h>

namespace defaultProductLayerTest
{

using namespace ovra;

// The samplers play only with the product's samples installed; the front end's tests hear them.
bool isSampler (const Processor* p)
{
    return p->getType().toString() == "StreamingSampler";
}

// The instrument's own processor tree, as the plug-in restores it at start-up.
void restoreDefaultProduct (test::SynthRenderRig& rig)
{
    auto xml = juce::parseXML (test::sourceDir().getChildFile ("product/Orvenilde3.xml"));
    ASSERT_NE (xml, nullptr);

    rig.root->restoreFromValueTree (juce::ValueTree::fromXml (*xml));
    ASSERT_FALSE (rig.root->restoreWasRefused()) << rig.root->getLastRestoreResult().getErrorMessage();
    rig.root->prepareToPlay (rig.rate, rig.block);
}

TEST (DefaultProduct, EveryOscillatorLayerPlaysANote)
{
    test::SynthRenderRig rig;
    ASSERT_NO_FATAL_FAILURE (restoreDefaultProduct (rig));
    ASSERT_GT (rig.root->getNumChildSynths(), 0);

    for (int i = 0; i < rig.root->getNumChildSynths(); ++i)
    {
        if (isSampler (rig.root->getChildSynth (i)))
            continue;

        // Each layer alone, so that its own pitch shows.
        for (int j = 0; j < rig.root->getNumChildSynths(); ++j)
            rig.root->getChildSynth (j)->setBypassed (i != j, juce::dontSendNotification);

        rig.noteOn (69);
        const auto out = rig.render (test::spectrumSize + 2048);
        const std::vector<float> left (out[0].begin() + 2048, out[0].end());
        const auto* layer = rig.root->getChildSynth (i);

        // Well above silence: the quiet unison sines sit near -43 dB behind the -4 dB output gain.
        EXPECT_GT (test::rms (left), 0.002) << layer->getId();
        EXPECT_LT (*std::max_element (left.begin(), left.end()), 1.0f) << layer->getId();

        const auto f = test::peakFrequency (left, rig.rate);
        EXPECT_NEAR (f / 220.0, std::round (f / 220.0), 0.01) << layer->getId() << ": harmonics of A";

        rig.noteOff (69);
        rig.render ((int) rig.rate);
    }
}
// Every synth layer has its filter (the unison group's quiet sines go unfiltered, the samplers
// sound as recorded).
TEST (DefaultProduct, EveryLayerHasAFilter)
{
    test::SynthRenderRig rig;
    ASSERT_NO_FATAL_FAILURE (restoreDefaultProduct (rig));

    for (int i = 0; i < rig.root->getNumChildSynths(); ++i)
    {
        if (dynamic_cast<ModulatorSynthGroup*> (rig.root->getChildSynth (i)) != nullptr || isSampler (rig.root->getChildSynth (i)))
            continue;

        const auto& voiceEffects = rig.root->getChildSynth (i)->getEffectChain()->voiceEffects;
        ASSERT_EQ (voiceEffects.size(), 1) << rig.root->getChildSynth (i)->getId();
        EXPECT_EQ (voiceEffects[0]->getType().toString(), "PolyphonicFilter");
        EXPECT_EQ (voiceEffects[0]->getNumChildProcessors(), 4);
    }
}

// The unison group plays every note as copies of each of its children's voices.
TEST (DefaultProduct, TheUnisonGroupPlaysCopiesOfItsChildVoices)
{
    test::SynthRenderRig rig;
    ASSERT_NO_FATAL_FAILURE (restoreDefaultProduct (rig));

    ModulatorSynthGroup* group = nullptr;
    for (int i = 0; i < rig.root->getNumChildSynths(); ++i)
        if (auto* g = dynamic_cast<ModulatorSynthGroup*> (rig.root->getChildSynth (i)))
            group = g;

    ASSERT_NE (group, nullptr);
    const int unison = group->getUnisonAmount();
    EXPECT_GT (unison, 1);

    rig.noteOn (57);
    const auto out = rig.render (4096);
    EXPECT_EQ (group->getNumActiveVoices(), unison * group->getNumChildSynths());
    EXPECT_NE (out[0], out[1]) << "the copies are spread";
}

// The master chain holds the seven stages, and each of them plays when switched on.
TEST (DefaultProduct, TheMasterChainHoldsEveryStageAndEachOnePlays)
{
    test::SynthRenderRig rig;
    ASSERT_NO_FATAL_FAILURE (restoreDefaultProduct (rig));

    auto& fx = *rig.root->getEffectChain();
    juce::StringArray types;
    for (auto* m : fx.masterEffects)
        types.add (m->getType().toString());
    EXPECT_EQ (types, juce::StringArray ({ "CurveEq", "SimpleGain", "Saturator", "Chorus", "Delay", "SimpleReverb", "Dynamics" }));

    for (auto* stage : fx.masterEffects)
    {
        for (auto* m : fx.masterEffects)
            m->setBypassed (m != stage, juce::dontSendNotification);

        rig.noteOn (60);
        const auto out = rig.render (22050);
        float peak = 0.0f;
        for (auto x : out[0])
            peak = std::max (peak, std::abs (x));
        EXPECT_GT (test::rms (out[0]), 0.01) << stage->getId();
        EXPECT_LT (peak, 1.0f) << stage->getId();
        rig.noteOff (60);
        rig.render (2 * 44100);
    }
}
} // namespace defaultProductLayerTest
