/*
 * Fills one container with four generators, changes one setting in each, exports the container as
 * a value tree and restores that tree into a second container. Types, order and settings are
 * compared first; then the restored container plays a note, so that a value which is stored but
 * has no effect on the sound is caught for the sine.
 */
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_modules/synthesisers/NoiseSynth.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_modules/synthesisers/WaveSynth.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

#include <gtest/gtest.h>

namespace synthesiserTreeTest
{

using namespace ovra;

TEST (SynthesiserTree, ARestoredContainerRecreatesEverySynthesiserWithItsAttributes)
{
    test::SynthRenderRig source;
    source.add<SineSynth> ("sine").setAttribute (SineSynth::SemiTones, 7.0f, juce::dontSendNotification);
    source.add<WaveSynth> ("wave").setAttribute (WaveSynth::WaveForm1, 4.0f, juce::dontSendNotification);
    source.add<NoiseSynth> ("noise").setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    source.add<WavetableSynth> ("wavetable").getSliderPackData (0)->setValue (3, 0.25f, juce::dontSendNotification);
    const auto stored = source.root->exportAsValueTree();

    // Nothing is added to this rig by hand, so its four children can only come from the stored
    // tree.
    test::SynthRenderRig copy;
    copy.root->restoreFromValueTree (stored);
    ASSERT_FALSE (copy.root->restoreWasRefused()) << copy.root->getLastRestoreResult().getErrorMessage();
    ASSERT_EQ (copy.root->getNumChildSynths(), 4);

    // The noise generator's type is "Noise", unlike its class name SineSynth-style siblings, whose
    // types match their classes.
    const juce::Identifier types[] = { "SineSynth", "WaveSynth", "Noise", "WavetableSynth" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (copy.root->getChildSynth (i)->getType(), types[i]);

    EXPECT_FLOAT_EQ (copy.root->getChildSynth (0)->getAttribute (SineSynth::SemiTones), 7.0f);
    EXPECT_FLOAT_EQ (copy.root->getChildSynth (1)->getAttribute (WaveSynth::WaveForm1), 4.0f);
    EXPECT_FLOAT_EQ (copy.root->getChildSynth (2)->getAttribute (ModulatorSynth::Gain), 0.5f);
    EXPECT_FLOAT_EQ (dynamic_cast<WavetableSynth*> (copy.root->getChildSynth (3))->getSliderPackData (0)->getValue (3), 0.25f);

    // The restored sine plays a fifth above the note.
    copy.root->getChildSynth (1)->setBypassed (true, juce::dontSendNotification);
    // peakFrequency finds only the strongest bin, so wave and noise must not compete with the
    // sine.
    copy.root->getChildSynth (2)->setBypassed (true, juce::dontSendNotification);
    copy.root->prepareToPlay (copy.rate, copy.block);
    copy.noteOn (57);
    const auto x = copy.renderLeft (test::spectrumSize);
    // Note 57 is 220 Hz, and seven semitones up give 220 x 1.4983 = 329.63 Hz.
    EXPECT_NEAR (test::peakFrequency (x, copy.rate), 220.0 * std::pow (2.0, 7.0 / 12.0), 0.05);
}
} // namespace synthesiserTreeTest
