/*
 * Checks the tables of processor types that the factories offer and how constrainers narrow them.
 * A position in the table stands for a type: getProcessorTypeIndex() turns a type into it, and
 * createProcessor() turns it into an object. Constrainers shorten the allowed list and the menus
 * but leave those positions alone, so menu ids and table indices must not be mixed up. The
 * modulator chain factory joins the voice start, time variant and envelope tables, which shifts
 * the later two. The remaining tests cover who deletes a constrainer and how one reaches the
 * chains inside nested processors.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/factory/Constrainers.h"
#include "vq_core/factory/EffectProcessorChainFactoryType.h"
#include "vq_core/factory/MidiProcessorFactoryType.h"
#include "vq_core/factory/ModulatorFactoryTypes.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/modulation/Modulation.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace factoryTypeTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Flattened to strings, so a single comparison covers the number, order and spelling of the
// entries.
juce::StringArray typesOf (const juce::Array<FactoryType::ProcessorEntry>& entries)
{
    juce::StringArray result;
    for (auto& e : entries)
        result.add (e.type.toString());
    return result;
}

juce::StringArray namesOf (const juce::Array<FactoryType::ProcessorEntry>& entries)
{
    juce::StringArray result;
    for (auto& e : entries)
        result.add (e.name);
    return result;
}

// Every item id of a menu and its submenus, in order.
void collectIds (const juce::PopupMenu& m, juce::Array<int>& ids, juce::StringArray& subMenus)
{
    // The iterator stays on one menu level by default, so submenus are entered by the recursion
    // below.
    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
        {
            // An item that opens a submenu adds only its text; its own id is not collected.
            subMenus.add (item.text);
            collectIds (*item.subMenu, ids, subMenus);
        }
        else if (item.itemID != 0)
        {
            // Id 0 marks items that cannot be chosen, such as separators and headers.
            ids.add (item.itemID);
        }
    }
}

// What a filled menu contains. next is the value fillPopupMenu() returns, the first id still free
// after its items.
struct MenuResult
{
    int next;
    juce::Array<int> ids;
    juce::StringArray subMenus;
};

MenuResult fill (FactoryType& f, int firstId)
{
    juce::PopupMenu m;
    MenuResult r;
    r.next = f.fillPopupMenu (m, firstId);
    collectIds (m, r.ids, r.subMenus);
    return r;
}

// Consecutive ids to compare with: range (100, 11) is 100 to 110.
juce::Array<int> range (int first, int count)
{
    juce::Array<int> r;
    for (int i = 0; i < count; ++i)
        r.add (first + i);
    return r;
}
} // namespace

TEST (FactoryTypeTest, TablesListEveryTypeAndNameInOrder)
{
    TestMainController mc;
    TestContainer owner (&mc, "owner");

    ModulatorSynthChainFactoryType synths (64, &owner);
    // Types are what getProcessorTypeIndex() looks up and names are the texts beside them. Both
    // are compared letter by letter, so a renamed entry fails here.
    EXPECT_EQ (typesOf (synths.getTypeNames()),
               juce::StringArray ({ "StreamingSampler", "SineSynth", "SynthChain", "GlobalModulatorContainer", "WaveSynth", "Noise",
                                    "WavetableSynth", "AudioLooper", "SynthGroup", "ScriptSynth", "MacroModulationSource" }));
    EXPECT_EQ (namesOf (synths.getTypeNames()),
               juce::StringArray ({ "Sampler", "Sine Wave Generator", "Container", "Global Modulator Container", "Waveform Generator",
                                    "Noise Generator", "Wavetable Synthesiser", "Audio Loop Player", "Syntesizer Group",
                                    "Vennet Syntesiser", "Macro Modulation Source" }));

    VoiceStartModulatorFactoryType voiceStart (64, 0, &owner);
    EXPECT_EQ (namesOf (voiceStart.getTypeNames()),
               juce::StringArray ({ "Constant", "Velocity Modulator", "Notenumber Modulator", "Random Modulator",
                                    "Global Voice Start Modulator", "Global Static Time Variant Modulator", "Array Modulator",
                                    "Script Voice Start Modulator" }));

    TimeVariantModulatorFactoryType timeVariant (0, &owner);
    EXPECT_EQ (typesOf (timeVariant.getTypeNames()),
               juce::StringArray ({ "LFO", "MidiController", "PitchWheel", "MacroModulator", "AudioFileEnvelope",
                                    "GlobalTimeVariantModulator", "CCDucker", "ScriptTimeVariantModulator" }));

    EnvelopeModulatorFactoryType envelopes (64, 0, &owner);
    EXPECT_EQ (namesOf (envelopes.getTypeNames()),
               juce::StringArray ({ "Simple Envelope", "AHDSR Envelope", "Table Envelope", "Midi CC Attack Envelope",
                                    "Script Envelope Modulator", "MPE Modulator" }));

    EffectProcessorChainFactoryType effects (64, &owner);
    // ASSERT stops the test if the table has another length, as rows up to 25 are read next.
    ASSERT_EQ (effects.getTypeNames().size(), 26);
    EXPECT_EQ (effects.getTypeNames()[3].name, "Parametriq EQ");
    EXPECT_EQ (effects.getTypeNames()[14].type.toString(), "RouteFX");
    EXPECT_EQ (effects.getTypeNames()[14].name, "Routing Matrix");
    EXPECT_EQ (effects.getTypeNames()[16].name, "Plugin Wrapper");
    EXPECT_EQ (effects.getTypeNames()[25].type.toString(), "MidiMetronome");

    MidiProcessorFactoryType midi (&owner);
    EXPECT_EQ (typesOf (midi.getTypeNames()),
               juce::StringArray ({ "ScriptProcessor", "Transposer", "MidiPlayer", "LegatoWithRetrigger", "CCSwapper",
                                    "ReleaseTrigger", "CC2Note", "ChannelFilter", "ChannelSetter", "MidiMuter", "Arpeggiator" }));
    EXPECT_EQ (midi.getTypeNames()[2].name, "MIDI Player");
    EXPECT_EQ (midi.getTypeNames()[6].name, "MIDI CC to Note Generator");

    ModulatorChainFactoryType modulators (64, 0, &owner);
    // 8 voice start, 8 time variant and 6 envelope types make 22.
    EXPECT_EQ (modulators.getTypeNames().size(), 22);
}

TEST (FactoryTypeTest, TypeIndicesAndUncreatableTypes)
{
    TestMainController mc;
    TestContainer owner (&mc, "owner");

    EnvelopeModulatorFactoryType envelopes (64, 0, &owner);
    ModulatorChainFactoryType modulators (64, 0, &owner);
    MidiProcessorFactoryType midi (&owner);
    EffectProcessorChainFactoryType effects (64, &owner);

    struct Case { FactoryType* factory; const char* type; int index; };
    // AHDSR is row 1 of the envelopes and 8 + 8 + 1 = 17 in the joined table; LFO is the first
    // time variant type and so becomes 8. Types from another factory give -1, and so does "ahdsr",
    // because upper and lower case matter.
    const Case cases[] = { { &envelopes, "AHDSR", 1 },        { &modulators, "AHDSR", 17 },
                           { &modulators, "Constant", 0 },    { &modulators, "LFO", 8 },
                           { &modulators, "MPEModulator", 21 }, { &midi, "Arpeggiator", 10 },
                           { &midi, "Transposer", 1 },        { &effects, "SimpleGain", 6 },
                           { &effects, "SynthChain", -1 },    { &envelopes, "ahdsr", -1 } };

    for (auto& c : cases)
        EXPECT_EQ (c.factory->getProcessorTypeIndex (juce::Identifier (c.type)), c.index) << c.type;

    // A type whose class is part of the build is created with the table's type at that index;
    // the others, and indices outside the table, answer nullptr.
    const juce::StringArray built { "Constant", "Velocity", "KeyNumber", "Random", "ArrayModulator",
                                    "GlobalVoiceStartModulator", "GlobalStaticTimeVariantModulator", "LFO",
                                    "GlobalTimeVariantModulator", "MidiController", "PitchWheel", "CCDucker", "MacroModulator", "AudioFileEnvelope",
                                    "SimpleEnvelope", "AHDSR", "TableEnvelope", "CCEnvelope", "MPEModulator",
                                    "SimpleReverb", "SimpleGain", "Delay", "Chorus", "Saturator", "Dynamics",
                                    "RouteFX", "AudioProcessorWrapper", "SlotFX", "EmptyFX",
                                    "PolyphonicFilter", "CurveEq", "Analyser", "ShapeFX", "PolyshapeFX",
                                    "HarmonicFilter", "HarmonicFilterMono", "GainCollector", "StereoFX", "PhaseFX",
                                    "Degrade", "Limiter", "MidiMetronome", "Convolution", "ScriptProcessor", "Transposer", "MidiPlayer",
                                    "LegatoWithRetrigger", "CCSwapper", "ReleaseTrigger", "CC2Note", "ChannelFilter",
                                    "ChannelSetter", "MidiMuter", "Arpeggiator",
                                    "ScriptVoiceStartModulator", "ScriptTimeVariantModulator", "ScriptEnvelopeModulator",
                                    "ScriptFX", "PolyScriptFX" };
    juce::StringArray created;

    for (FactoryType* f : { static_cast<FactoryType*> (&envelopes), static_cast<FactoryType*> (&modulators),
                            static_cast<FactoryType*> (&midi), static_cast<FactoryType*> (&effects) })
    {
        // Runs from -1 to size(), one step beyond either end, so indices outside the table are
        // tried as well.
        for (int i = -1; i <= f->getTypeNames().size(); ++i)
        {
            std::unique_ptr<Processor> p (f->createProcessor (i, "x"));

            if (p == nullptr)
                continue;

            // ASSERT protects the table lookups below: an object made for an index outside the
            // table has no row to compare with.
            ASSERT_TRUE (juce::isPositiveAndBelow (i, f->getTypeNames().size()));
            EXPECT_EQ (p->getType(), f->getTypeNames()[i].type);
            EXPECT_EQ (p->getId(), "x");
            EXPECT_TRUE (built.contains (p->getType().toString())) << p->getType().toString();
            // The envelopes can be created by two of the factories, so each type is noted once.
            created.addIfNotAlreadyThere (p->getType().toString());
        }
    }

    // Types were noted in factory order, so both lists are sorted first. The comparison then fails
    // for a missing type as well as for an extra one.
    created.sort (true);
    auto expected = built;
    expected.sort (true);
    EXPECT_EQ (created, expected);

    // The chain's mode reaches the modulator it creates.
    EnvelopeModulatorFactoryType pitchEnvelopes (8, (int) Modulation::Mode::Pitch, &owner);
    // Index 1 is AHDSR in the envelope table.
    std::unique_ptr<Processor> e (pitchEnvelopes.createProcessor (1, "pitch"));
    // ASSERT, because the next line dereferences the result of the same cast.
    ASSERT_NE (dynamic_cast<Modulation*> (e.get()), nullptr);
    EXPECT_EQ (dynamic_cast<Modulation*> (e.get())->getMode(), Modulation::Mode::Pitch);
}

TEST (FactoryTypeTest, ConstrainersNarrowTheAllowedListButNotTheIndices)
{
    TestMainController mc;
    TestContainer owner (&mc, "owner");

    ModulatorChainFactoryType modulators (64, 0, &owner);
    // The factory takes ownership unless told otherwise, so the new object needs no delete here.
    modulators.setConstrainer (new NoMidiInputConstrainer());

    EXPECT_EQ (typesOf (modulators.getAllowedTypes()),
               juce::StringArray ({ "LFO", "MidiController", "PitchWheel", "MacroModulator", "AudioFileEnvelope",
                                    "GlobalTimeVariantModulator", "CCDucker", "ScriptTimeVariantModulator" }));
    EXPECT_EQ (modulators.getNumProcessors(), 8);
    EXPECT_FALSE (modulators.allowType ("AHDSR"));
    // The lookup uses the full table, so an index means the same with and without a constrainer.
    EXPECT_EQ (modulators.getProcessorTypeIndex ("AHDSR"), 17);
    EXPECT_EQ (modulators.getProcessorTypeIndex ("Velocity"), 1);

    auto menu = fill (modulators, 1);
    // The submenus stay even if nothing in them is allowed. Ids are given to allowed entries only:
    // these eight get 1 to 8, while their table indices are 8 to 15.
    EXPECT_EQ (menu.subMenus, juce::StringArray ({ "VoiceStart", "TimeVariant", "Envelopes" }));
    EXPECT_EQ (menu.ids, range (1, 8));
    EXPECT_EQ (menu.next, 9);

    struct Case { FactoryType::Constrainer* c; const char* type; bool allowed; };
    NoMidiInputConstrainer noMidi;
    SynthGroupConstrainer group;
    NoGlobalEnvelopeConstrainer noGlobalEnvelope;
    NoGlobalsConstrainer noGlobals;
    SlotFXConstrainer slot;
    // Constrainers judge the type alone and need no factory, so even GlobalEnvelopeModulator can
    // be asked about, which is in none of the envelope rows checked above.
    const Case cases[] = { { &noMidi, "StereoFX", false },         { &noMidi, "HarmonicFilter", false },
                           { &noMidi, "PolyshapeFX", false },      { &noMidi, "SimpleEnvelope", false },
                           { &noMidi, "Constant", false },         { &noMidi, "LFO", true },
                           { &noMidi, "PolyphonicFilter", true },  { &group, "SynthGroup", false },
                           { &group, "SynthChain", false },        { &group, "GlobalModulatorContainer", false },
                           { &group, "SineSynth", true },          { &noGlobalEnvelope, "GlobalEnvelopeModulator", false },
                           { &noGlobalEnvelope, "GlobalTimeVariantModulator", true },
                           { &noGlobals, "GlobalTimeVariantModulator", false },
                           { &noGlobals, "GlobalStaticTimeVariantModulator", false },
                           { &noGlobals, "LFO", true },            { &slot, "PolyphonicFilter", false },
                           { &slot, "PolyshapeFX", false },        { &slot, "HarmonicFilter", false },
                           { &slot, "HarmonicFilterMono", false }, { &slot, "StereoFX", false },
                           { &slot, "RouteFX", false },            { &slot, "AudioProcessorWrapper", false },
                           { &slot, "SlotFX", false },             { &slot, "PolyScriptFX", false },
                           { &slot, "ScriptFX", true },            { &slot, "EmptyFX", true },
                           { &slot, "Delay", true } };

    for (auto& c : cases)
        EXPECT_EQ (c.c->allowType (juce::Identifier (c.type)), c.allowed) << c.type;

    EXPECT_EQ (noMidi.getDescription(), "No voice modulators");
    EXPECT_EQ (group.getDescription(), "No container modules");
    // Two constrainers share this text, so a description cannot tell which one is set.
    EXPECT_EQ (noGlobalEnvelope.getDescription(), "No global modulators");
    EXPECT_EQ (noGlobals.getDescription(), "No global modulators");
    EXPECT_EQ (slot.getDescription(), "No poly FX");
}

TEST (FactoryTypeTest, SetConstrainerOwnershipRules)
{
    TestMainController mc;
    TestContainer owner (&mc, "owner");
    EffectProcessorChainFactoryType effects (1, &owner);

    // A working constrainer that also counts its destructions, which makes visible when
    // setConstrainer() deletes one.
    struct Counted : SlotFXConstrainer
    {
        explicit Counted (int& d) : deaths (d) {}
        ~Counted() override { ++deaths; }
        int& deaths;
    };

    int deaths = 0;
    auto* first = new Counted (deaths);
    effects.setConstrainer (first);
    // Setting the same pointer again must not delete it, or the factory would keep a dangling one.
    effects.setConstrainer (first);
    EXPECT_EQ (deaths, 0);
    EXPECT_EQ (effects.getConstrainer(), first);
    // The constrainer refuses 9 of the 26 effects, the ones listed with false for slot in the test
    // above.
    EXPECT_EQ (effects.getNumProcessors(), 17);

    Counted notOwned (deaths);
    // With false the factory only borrows the constrainer. The owned one is no longer in force but
    // stays alive, so the two getters differ from here on.
    effects.setConstrainer (&notOwned, false);
    EXPECT_EQ (deaths, 0);
    EXPECT_EQ (effects.getOwnedConstrainer(), first);
    EXPECT_EQ (effects.getConstrainer(), &notOwned);

    // A new owned constrainer deletes the previous owned one, which gives the single death. The
    // borrowed one is left to its own scope.
    effects.setConstrainer (new Counted (deaths));
    EXPECT_EQ (deaths, 1);
}

TEST (FactoryTypeTest, PopupMenusCountTheirItems)
{
    TestMainController mc;
    TestContainer owner (&mc, "owner");

    EffectProcessorChainFactoryType effects (1, &owner);
    auto fx = fill (effects, 1);
    EXPECT_EQ (fx.ids, range (1, 26));
    // 26 items starting at 1 leave 27 as the next free id, where a caller can go on numbering
    // another menu.
    EXPECT_EQ (fx.next, 27);

    MidiProcessorFactoryType midi (&owner);
    auto m = fill (midi, 100);
    EXPECT_EQ (m.subMenus, juce::StringArray ({ "Hardcoded Scripts" }));
    // Ids run on without a gap across the main menu and its submenu: 100 to 110, then 111 is free.
    EXPECT_EQ (m.ids, range (100, 11));
    EXPECT_EQ (m.next, 111);

    ModulatorChainFactoryType modulators (1, 0, &owner);
    auto mods = fill (modulators, 5);
    EXPECT_EQ (mods.ids, range (5, 22));
    EXPECT_EQ (mods.next, 27);

    ModulatorSynthChainFactoryType synths (1, &owner);
    synths.setConstrainer (new SynthGroupConstrainer());
    auto s = fill (synths, 1);
    // Three of the 11 synth types are refused, and the other 8 are numbered without gaps.
    EXPECT_EQ (s.ids, range (1, 8));
    EXPECT_EQ (s.next, 9);
}

TEST (FactoryTypeTest, ConstrainerReachesNestedInternalModulatorChains)
{
    TestMainController mc;

    // A processor whose two internal chains are modulator chains; the first holds another such
    // processor.
    struct WithModChains : TestContainer
    {
        explicit WithModChains (MainController* m, const juce::String& id) : TestContainer (m, id, 2)
        {
            // Replaces the factory of both chains, each with the chain itself as owner. Only
            // modulator chain factories take the constrainer in this test.
            for (auto* c : internalChains)
                c->setFactoryType (new ModulatorChainFactoryType (1, 0, c));
        }
    };

    WithModChains outer (&mc, "outer");
    auto* inner = new WithModChains (&mc, "inner");
    // inner has to be inside the first chain before the constrainer is set, since the call below
    // reaches the processors that are already there.
    outer.internalChains[0]->handler.add (inner, nullptr);
    TestContainer plain (&mc, "plain", 1); // its chain's factory is not a modulator-chain one

    NoMidiInputConstrainer constrainer;
    // One constrainer on the stack serves four factories, two chains each in outer and inner. It
    // must be borrowed, as several owners would each try to delete it.
    outer.setConstrainerForAllInternalChains (&constrainer);
    plain.setConstrainerForAllInternalChains (&constrainer);

    for (auto* p : { &outer, inner })
        for (auto* c : p->internalChains)
        {
            EXPECT_EQ (c->getFactoryType()->getConstrainer(), &constrainer);
            EXPECT_EQ (c->getFactoryType()->getOwnedConstrainer(), nullptr);
            // Only the 8 time variant types out of 22 are left, so the constrainer is in force and
            // not just stored.
            EXPECT_EQ (c->getFactoryType()->getNumProcessors(), 8);
        }

    EXPECT_EQ (plain.internalChains[0]->getFactoryType()->getConstrainer(), nullptr);
}
} // namespace factoryTypeTest
