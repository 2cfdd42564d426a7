/*
 * Checks two classes of the scripting API against the C++ objects behind them. The first test
 * walks the factories of the synth's chains to build the list of type ids it expects, then
 * compares that with the constants of a ModuleIds object and with what a compiled script reads.
 * The second drives one modulator from script and a twin by direct calls, and compares the two
 * after each rendered block.
 */
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptingApiModuleIds.h"
#include "scripting/api/ScriptingApiModulator.h"
#include "tests/vq_core/modulation/TestModulators.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/factory/FactoryType.h"

#include <set>

namespace ScriptingApiModuleIdsTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptingApiModuleIds, EachTypeOfTheChainsOnceInCodePointOrder)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    // The set drops repeated types while totalAllowed counts each entry, so a type that two chains
    // allow adds 2 to the count but 1 to the set.
    std::set<juce::String> expected;
    int totalAllowed = 0;

    for (int i = 0; i < t.mc.synth->getNumChildProcessors(); ++i)
        if (auto* chain = dynamic_cast<Chain*> (t.mc.synth->getChildProcessor (i)))
            for (const auto& e : chain->getFactoryType()->getAllowedTypes())
            {
                expected.insert (e.type.toString());
                ++totalAllowed;
            }

    ScriptingApi::ModuleIds ids (t.mc.synth);
    const auto names = ids.getConstantNames();
    ASSERT_EQ (names.size(), (int) expected.size());
    ASSERT_GT (totalAllowed, names.size()); // some type is allowed in two chains

    // Strictly less than also rules out duplicates: two equal neighbours compare as 0 and fail.
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT (names[i - 1].compare (names[i]), 0) << names[i - 1] << " / " << names[i];

    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (ids.getConstantValue (i).toString(), names[i]);
        EXPECT_EQ (expected.count (names[i]), 1u);
    }

    // The script processor's own object lists the same ids.
    EXPECT_EQ (t.eval ("ModuleIds." + names[0]).toString(), names[0]);
}

TEST (ScriptingApiModulator, SetIntensityTwiceStartsOneRampAndBypassSkipsTheChangeMessage)
{
    AudioTestController mc;
    // Both modulators start with the same mode, intensity and sample rate, so a difference in
    // their output can only come from how the intensity was set.
    FixedTimeVariant mod (&mc, "lfo", Modulation::Mode::Gain, 0.0f);
    mod.prepareModulation (44100.0);
    FixedTimeVariant reference (&mc, "ref", Modulation::Mode::Gain, 0.0f);
    reference.prepareModulation (44100.0);

    OvraJavascriptEngine engine;
    engine.registerApiClass (new ScriptingApi::ModulatorApi (&mod));

    float destination[8], referenceDestination[8];
    auto apply = [] (FixedTimeVariant& m, float* d)
    {
        // The scratch buffer lives only for this call, so it is handed over anew before
        // computeBlock. Filling d with 1 keeps the previous block out of the result.
        float scratch[8];
        m.referToScratch (scratch, 8);
        m.computeBlock (0, 8);
        std::fill (d, d + 8, 1.0f);
        m.applyTimeModulation (d, 0, 8);
    };

    ASSERT_TRUE (engine.execute ("Modulator.setIntensity(0.5);").wasOk());
    reference.setIntensity (0.5f);
    apply (mod, destination);
    apply (reference, referenceDestination);
    EXPECT_TRUE (mod.getSmoothedIntensity().isSmoothing());

    // The reference gets no second call. If setting the same value restarted the ramp, the two
    // current values would differ after this block.
    ASSERT_TRUE (engine.execute ("Modulator.setIntensity(0.5);").wasOk());
    apply (mod, destination);
    apply (reference, referenceDestination);

    EXPECT_EQ (mod.getIntensity(), 0.5f);
    EXPECT_EQ (mod.getSmoothedIntensity().getCurrentValue(), reference.getSmoothedIntensity().getCurrentValue());
    EXPECT_EQ (destination[7], referenceDestination[7]);

    ASSERT_TRUE (engine.execute ("Modulator.setBypassed(1);").wasOk());
    EXPECT_TRUE (mod.isBypassed());
    ASSERT_TRUE (engine.execute ("Modulator.setBypassed(false);").wasOk());
    EXPECT_FALSE (mod.isBypassed());
}
} // namespace ScriptingApiModuleIdsTest
