#include "vq_modules/modulators/voicestart/ArrayModulator.h"
#include "vq_modules/modulators/voicestart/ConstantModulator.h"
#include "vq_modules/modulators/voicestart/KeyModulator.h"
#include "vq_modules/modulators/voicestart/RandomModulator.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

using Mode = Modulation::Mode;

OvraEvent noteOn (int note, int velocity) { return OvraEvent (OvraEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) velocity, 1); }
OvraEvent noteOff (int note) { return OvraEvent (OvraEvent::Type::NoteOff, (juce::uint8) note, 0, 1); }

TEST (VoiceStartModulators, IdentityAndParameters)
{
    test::TestMainController mc;
    ConstantModulator c (&mc, "c", 4, Mode::Gain);
    VelocityModulator v (&mc, "v", 4, Mode::Gain);
    KeyModulator k (&mc, "k", 4, Mode::Gain);
    RandomModulator r (&mc, "r", 4, Mode::Gain);
    ArrayModulator a (&mc, "a", 4, Mode::Gain);

    struct Case { Processor* p; const char* type; const char* name; int numParameters; };
    const Case cases[] = {
        { &c, "Constant", "Constant", 0 },
        { &v, "Velocity", "Velocity Modulator", 3 },
        { &k, "KeyNumber", "Notenumber Modulator", 2 },
        { &r, "Random", "Random Modulator", 1 },
        { &a, "ArrayModulator", "Array Modulator", 0 },
    };

    for (const auto& cs : cases)
    {
        EXPECT_EQ (cs.p->getType().toString(), cs.type);
        EXPECT_EQ (cs.p->getName(), cs.name);
        EXPECT_EQ (cs.p->getNumParameters(), cs.numParameters) << cs.type;
    }

    EXPECT_EQ (v.getIdentifierForParameterIndex (2).toString(), "DecibelMode");
    EXPECT_EQ (k.getIdentifierForParameterIndex (1).toString(), "NumberMode");
}

TEST (VoiceStartModulators, NoteOnFixesTheVoiceValue)
{
    test::TestMainController mc;
    VelocityModulator v (&mc, "v", 4, Mode::Gain);

    v.handleEvent (noteOff (60)); // ignored: the first voice gets the initial 1.0
    EXPECT_EQ (v.startVoice (0), 1.0f);

    v.handleEvent (noteOn (60, 0));
    v.handleEvent (OvraEvent (OvraEvent::Type::Controller, 1, 127, 1)); // ignored
    EXPECT_EQ (v.startVoice (1), 0.0f);
    EXPECT_EQ (v.getVoiceValue (1), 0.0f);
    v.stopVoice (1);
    EXPECT_EQ (v.getVoiceValue (1), -1.0f);

    ConstantModulator gain (&mc, "g", 4, Mode::Gain), pitch (&mc, "p", 4, Mode::Pitch);
    gain.handleEvent (noteOn (60, 100));
    pitch.handleEvent (noteOn (60, 100));
    EXPECT_EQ (gain.startVoice (0), 0.0f);
    EXPECT_EQ (pitch.startVoice (0), 1.0f);
}

TEST (VoiceStartModulators, KeyModulatorDisplaysTheKeyAndSurvivesUnknownModes)
{
    test::TestMainController mc;
    KeyModulator k (&mc, "k", 4, Mode::Gain);
    k.getTable (0)->getWritePointer()[64] = 0.75f;

    k.handleEvent (noteOn (64, 100));
    EXPECT_EQ (k.startVoice (0), 0.75f);
    EXPECT_EQ (k.getInputValue(), 64.0f);
    k.handleEvent (noteOff (64));
    EXPECT_EQ (k.getInputValue(), -64.0f);

    k.setInternalAttribute (0, 5.0f);
    k.handleEvent (noteOn (64, 100));
    EXPECT_EQ (k.startVoice (1), 0.75f);
}

TEST (VoiceStartModulators, StoredStateThroughTheModulators)
{
    test::TestMainController mc;
    VelocityModulator v (&mc, "v", 4, Mode::Gain);
    v.setInternalAttribute (VelocityStartValue::DecibelMode, 1.0f);
    v.setIntensity (0.5f);

    VelocityModulator vc (&mc, "v", 4, Mode::Gain);
    vc.restoreFromValueTree (v.exportAsValueTree());
    EXPECT_EQ (vc.getAttribute (VelocityStartValue::DecibelMode), 1.0f);
    EXPECT_FLOAT_EQ (vc.getIntensity(), 0.5f);

    ArrayModulator a (&mc, "a", 4, Mode::Gain);
    a.setInternalAttribute (5, 0.125f);
    ArrayModulator ac (&mc, "a", 4, Mode::Gain);
    ac.restoreFromValueTree (a.exportAsValueTree());
    ac.handleEvent (noteOn (5, 100));
    EXPECT_EQ (ac.startVoice (0), 0.125f);
}

} // namespace
} // namespace ovra
