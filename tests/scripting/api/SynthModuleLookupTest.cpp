/*
 * Looks up modules by name, expression or index from a script and compares the handles it gets
 * with the processors in the tree. LookupTree builds a fixed set of modules before a script is
 * compiled; the scripts hand their results to Probe, and the tests read them back by position.
 * Further tests cover which callbacks allow a lookup, what happens to a handle once its module is
 * gone, and how setModulatorAttribute picks its modulator and treats values.
 */
#include "tests/scripting/api/ApiTreeFixture.h"

#include "scripting/api/ScriptedMidiPlayer.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "vq_core/effects/EffectProcessor.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace SynthModuleLookupTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::ScriptingObjects;

/** Sine (the script's owner) with "LFO1" in its gain chain, "PitchLFO" in its pitch chain and
    the effects "Gain1", "Gain2"; a second sine "Other" beside it with "OtherLFO" and a MIDI
    player "Player". */
struct LookupTree : public ApiTree
{
    // The modules are added before prepare() and before a test compiles its script, so lookups in
    // onInit already find them.
    LookupTree()
    {
        lfo = addModule (mc.synth->getGainModulatorChain(), "LFO", "LFO1");
        pitchLfo = addModule (mc.synth->getPitchModulatorChain(), "LFO", "PitchLFO");
        addModule (mc.synth->getEffectChain(), "SimpleGain", "Gain1");
        addModule (mc.synth->getEffectChain(), "SimpleGain", "Gain2");

        // Added to the root and not to the script's synth, so a search limited to the owner's
        // subtree misses it and everything below it.
        other = addModule (mc.root.get(), "SineSynth", "Other");
        auto* otherSynth = dynamic_cast<ModulatorSynth*> (other);
        addModule (otherSynth->getGainModulatorChain(), "LFO", "OtherLFO");
        player = addModule (otherSynth->getMidiProcessorChain(), "MidiPlayer", "Player");
        prepare();
    }

    // Plain pointers into the tree, kept to compare with the modules that handles report.
    Processor* lfo = nullptr;
    Processor* pitchLfo = nullptr;
    Processor* other = nullptr;
    Processor* player = nullptr;
};

TEST (SynthModuleLookup, LookupsInOnInitFollowTheirRules)
{
    LookupTree t;
    ASSERT_NE (t.player, nullptr);

    // Records are kept in call order, so the number after each line is the index used below. Entry
    // 6 adds two searches: the anchored expression matches three names, and "therLFO$" matches
    // OtherLFO, so a match on part of a name is enough.
    const auto outcome = t.compile ("Probe.record(Synth.getModulator(\"X\"));\n"             // 0
                                    "Probe.record(Synth.getModulator(\"LFO1\"));\n"          // 1
                                    "Probe.record(Synth.getMidiProcessor(\"Script\"));\n"    // 2
                                    "Probe.record(Synth.getChildSynth(\"Sine\"));\n"         // 3
                                    "Probe.record(Synth.getIdList(\"Simple Gain\"));\n"      // 4
                                    "Probe.record(Synth.getIdList(\"SimpleGain\").length);\n" // 5
                                    "Probe.record(Synth.getAllModulators(\"^(LFO1|PitchLFO|OtherLFO)$\").length + Synth.getAllModulators(\"therLFO$\").length);\n" // 6
                                    "Probe.record(Synth.getAllModulators(\"[\"));\n"          // 7
                                    "Probe.record(Synth.getModulatorIndex(3, \"LFO1\"));\n"  // 8
                                    "Probe.record(Synth.getModulatorIndex(1, \"LFO1\"));\n"  // 9
                                    "Probe.record(Synth.getRoutingMatrix(\"Other\"));\n"     // 10
                                    "Probe.record(Synth.getRoutingMatrix(\"LFO1\"));\n"      // 11
                                    "Probe.record(Synth.getMidiPlayer(\"Player\"));\n"       // 12
                                    "Probe.record(Synth.getMidiPlayer(\"LFO1\"));\n"         // 13
                                    "Probe.record(Synth.getNumChildSynths());\n"             // 14
                                    "Probe.record(Synth.getSampler(\"Sine\"));\n"            // 15
                                    "Probe.record(Synth.getAllEffects(\"Gain\\\\d\").length);\n" // 16
                                    "Probe.record(Synth.getEffect(\"Gain2\"));\n");          // 17
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    // All 18 lines must have recorded something, or the fixed indices below would point at the
    // wrong results.
    ASSERT_EQ (t.p->probe.size(), 18);

    // A failed lookup is an invalid handle of its class, not undefined.
    ASSERT_NE (t.recorded<ScriptingModulator> (0), nullptr);
    EXPECT_FALSE (t.recorded<ScriptingModulator> (0)->objectExists());
    EXPECT_EQ (t.recorded<ScriptingModulator> (1)->getModule(), t.lfo);
    ASSERT_NE (t.recorded<ScriptingMidiProcessor> (2), nullptr);
    EXPECT_EQ (t.recorded<ScriptingMidiProcessor> (2)->getModule(), nullptr);
    // The search includes the owner itself: "Sine" is the synth the script runs in.
    EXPECT_EQ (t.recorded<ScriptingSynth> (3)->getModule(), t.mc.synth);

    // Display names, not type ids, in walk order.
    EXPECT_EQ (t.value (4).toString(), juce::var (juce::Array<juce::var> { "Gain1", "Gain2" }).toString());
    // The type id "SimpleGain" gives an empty list, while the display name "Simple Gain" finds
    // both effects.
    EXPECT_EQ ((int) t.value (5), 0);

    // The whole tree: LFO1, PitchLFO and OtherLFO; an expression that does not compile finds none.
    EXPECT_EQ ((int) t.value (6), 3 + 1);
    ASSERT_TRUE (t.value (7).isArray());
    EXPECT_EQ (t.value (7).size(), 0);

    // LFO1 exists but not in the chain asked for, which gives -1.
    EXPECT_EQ ((int) t.value (8), -1);
    // LFO1 was added to the gain chain last, so its index is the number of processors minus 1.
    EXPECT_EQ ((int) t.value (9), t.mc.synth->getGainModulatorChain()->getHandler()->getNumProcessors() - 1);

    // Whole-tree lookups find processors outside the owner's subtree.
    EXPECT_EQ (t.recorded<ScriptRoutingMatrix> (10)->getModule(), t.other);
    // The name exists but belongs to the wrong kind of module. That gives an invalid handle, just
    // as an unknown name does.
    EXPECT_EQ (t.recorded<ScriptRoutingMatrix> (11)->getModule(), nullptr);
    EXPECT_EQ (t.recorded<ScriptedMidiPlayer> (12)->getPlayer(), t.player);
    ASSERT_NE (t.recorded<ScriptedMidiPlayer> (13), nullptr);
    EXPECT_EQ (t.recorded<ScriptedMidiPlayer> (13)->getPlayer(), nullptr);

    // The sine synth the script runs in answers -1, not 0.
    EXPECT_EQ ((int) t.value (14), -1);
    ASSERT_NE (t.recorded<ScriptingApi::Sampler> (15), nullptr);
    EXPECT_EQ (t.recorded<ScriptingApi::Sampler> (15)->getSampler(), nullptr);
    // The four backslashes in the C++ text reach the expression as one, so it reads Gain\d and
    // matches Gain1 and Gain2.
    EXPECT_EQ ((int) t.value (16), 2);
    EXPECT_NE (t.recorded<ScriptingEffect> (17)->getEffect(), nullptr);
}

TEST (SynthModuleLookup, IdLookupsNeedOnInitOrAControlCallback)
{
    LookupTree t;
    const auto outcome = t.compile ("const var k = Content.addKnob(\"K\", 0, 0);",
                                    "function onNoteOn()\n{\n"
                                    "\tProbe.record(Synth.getModulator(\"LFO1\"));\n"
                                    "\tProbe.record(Synth.getAllEffects(\".*\"));\n"
                                    "\tProbe.record(Synth.getIdList(\"Simple Gain\"));\n"
                                    "\tProbe.record(Synth.getMidiPlayer(\"Player\"));\n"
                                    "}\n"
                                    "function onControl(number, value)\n{\n"
                                    "\tProbe.record(Synth.getModulator(\"LFO1\"));\n"
                                    "}\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    // Renders a block and then clears the probe, so that records made while starting up do not
    // shift the indices below.
    t.block();
    t.p->probe.clear();

    // The note-on runs onNoteOn, whose four lookups give the four records.
    t.block (midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    ASSERT_EQ (t.p->probe.size(), 4);
    ASSERT_NE (t.recorded<ScriptingModulator> (0), nullptr);
    // Outside onInit the refusal depends on the method: getModulator still returns a handle, but
    // one without a module, while getAllEffects and getIdList return undefined.
    EXPECT_EQ (t.recorded<ScriptingModulator> (0)->getModule(), nullptr);
    EXPECT_TRUE (t.value (1).isVoid());
    EXPECT_TRUE (t.value (2).isVoid());
    // getMidiPlayer is not bound by this rule and finds its module in a note callback too.
    EXPECT_EQ (t.recorded<ScriptedMidiPlayer> (3)->getPlayer(), t.player);

    t.p->probe.clear();
    t.p->controlCallback (t.p->getContent()->getComponent (0), 1.0);
    // The script's control callback need not have run when controlCallback returns, so the test
    // waits for its record.
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    EXPECT_EQ (t.recorded<ScriptingModulator> (0)->getModule(), t.lfo);
}

TEST (SynthModuleLookup, HandlesGoInvalidWhenTheirModuleIsDeleted)
{
    LookupTree t;
    ASSERT_TRUE (t.compile ("Probe.record(Synth.getEffect(\"Gain1\"));").result.wasOk());
    auto* handle = t.recorded<ScriptingEffect> (0);
    ASSERT_NE (handle->getEffect(), nullptr);
    EXPECT_TRUE (handle->checkValidObject());

    // The handle object outlives the module here, so it has to report null from now on and not the
    // old address.
    t.mc.synth->getEffectChain()->getHandler()->remove (handle->getEffect());
    EXPECT_EQ (handle->getEffect(), nullptr);
    EXPECT_FALSE (handle->checkValidObject());
}

TEST (SynthModuleLookup, SetModulatorAttributeTable)
{
    struct Case
    {
        const char* call;
        float intensity; // of the pitch LFO; -1: unchanged
        bool bypassed;   // of LFO1
    };

    // The arguments are chain, index, attribute and value. Attribute -12 sets the intensity, given
    // in semitones for the pitch chain and held to one octave: 12 gives 2^(12/12) = 2, 24 gives 2
    // as well, and -24 gives 0.5. Attribute -13 sets the bypass, where 1 turns it on and 0.5 turns
    // it off. A chain or index without a modulator changes nothing.
    const Case cases[] = {
        { "Synth.setModulatorAttribute(2, 0, -12, 12);", 2.0f, false },
        { "Synth.setModulatorAttribute(2, 0, -12, 24);", 2.0f, false },
        { "Synth.setModulatorAttribute(2, 0, -12, -24);", 0.5f, false },
        { "Synth.setModulatorAttribute(2, 0, -12, -12);", 0.5f, false },
        { "Synth.setModulatorAttribute(1, 1, -13, 1);", -1.0f, true },
        { "Synth.setModulatorAttribute(1, 1, -13, 1); Synth.setModulatorAttribute(1, 1, -13, 0.5);", -1.0f, false },
        { "Synth.setModulatorAttribute(3, 0, -12, 12);", -1.0f, false },
        { "Synth.setModulatorAttribute(2, 7, -12, 12);", -1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        // Each case gets a new tree, so an intensity or bypass set by one case cannot carry over
        // to the next.
        LookupTree t;
        auto* pitch = dynamic_cast<Modulation*> (t.pitchLfo);
        const float initial = pitch->getIntensity();
        ASSERT_TRUE (t.compile (c.call).result.wasOk());
        // A negative intensity in the table is a marker, since the expected ratios are above 0;
        // the value from before the script is then expected.
        EXPECT_FLOAT_EQ (pitch->getIntensity(), c.intensity < 0.0f ? initial : c.intensity);
        EXPECT_EQ (t.lfo->isBypassed(), c.bypassed);
    }
}

TEST (SynthModuleLookup, SetModulatorAttributeChangesOnlyAttributesTheModulatorHas)
{
    LookupTree t;
    const int n = getNumAttributes (t.lfo);
    ASSERT_GT (n, 1);

    juce::Array<float> before;
    for (int i = 0; i < n; ++i)
        before.add (t.lfo->getAttribute (i));

    // Attribute indices run from 0 to n - 1, so n is the first one the LFO does not have. -5 is
    // negative like the intensity and bypass numbers but is neither of them.
    const auto script = "Synth.setModulatorAttribute(1, 1, " + juce::String (n) + ", 0.25);\n"
                        "Synth.setModulatorAttribute(1, 1, -5, 0.25);\n";
    ASSERT_TRUE (t.compile (script).result.wasOk());

    for (int i = 0; i < n; ++i)
        EXPECT_EQ (t.lfo->getAttribute (i), before[i]) << i;

    // An attribute it has is set as given, with no range check.
    ASSERT_TRUE (t.compile ("Synth.setModulatorAttribute(1, 1, 0, 7.5);").result.wasOk());
    EXPECT_NE (t.lfo->getAttribute (0), before[0]);
}
} // namespace SynthModuleLookupTest
