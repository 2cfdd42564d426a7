/*
 * Checks that the module factories create the expected class for the entries of their type tables,
 * and that ModuleRegistry holds one creator per table entry. allFactories pairs each factory with
 * a map from type name to class check, and the first test walks the factory's indices, including
 * some outside its table, against that map. The registry tests fill local registries, so their
 * counts start from a known state; the last one then compares the total with the process-wide
 * registry. The class maps and the literal counts describe the same set of types, so adding a type
 * means updating both.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "frontend/AllModules.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/SamplerTypes.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/ScriptModulators.h"
#include "scripting/processors/ScriptProcessorTypes.h"
#include "scripting/processors/ScriptSynthesiser.h"
#include "vq_core/factory/EffectProcessorChainFactoryType.h"
#include "vq_core/factory/MidiProcessorFactoryType.h"
#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/factory/ModulatorFactoryTypes.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/effects/AudioProcessorWrapper.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/ConvolutionEffect.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/HarmonicFilter.h"
#include "vq_modules/effects/PolyshapeFX.h"
#include "vq_modules/effects/ShapeFX.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/DynamicsEffect.h"
#include "vq_modules/effects/EffectTypes.h"
#include "vq_modules/midi_processors/MidiProcessorTypes.h"
#include "vq_modules/effects/EmptyFX.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/PolyFilterEffect.h"
#include "vq_modules/effects/RouteEffect.h"
#include "vq_modules/effects/SaturatorEffect.h"
#include "vq_modules/effects/SimpleReverbEffect.h"
#include "vq_modules/effects/GainCollector.h"
#include "vq_modules/effects/StereoEffect.h"
#include "vq_modules/effects/PhaseFX.h"
#include "vq_modules/effects/MdaEffectWrapper.h"
#include "vq_modules/effects/MidiMetronome.h"
#include "vq_modules/effects/SlotFX.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_modules/midi_processors/MidiProcessorTypes.h"
#include "vq_modules/midi_processors/Transposer.h"
#include "vq_modules/midi_processors/hardcoded/Arpeggiator.h"
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptTypes.h"
#include "vq_modules/midi_processors/hardcoded/NoteAndChannelProcessors.h"
#include "vq_modules/modulators/ModulatorTypes.h"
#include "vq_modules/modulators/controllers/CCDucker.h"
#include "vq_modules/modulators/controllers/ControlModulator.h"
#include "vq_modules/modulators/controllers/MacroModulator.h"
#include "vq_modules/modulators/controllers/PitchwheelModulator.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/modulators/envelopes/CCEnvelope.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"
#include "vq_modules/modulators/envelopes/TableEnvelope.h"
#include "vq_modules/modulators/global/GlobalModulators.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/modulators/voicestart/ArrayModulator.h"
#include "vq_modules/modulators/voicestart/ConstantModulator.h"
#include "vq_modules/modulators/voicestart/KeyModulator.h"
#include "vq_modules/modulators/voicestart/RandomModulator.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"
#include "vq_modules/modulators/envelopes/AudioFileEnvelope.h"
#include "vq_modules/synthesisers/AudioLooper.h"
#include "vq_modules/synthesisers/MacroModulationSource.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"
#include "vq_modules/synthesisers/NoiseSynth.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_modules/synthesisers/SynthesiserTypes.h"
#include "vq_modules/synthesisers/WaveSynth.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>
#include <vector>

using namespace ovra;
using namespace ovra::test;

namespace
{
// Used as a ClassCheck without a call, one instantiation per expected class. A null pointer gives
// false, and an object of a class derived from T also passes, so a check against a base class
// would not tell its subclasses apart.
template <class T>
bool is (Processor* p)
{
    return dynamic_cast<T*> (p) != nullptr;
}

// The class that each buildable type of a table is created as; every other entry answers nullptr.
using ClassCheck = std::function<bool (Processor*)>;

// One row of the factory test. It owns its factory through a unique_ptr, so rows can be moved into
// the vector but not copied.
struct FactoryCase
{
    const char* name;
    std::unique_ptr<FactoryType> factory;
    // Keyed by the type name as the factory's table spells it. A table entry left out of this map
    // is expected to create nothing, so a missing key is a claim of its own and not merely an
    // untested type.
    std::map<juce::String, ClassCheck> built;
    int voices;      // what a created processor reports, or -1 when the type takes none
    int mode;        // the Modulation mode a created modulator has, or -1
};

// The three class maps are functions because they are used twice: alone for their own factory, and
// merged for the modulator chain, which builds all three kinds. This one has eight entries.
std::map<juce::String, ClassCheck> voiceStartClasses()
{
    return { { "Constant", is<ConstantModulator> }, { "Velocity", is<VelocityModulator> },
             { "KeyNumber", is<KeyModulator> },     { "Random", is<RandomModulator> },
             { "ArrayModulator", is<ArrayModulator> },
             { "GlobalVoiceStartModulator", is<GlobalVoiceStartModulator> },
             { "GlobalStaticTimeVariantModulator", is<GlobalStaticTimeVariantModulator> },
             { "ScriptVoiceStartModulator", is<JavascriptVoiceStartModulator> } };
}

// Eight entries. AudioFileEnvelope belongs here despite its name: it is expected from the
// time-variant factory and is absent from the envelope map.
std::map<juce::String, ClassCheck> timeVariantClasses()
{
    return { { "LFO", is<LfoModulator> },
             { "GlobalTimeVariantModulator", is<GlobalTimeVariantModulator> },
             { "MidiController", is<ControlModulator> },
             { "PitchWheel", is<PitchwheelModulator> },
             { "CCDucker", is<CCDucker> },
             { "MacroModulator", is<MacroModulator> },
             { "AudioFileEnvelope", is<AudioFileEnvelope> },
             { "ScriptTimeVariantModulator", is<JavascriptTimeVariantModulator> } };
}

// Six entries, which makes 8 + 8 + 6 = 22 modulator types in the three maps together.
std::map<juce::String, ClassCheck> envelopeClasses()
{
    return { { "SimpleEnvelope", is<SimpleEnvelope> }, { "AHDSR", is<AhdsrEnvelope> },
             { "TableEnvelope", is<TableEnvelope> },   { "CCEnvelope", is<CCEnvelope> },
             { "MPEModulator", is<MPEModulator> },
             { "ScriptEnvelopeModulator", is<JavascriptEnvelopeModulator> } };
}

// Builds one row per factory. The factories get a plain pointer to the owner, so the caller has to
// keep the owner alive while it creates processors from the rows.
std::vector<FactoryCase> allFactories (Processor& owner)
{
    const auto pitch = (int) Modulation::Mode::Pitch;
    const auto gain = (int) Modulation::Mode::Gain;

    // Starts as a copy of the voice-start map and takes in the other two. Assigning through the
    // key would silently replace an entry with the same name, but the names are distinct, so the
    // merged map has 22 entries.
    auto modulatorClasses = voiceStartClasses();
    for (auto& [type, check] : envelopeClasses())
        modulatorClasses[type] = check;
    for (auto& [type, check] : timeVariantClasses())
        modulatorClasses[type] = check;

    std::vector<FactoryCase> cases;
    // The rows that check voices use different counts (12, 7, 9 and 5), so a processor that
    // reported a fixed number instead of the one given to its factory would fail in at least three
    // of them.
    cases.push_back ({ "sound generators", std::make_unique<ModulatorSynthChainFactoryType> (12, &owner),
                       { { "StreamingSampler", is<ModulatorSampler> },
                         { "SineSynth", is<SineSynth> },   { "SynthChain", is<ModulatorSynthChain> },
                         { "WaveSynth", is<WaveSynth> },   { "Noise", is<NoiseSynth> },
                         { "WavetableSynth", is<WavetableSynth> },
                         { "GlobalModulatorContainer", is<GlobalModulatorContainer> },
                         { "SynthGroup", is<ModulatorSynthGroup> },
                         { "MacroModulationSource", is<MacroModulationSource> },
                         { "AudioLooper", is<AudioLooper> },
                         { "ScriptSynth", is<JavascriptSynthesiser> } },
                       12, -1 });
    cases.push_back ({ "voice start", std::make_unique<VoiceStartModulatorFactoryType> (7, pitch, &owner), voiceStartClasses(), 7, pitch });
    // This factory takes no voice count, hence the -1. Gain is used here and for the envelopes,
    // pitch for the other two modulator rows, so both modes are seen to travel from the factory to
    // the modulator.
    cases.push_back ({ "time variant", std::make_unique<TimeVariantModulatorFactoryType> (gain, &owner), timeVariantClasses(), -1, gain });
    cases.push_back ({ "envelopes", std::make_unique<EnvelopeModulatorFactoryType> (9, gain, &owner), envelopeClasses(), 9, gain });
    cases.push_back ({ "modulator chain", std::make_unique<ModulatorChainFactoryType> (5, pitch, &owner), modulatorClasses, 5, pitch });
    // The factory is given 4 voices, but the row says -1, so the test compares no voice count for
    // effects. The list mixes monophonic and polyphonic classes.
    cases.push_back ({ "effects", std::make_unique<EffectProcessorChainFactoryType> (4, &owner),
                       { { "Delay", is<DelayEffect> },         { "SimpleGain", is<GainEffect> },
                         { "Chorus", is<ChorusEffect> },       { "SimpleReverb", is<SimpleReverbEffect> },
                         { "Dynamics", is<DynamicsEffect> },   { "Saturator", is<SaturatorEffect> },
                         { "RouteFX", is<RouteEffect> },       { "AudioProcessorWrapper", is<AudioProcessorWrapper> },
                         { "SlotFX", is<SlotFX> },             { "EmptyFX", is<EmptyFX> },
                         { "PolyphonicFilter", is<PolyFilterEffect> }, { "CurveEq", is<CurveEq> },
                         { "Analyser", is<AnalyserEffect> },   { "ShapeFX", is<ShapeFX> },
                         { "PolyshapeFX", is<PolyshapeFX> },
                         { "HarmonicFilter", is<HarmonicFilter> }, { "HarmonicFilterMono", is<HarmonicMonophonicFilter> },
                         { "GainCollector", is<GainCollector> }, { "StereoFX", is<StereoEffect> },
                         { "PhaseFX", is<PhaseFX> },
                         { "Degrade", is<MdaDegradeEffect> }, { "Limiter", is<MdaLimiterEffect> },
                         { "MidiMetronome", is<MidiMetronome> }, { "Convolution", is<ConvolutionEffect> },
                         { "ScriptFX", is<JavascriptMasterEffect> }, { "PolyScriptFX", is<JavascriptPolyphonicEffect> } },
                       -1, -1 });
    // Shared by the last two rows: these eight types must come out of the MIDI processor factory
    // as well as out of the factory for hardcoded scripts.
    const std::map<juce::String, ClassCheck> hardcoded {
        { "LegatoWithRetrigger", is<LegatoProcessor> },        { "CCSwapper", is<CCSwapper> },
        { "ReleaseTrigger", is<ReleaseTriggerScriptProcessor> }, { "CC2Note", is<CCToNoteProcessor> },
        { "ChannelFilter", is<ChannelFilterScriptProcessor> },  { "ChannelSetter", is<ChannelSetterScriptProcessor> },
        { "MidiMuter", is<MuteAllScriptProcessor> },            { "Arpeggiator", is<Arpeggiator> }
    };
    // A copy, so that the three additions below do not reach the row for the hardcoded scripts: 11
    // types here, 8 there.
    auto midiClasses = hardcoded;
    midiClasses["ScriptProcessor"] = is<JavascriptMidiProcessor>;
    midiClasses["Transposer"] = is<Transposer>;
    midiClasses["MidiPlayer"] = is<MidiPlayer>;
    cases.push_back ({ "MIDI processors", std::make_unique<MidiProcessorFactoryType> (&owner), midiClasses, -1, -1 });
    cases.push_back ({ "hardcoded scripts", std::make_unique<HardcodedScriptFactoryType> (&owner), hardcoded, -1, -1 });
    return cases;
}
} // namespace

TEST (ModuleRegistryTest, EveryTableEntryIsCreatedAsItsClassOrAnswersNull)
{
    TestMainController mc;
    // Declared after the controller and therefore destroyed before it. The rows in the loop below
    // keep pointers to this owner and are gone before either.
    TestContainer owner (&mc, "owner");

    // The vector returned by the call lives until the loop ends, so the references to a row and to
    // its factory's type list stay valid throughout the body.
    for (auto& c : allFactories (owner))
    {
        SCOPED_TRACE (c.name);
        auto& types = c.factory->getTypeNames();
        int created = 0;

        // The hardcoded-script factory counts in the MIDI processor factory's combined list.
        const int first = dynamic_cast<HardcodedScriptFactoryType*> (c.factory.get()) != nullptr
                              ? FactoryTypeTables::firstHardcodedScriptIndex : 0;

        // Covers at least two indices on each side of the table. With no offset and 6 types, i
        // runs from -2 to 7: -2, -1, 6 and 7 must give null, and 0 to 5 are looked up. With an
        // offset, the indices below it must give null too, so the hardcoded-script factory may not
        // answer for the other MIDI processors that precede its own.
        for (int i = -2; i <= types.size() + first + 1; ++i)
        {
            // The caller owns what createProcessor returns. The unique_ptr deletes each processor
            // at the end of its round, before the owner goes.
            std::unique_ptr<Processor> p (c.factory->createProcessor (i, "made"));
            // Turns the index passed to the factory into a position in this factory's own list;
            // without an offset the two are the same.
            const int entry = i - first;
            const bool inTable = juce::isPositiveAndBelow (entry, types.size());
            const auto type = inTable ? types[entry].type.toString() : juce::String();
            // An index outside the table is mapped to end() as well, so the next branch handles
            // both reasons for expecting null: no such entry, and an entry that has no buildable
            // class.
            const auto expected = inTable ? c.built.find (type) : c.built.end();

            if (expected == c.built.end())
            {
                EXPECT_EQ (p.get(), nullptr) << "index " << i << " " << type;
                continue;
            }

            // An ASSERT, because the checks below dereference the pointer. It leaves the whole
            // test, so later rows are not run after such a failure.
            ASSERT_NE (p.get(), nullptr) << type;
            ++created;
            EXPECT_TRUE (expected->second (p.get())) << type;
            EXPECT_EQ (p->getType().toString(), type);
            EXPECT_EQ (p->getId(), "made");
            EXPECT_EQ (p->getMainController(), &mc);

            // A time-variant modulator has one signal for all voices, whatever chain creates it.
            if (c.voices != -1 && dynamic_cast<TimeVariantModulator*> (p.get()) == nullptr)
            {
                EXPECT_EQ (p->getVoiceAmount(), c.voices) << type;
            }

            if (c.mode != -1)
            {
                // The mode is read through the Modulation interface, which a Processor pointer
                // does not offer. The cast is asserted first because the next line calls through
                // its result.
                ASSERT_NE (dynamic_cast<Modulation*> (p.get()), nullptr) << type;
                EXPECT_EQ ((int) dynamic_cast<Modulation*> (p.get())->getMode(), c.mode) << type;
            }
        }

        // The loop visits table entries, so a name in the map that the table lacks would otherwise
        // go unnoticed. Such a name leaves created below the map's size, and a type listed twice
        // in the table pushes it above.
        EXPECT_EQ (created, (int) c.built.size());
    }
}

TEST (ModuleRegistryTest, AFactoryOfAGoneOwnerCreatesNothing)
{
    TestMainController mc;
    auto owner = std::make_unique<TestContainer> (&mc, "owner");
    // The factory is given a plain pointer and then outlives the object behind it. To pass, it has
    // to notice that the owner is gone instead of using the stored address.
    EnvelopeModulatorFactoryType envelopes (4, 0, owner.get());
    owner.reset();

    // Index 1 lies inside the envelope table, which has at least the six types of the map above,
    // so the null answer is not the one for an index out of range. The unique_ptr would free a
    // processor if one were made after all.
    EXPECT_EQ (std::unique_ptr<Processor> (envelopes.createProcessor (1, "x")).get(), nullptr);
}

TEST (ModuleRegistryTest, RegistrationIsIdempotentAndRefusesConflicts)
{
    // A local registry, independent of the process-wide one, so that the exact sizes below can be
    // stated.
    ModuleRegistry registry;
    const auto& envelopes = FactoryTypeTables::envelopes();
    const auto& generators = FactoryTypeTables::soundGenerators();

    // A fresh registry knows only the core's container.
    EXPECT_EQ (registry.size(), 1);
    EXPECT_NE (registry.find (generators, generators.indexOf ("SynthChain")), nullptr);
    EXPECT_EQ (registry.find (envelopes, 1), nullptr);

    registerModulatorTypes (registry);
    const int afterOnce = registry.size();
    // The container plus 19 modulators: the 22 types of the three class maps without the three
    // whose names start with Script, which this call does not register.
    EXPECT_EQ (afterOnce, 1 + 19);
    registerModulatorTypes (registry);
    EXPECT_EQ (registry.size(), afterOnce);
    registerEffectTypes (registry);
    registerEffectTypes (registry);
    // 20 + 24 = 44. The second call with the same creators adds nothing, just like the repeated
    // modulator registration before it.
    EXPECT_EQ (registry.size(), afterOnce + 24);

    // Taken before the conflicting additions, so the comparison after them can show that a refused
    // add left the first creator in place.
    auto ahdsr = registry.find (envelopes, envelopes.indexOf ("AHDSR"));
    ASSERT_NE (ahdsr, nullptr);

    // Returning null is enough here, because this test adds and looks up creators but does not run
    // them.
    ModuleRegistry::Creator other = [] (const ModuleRegistry::Arguments&) -> Processor* { return nullptr; };

    struct Case { const FactoryTypeTable& table; const char* type; bool accepted; };
    // The two accepted rows depend on the script processor types not having been registered in
    // this registry; calling registerScriptProcessorTypes earlier would occupy those entries.
    const Case cases[] = {
        { envelopes, "AHDSR", false },           // a second creator for a registered entry
        { envelopes, "Constant", false },        // a type of another table
        { envelopes, "ahdsr", false },           // identifiers compare exactly
        { envelopes, "ScriptEnvelopeModulator", true }, // a free entry of this table
        { FactoryTypeTables::voiceStartModulators(), "ScriptVoiceStartModulator", true },
    };

    for (auto& c : cases)
        EXPECT_EQ (registry.add (c.table, c.type, other), c.accepted) << c.type;

    EXPECT_EQ (registry.find (envelopes, envelopes.indexOf ("AHDSR")), ahdsr);
    // 44 + 2 = 46: the three refused rows must not leave an entry behind.
    EXPECT_EQ (registry.size(), afterOnce + 24 + 2);

    // The key is the entry of one table: the same index of another table (here "StereoFX") is
    // another entry with its own creator.
    const int scriptEnvelope = envelopes.indexOf ("ScriptEnvelopeModulator");
    ASSERT_NE (registry.find (envelopes, scriptEnvelope), nullptr);
    EXPECT_NE (registry.find (FactoryTypeTables::effects(), scriptEnvelope), registry.find (envelopes, scriptEnvelope));

    // Below the first index, exactly one past the last, and far outside: a lookup answers null for
    // these instead of reading past the table.
    for (int index : { -1, envelopes.size, 1000 })
        EXPECT_EQ (registry.find (envelopes, index), nullptr) << index;
}

TEST (ModuleRegistryTest, ConcurrentRegistrationFromSeveralInstancesFillsTheRegistryOnce)
{
    // Declared before the threads that capture it by reference, and still alive when they are
    // joined below.
    ModuleRegistry registry;
    std::vector<std::thread> threads;

    // Eight threads with 50 rounds each repeat all seven registrations 400 times on one registry,
    // so first-time additions, repeated additions and lookups overlap.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&registry] {
            for (int i = 0; i < 50; ++i)
            {
                registerModulatorTypes (registry);
                registerSynthesiserTypes (registry);
                registerEffectTypes (registry);
                registerMidiProcessorTypes (registry);
                registerSamplerTypes (registry);
                registerScriptProcessorTypes (registry);
                registerHardcodedScriptTypes (registry);
                // Looks up an entry while other threads may still be registering. This thread has
                // already finished its own registration calls, so the entry must be visible to it
                // whichever thread added it.
                EXPECT_NE (registry.find (FactoryTypeTables::envelopes(), 0), nullptr);
            }
        });

    for (auto& t : threads)
        t.join();

    // container, modulators, sound generators, effects, MIDI processors, built-in MIDI processors,
    // sampler, and the script kinds that render audio (two effects, three modulators, one sound
    // generator)
    EXPECT_EQ (registry.size(), 1 + 19 + 8 + 24 + 3 + 8 + 1 + 6);

    // The process-wide registry, filled by the test program's start-up, has the same entries, and
    // asking again changes nothing.
    const int before = ModuleRegistry::getInstance().size();
    registerAllModules();
    EXPECT_EQ (ModuleRegistry::getInstance().size(), before);
    EXPECT_EQ (before, registry.size());
}
