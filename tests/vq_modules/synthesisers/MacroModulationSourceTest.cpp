// The macro modulation source in a root container next to a sine generator whose gain is
// connected to a macro: chain values become macro values in the same block, once per change.

#include "tests/vq_modules/synthesisers/SynthRenderRig.h"

#include "vq_modules/modulators/controllers/ControlModulator.h"
#include "vq_modules/synthesisers/MacroModulationSource.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace macroModulationSourceTest
{

using namespace ovra;

constexpr int block = 512;

struct SourceRig
{
    SourceRig()
    {
        source = &rig.add<MacroModulationSource> ("source", 4);
        synth = &rig.add<SineSynth> ("sine", 2);
        rig.root->addControlledParameter (0, "sine", ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    }

    /** A constant chain value: a controller modulator held at 0 with this intensity gives
        1 - intensity in gain mode. */
    ControlModulator* addConstant (int macroIndex, float intensity)
    {
        // Set before it is prepared, so that neither the intensity nor the value glides.
        auto* m = new ControlModulator (&rig.mc, "constant" + juce::String (macroIndex), Modulation::Mode::Gain);
        m->setAttribute (ControlModulator::SmoothTime, 0.0f, juce::dontSendNotification);
        m->setAttribute (ControlModulator::DefaultValue, 0.0f, juce::dontSendNotification);
        m->setIntensity (intensity);
        source->getMacroChain (macroIndex)->getHandler()->add (m, nullptr);
        rig.root->prepareToPlay (44100.0, block);
        return m;
    }

    float macro (int i) const { return rig.root->getMacroControlData (i)->getCurrentValue(); }

    test::SynthRenderRig rig;
    MacroModulationSource* source = nullptr;
    SineSynth* synth = nullptr;
};

TEST (MacroModulationSource, HasEightMacroChainsAfterTheFourOfItsBase)
{
    SourceRig r;
    EXPECT_EQ (r.source->getNumChildProcessors(), 12);
    EXPECT_EQ (r.source->getNumInternalChains(), 12);
    EXPECT_EQ (r.source->getChildProcessor (4)->getId(), "Macro 1");
    EXPECT_EQ (r.source->getChildProcessor (11)->getId(), "Macro 8");
    EXPECT_EQ (r.source->getChildProcessor (12), nullptr);
    EXPECT_TRUE (r.source->isChainDisabled (ModulatorSynth::GainModulation));
    EXPECT_FALSE (r.source->isChainDisabled (ModulatorSynth::MidiProcessor));
}

TEST (MacroModulationSource, AChainValueSetsItsMacroAndTheConnectedParameterInTheSameBlock)
{
    SourceRig r;
    r.addConstant (0, 0.5f);
    r.rig.root->getMacroControlData (1)->setValue (42.0f);

    r.rig.render (block);
    EXPECT_FLOAT_EQ (r.macro (0), 63.5f);
    EXPECT_FLOAT_EQ (r.synth->getAttribute (ModulatorSynth::Gain), 0.5f);
    EXPECT_EQ (r.macro (1), 42.0f) << "an empty chain never touches its macro";

    // An unchanged value sends nothing.
    r.rig.root->getMacroControlData (0)->setValue (10.0f);
    r.rig.render (block);
    EXPECT_EQ (r.macro (0), 10.0f);
}

TEST (MacroModulationSource, ABypassedChainLeavesItsMacroAtTheLastValue)
{
    SourceRig r;
    auto* m = r.addConstant (2, 0.75f);
    r.rig.render (block);
    EXPECT_FLOAT_EQ (r.macro (2), 0.25f * 127.0f);

    // 0.25 + 0.75 * 64 / 127 once it is heard again.
    r.source->getMacroChain (2)->setBypassed (true, juce::dontSendNotification);
    m->setAttribute (ControlModulator::DefaultValue, 64.0f, juce::dontSendNotification);
    r.rig.render (block);
    EXPECT_FLOAT_EQ (r.macro (2), 0.25f * 127.0f);

    r.source->getMacroChain (2)->setBypassed (false, juce::dontSendNotification);
    r.rig.render (block);
    EXPECT_FLOAT_EQ (r.macro (2), 79.75f);
}

TEST (MacroModulationSource, NotesStartSilentVoicesThatOnlyAKillEnds)
{
    test::SynthRenderRig rig;
    auto& source = rig.add<MacroModulationSource> ("source", 4);
    rig.noteOn (60);
    rig.noteOn (64);
    const auto out = rig.render (block);

    EXPECT_EQ (test::rms (out[0]), 0.0);
    EXPECT_EQ (source.getNumActiveVoices(), 0);
    EXPECT_EQ (source.getActiveVoices().size(), 2);

    rig.noteOff (60);
    rig.render (block);
    EXPECT_EQ (source.getActiveVoices().size(), 2) << "a voice never ends by itself";

    source.killAllVoices();
    rig.render (block);
    EXPECT_EQ (source.getActiveVoices().size(), 0);
}

} // namespace macroModulationSourceTest
