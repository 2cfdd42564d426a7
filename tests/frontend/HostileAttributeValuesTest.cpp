// Every attribute of every processor type the factories create, driven through the plug-in with
// hostile values (NaN, infinities, +-1e30, 0 and the range bounds) by setAttribute, by a restored
// state and by a script's handle (as Synth.getChildSynth, getEffect, getMidiProcessor and
// getModulator give it, its setAttribute called through its method table):
// nothing crashes, the audio thread allocates nothing while it renders them, the value read back
// is finite and within the attribute's range, and once a finite value returns the plug-in's output
// is finite again within 10 blocks (the plug-in's own count of silenced blocks stays put). Also the
// plug-in's last check on the block, and "Modules" in a host state restoring only the modules the
// interface registered.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "scripting/api/ApiClass.h"
#include "scripting/api/ScriptingModuleHandles.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/effects/TestEffects.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>
#include <limits>
#include <memory>

namespace hostileAttributeValuesTest
{

using namespace ovra;
using ovra::test::ScopedHome;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int blockSize = 512;

struct Plugin
{
    Plugin() { p->prepareToPlay (44100.0, blockSize); }

    ModulatorSynthChain& root() { return *p->getMainSynthChain(); }

    /** One block with a held note; answers whether the plug-in had to silence it. */
    bool blockWasSilenced (bool withNote = false)
    {
        juce::AudioSampleBuffer b (2, blockSize);
        b.clear();
        juce::MidiBuffer midi;

        if (withNote)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        const int before = p->getNumSilencedBlocks();
        int allocated = 0;

        // On a host audio thread of its own: the audio callback marks its thread as one where no
        // question may be asked, which would stay with the test program's message thread.
        audio.call ([&] {
            const test::ScopedAllocationCount counting;
            p->processBlock (b, midi);
            allocated = test::allocationCount.load();
        });

        allocations += allocated;

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                {
                    ADD_FAILURE() << "the plug-in handed the host a sample that is not finite";
                }

        return p->getNumSilencedBlocks() != before;
    }

    /** Whether the output is finite again within 10 blocks. */
    bool recovers()
    {
        for (int i = 0; i < 10; ++i)
            if (! blockWasSilenced())
                return true;

        return false;
    }

    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
    test::HostAudioThread audio { *p };
    int allocations = 0; // on the audio thread, in every block so far
};

/** A script processor in the root's MIDI chain that holds a handle to the probe of the kind
    its chain's Synth lookup gives (Synth.getChildSynth, getEffect, getMidiProcessor,
    getModulator), and calls the handle's "setAttribute" through the handle's method table, as
    the interpreter does for h.setAttribute (index, value). */
struct ScriptDriver
{
    explicit ScriptDriver (Plugin& p) : plugin (p)
    {
        script = new JavascriptMidiProcessor (plugin.p.get(), "Driver");
        script->setOwnerSynth (&plugin.root());
        plugin.root().getMidiProcessorChain()->getHandler()->add (script, nullptr);
    }

    /** A handle of the chain's kind to the probe; whether it is bound to it. */
    bool bind (int chainIndex, Processor* probe)
    {
        using namespace ScriptingObjects;
        ModuleHandle* h = nullptr;

        switch (chainIndex)
        {
            case 0: h = new ScriptingSynth (script, dynamic_cast<ModulatorSynth*> (probe)); break;
            case 1: h = new ScriptingEffect (script, dynamic_cast<EffectProcessor*> (probe)); break;
            case 2: h = new ScriptingMidiProcessor (script, dynamic_cast<MidiProcessor*> (probe)); break;
            default: h = new ScriptingModulator (script, dynamic_cast<Modulator*> (probe)); break;
        }

        handle = juce::var (h);
        return h->getModule() == probe;
    }

    void drive (int index, float value)
    {
        auto* api = dynamic_cast<ApiClass*> (handle.getObject());
        ASSERT_NE (api, nullptr);
        int function = -1, numArgs = -1;
        api->getIndexAndNumArgsForFunction ("setAttribute", function, numArgs);
        ASSERT_EQ (numArgs, 2);
        juce::var args[2] = { index, (double) value };
        const LockHelpers::SafeLock sl (plugin.p.get(), LockHelpers::ScriptLock);
        api->callFunction (function, args, 2);
    }

    Plugin& plugin;
    JavascriptMidiProcessor* script = nullptr;
    juce::var handle;
};

/** The Synth lookup that gives a script a handle to a processor of each chain of chainsOf. */
const char* lookupFor (int chainIndex)
{
    static const char* const lookups[] = { "getChildSynth", "getEffect", "getMidiProcessor", "getModulator" };
    return lookups[chainIndex];
}

/** The chains of the product that take each kind of processor: the root container (sound
    generators), its effect and MIDI chains, and the gain chain of its first sound generator
    (modulators). */
juce::Array<Chain*> chainsOf (ModulatorSynthChain& root)
{
    juce::Array<Chain*> chains { &root, root.getEffectChain(), root.getMidiProcessorChain() };

    for (int i = 0; i < root.getNumChildProcessors(); ++i)
        if (auto* synth = dynamic_cast<ModulatorSynth*> (root.getChildProcessor (i)))
            if (dynamic_cast<Chain*> (synth) == nullptr)
            {
                chains.add (synth->getGainChain().getChain());
                break;
            }

    return chains;
}

/** The attributes a processor has: its parameter count, or for the built-in script processors
    (which count none) as many as their controls name. */
int attributeCount (const Processor& p)
{
    int n = getNumAttributes (&p);

    while (n < 512 && p.getIdentifierForParameterIndex (n).isValid())
        ++n;

    return n;
}

bool readBackInRange (const Processor& p, int index)
{
    const float v = p.getAttribute (index);
    const auto r = p.getAttributeRange (index);
    const float slack = 1.0e-3f * juce::jmax (1.0f, std::abs (r.minimum), std::abs (r.maximum));
    return std::isfinite (v) && v >= r.minimum - slack && v <= r.maximum + slack;
}

TEST (HostileAttributeValues, EveryAttributeOfEveryTypeStaysInRangeAndTheOutputRecovers)
{
    Plugin plugin;
    auto& root = plugin.root();
    ScriptDriver driver (plugin);
    int numTypes = 0, numAttributes = 0, numScriptHandles = 0;
    const auto chains = chainsOf (root);
    ASSERT_EQ (chains.size(), 4);

    for (int c = 0; c < chains.size(); ++c)
    {
        auto* chain = chains[c];
        ASSERT_NE (chain, nullptr);
        auto* factory = chain->getFactoryType();
        ASSERT_NE (factory, nullptr);
        const auto types = factory->getTypeNames();

        for (int t = 0; t < types.size(); ++t)
        {
            std::unique_ptr<Processor> created (factory->createProcessor (t, "Probe"));

            if (created == nullptr)
                continue; // a type whose class does not exist in this build

            auto* probe = created.release();
            chain->getHandler()->add (probe, nullptr);
            ++numTypes;
            const auto type = types[t].type.toString();
            const auto state = probe->exportAsValueTree();
            const bool scripted = driver.bind (c, probe);
            numScriptHandles += scripted ? 1 : 0;
            EXPECT_TRUE (scripted) << type << ": Synth." << lookupFor (c) << " found no probe";
            const int allocationsBefore = plugin.allocations;

            for (int i = 0; i < attributeCount (*probe); ++i)
            {
                ++numAttributes;
                const auto range = probe->getAttributeRange (i);
                const float old = probe->getAttribute (i);
                const auto id = probe->getIdentifierForParameterIndex (i);
                SCOPED_TRACE (type + " attribute " + juce::String (i) + " \"" + id.toString() + "\"");

                for (float hostile : { std::nanf (""), inf, -inf, -1.0e30f, 1.0e30f, 0.0f, range.minimum, range.maximum })
                {
                    SCOPED_TRACE ("value " + juce::String (hostile));
                    const float before = probe->getAttribute (i);
                    probe->setAttribute (i, hostile, juce::dontSendNotification);

                    if (! std::isfinite (hostile))
                    {
                        EXPECT_TRUE (probe->getAttribute (i) == before || (std::isnan (before) && std::isnan (probe->getAttribute (i))))
                            << "a value that is not finite must leave the old one";
                    }

                    // An identifier without an attribute behind it reads its fixed value back.
                    EXPECT_TRUE (readBackInRange (*probe, i) || probe->getAttribute (i) == old) << "read back " << probe->getAttribute (i);
                    plugin.blockWasSilenced (true);

                    // The same value through a restored state, under the attribute's own key.
                    if (id.isValid() && state.hasProperty (id))
                    {
                        auto hostileState = probe->exportAsValueTree();
                        hostileState.setProperty (id, (double) hostile, nullptr);
                        probe->restoreFromValueTree (hostileState);
                        EXPECT_TRUE (readBackInRange (*probe, i) || probe->getAttribute (i) == old) << "restored " << probe->getAttribute (i);
                        plugin.blockWasSilenced (true);
                    }

                    // The same value through the script's handle.
                    if (scripted)
                    {
                        const float beforeScript = probe->getAttribute (i);
                        driver.drive (i, hostile);

                        if (! std::isfinite (hostile))
                        {
                            EXPECT_TRUE (probe->getAttribute (i) == beforeScript || (std::isnan (beforeScript) && std::isnan (probe->getAttribute (i))))
                                << "a value that is not finite must leave the old one (script)";
                        }

                        EXPECT_TRUE (readBackInRange (*probe, i) || probe->getAttribute (i) == old) << "script " << probe->getAttribute (i);
                        plugin.blockWasSilenced (true);
                    }

                    probe->setAttribute (i, old, juce::dontSendNotification);
                    EXPECT_TRUE (plugin.recovers()) << "the output stays non-finite after the value returned";
                }
            }

            EXPECT_EQ (plugin.allocations, allocationsBefore) << type << ": the audio thread allocated while it rendered the hostile values";

            // Deleted the way the tree deletes a removed module: jobs it queued may still run.
            chain->getHandler()->remove (probe, false);
            ModuleChangeAnnouncer (plugin.p.get()).removeProcessorDeferred (probe);
            EXPECT_TRUE (plugin.recovers());
        }
    }

    // The product's chains must have offered the registered types.
    EXPECT_GT (numTypes, 40);
    EXPECT_GT (numAttributes, 200);
    EXPECT_EQ (numScriptHandles, numTypes);
}

TEST (HostileAttributeValues, TheNamedCasesKeepTheirStatedBounds)
{
    Plugin plugin;
    auto& root = plugin.root();

    struct Case
    {
        Chain* chain;
        const char* type;
        const char* attribute;
        float value;
        float expected; // NaN: only within the attribute's range (the effect reads back its own form)
    };

    const float inRange = std::nanf ("");

    auto* effects = root.getEffectChain();
    auto* midi = root.getMidiProcessorChain();

    const Case cases[] = {
        { effects, "Analyser", "BufferSize", 1.0e9f, inRange },
        { effects, "ShapeFX", "Oversampling", 1.0e9f, 16.0f },
        { effects, "ShapeFX", "Oversampling", 1024.0f, 16.0f },
        { effects, "Chorus", "Feedback", 3.5f, 1.0f },
        { effects, "SimpleReverb", "Damping", 3.5f, 1.0f },
        { effects, "PhaseFX", "Feedback", 1.0e9f, 1.0f },
        { effects, "SimpleGain", "Gain", 1.0e9f, 60.0f },
        { effects, "HarmonicFilterMono", "QFactor", 0.0f, 0.1f },
        { effects, "Dynamics", "LimiterAttack", -5.0f, inRange },
        { effects, "Dynamics", "LimiterRelease", -5.0f, inRange },
        { midi, "Arpeggiator", "OctaveRange", 1.0e9f, 4.0f },
        { midi, "Arpeggiator", "OctaveRange", -1.0e6f, -2.0f },
        { midi, "ChannelSetter", "channelNumber", 0.0f, 1.0f },
        { midi, "ChannelSetter", "channelNumber", 17.0f, 16.0f },
        { midi, "ChannelSetter", "channelNumber", 128.0f, 16.0f },
        { midi, "ChannelSetter", "channelNumber", -1.0f, 1.0f },
        { midi, "ChannelFilter", "mpeEnd", 1.0e9f, 16.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.attribute + " = " + juce::String (c.value));
        auto* factory = c.chain->getFactoryType();
        const int index = factory->getProcessorTypeIndex (juce::Identifier (c.type));
        ASSERT_GE (index, 0);
        auto* probe = factory->createProcessor (index, "Probe");
        ASSERT_NE (probe, nullptr);
        c.chain->getHandler()->add (probe, nullptr);

        int attribute = -1;
        for (int i = 0; i < attributeCount (*probe); ++i)
            if (probe->getIdentifierForParameterIndex (i) == juce::Identifier (c.attribute))
                attribute = i;
        ASSERT_GE (attribute, 0);

        probe->setAttribute (attribute, c.value, juce::dontSendNotification);
        EXPECT_TRUE (readBackInRange (*probe, attribute)) << probe->getAttribute (attribute);

        if (! std::isnan (c.expected))
        {
            EXPECT_NEAR (probe->getAttribute (attribute), c.expected, 1.0e-3f * juce::jmax (1.0f, std::abs (c.expected)));
        }

        auto state = probe->exportAsValueTree();
        probe->setAttribute (attribute, probe->getDefaultValue (attribute), juce::dontSendNotification);
        state.setProperty (c.attribute, (double) c.value, nullptr);
        probe->restoreFromValueTree (state);

        if (state.hasProperty (c.attribute))
        {
            EXPECT_TRUE (readBackInRange (*probe, attribute)) << probe->getAttribute (attribute);
        }

        EXPECT_FALSE (plugin.blockWasSilenced (true));
        c.chain->getHandler()->remove (probe, false);
        ModuleChangeAnnouncer (plugin.p.get()).removeProcessorDeferred (probe);
    }

    // The LFO's step count has an upper bound.
    auto* chain = chainsOf (root).getLast();
    auto* factory = chain->getFactoryType();
    const int lfo = factory->getProcessorTypeIndex ("LFO");
    ASSERT_GE (lfo, 0);
    auto* probe = factory->createProcessor (lfo, "Probe");
    chain->getHandler()->add (probe, nullptr);
    int steps = -1;
    for (int i = 0; i < attributeCount (*probe); ++i)
        if (probe->getIdentifierForParameterIndex (i) == juce::Identifier ("NumSteps"))
            steps = i;
    ASSERT_GE (steps, 0);
    probe->setAttribute (steps, 1.0e9f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (probe->getAttribute (steps), 128.0f);
}

TEST (HostileAttributeValues, AMissingQFactorRestoresTheDefault)
{
    Plugin plugin;
    auto* effects = plugin.root().getEffectChain();
    auto* factory = effects->getFactoryType();

    for (auto* type : { "HarmonicFilter", "HarmonicFilterMono" })
    {
        SCOPED_TRACE (type);
        const int index = factory->getProcessorTypeIndex (juce::Identifier (type));
        ASSERT_GE (index, 0);
        auto* probe = factory->createProcessor (index, "Probe");
        ASSERT_NE (probe, nullptr);
        effects->getHandler()->add (probe, nullptr);

        auto state = probe->exportAsValueTree();
        state.removeProperty ("QFactor", nullptr);
        probe->setAttribute (1, 3.0f, juce::dontSendNotification);
        probe->restoreFromValueTree (state);
        EXPECT_FLOAT_EQ (probe->getAttribute (1), 12.0f);

        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE (plugin.blockWasSilenced (true));

        effects->getHandler()->remove (probe, false);
        ModuleChangeAnnouncer (plugin.p.get()).removeProcessorDeferred (probe);
    }
}

TEST (HostileAttributeValues, ANonFiniteBlockReachesTheHostAsSilenceAndIsReportedOnce)
{
    Plugin plugin;
    auto& root = plugin.root();
    auto& console = plugin.p->getConsoleHandler();
    MainController::CodeHandler::ConsoleMessage m;

    while (console.popMessage (m))
    {
    }

    // An effect whose gain is NaN behind the range rule's back recovers by itself: its output
    // becomes silence and its state is reset, so nothing reaches the plug-in's last check.
    auto* faulty = new ovra::test::TestMasterEffect (plugin.p.get(), "Faulty");
    faulty->gain = std::nanf ("");
    root.getEffectChain()->getHandler()->add (faulty, nullptr);

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (plugin.blockWasSilenced (i == 0));

    root.getEffectChain()->getHandler()->remove (faulty, false);
    ModuleChangeAnnouncer (plugin.p.get()).removeProcessorDeferred (faulty);

    // One that writes NaN past every check of the effect base reaches the last one.
    struct Poison : public ovra::test::TestMasterEffect
    {
        using TestMasterEffect::TestMasterEffect;

        void renderWholeBuffer (juce::AudioSampleBuffer& b) override
        {
            if (poisoned)
                b.setSample (0, 5, std::nanf (""));
        }

        bool poisoned = true;
    };

    auto* poison = new Poison (plugin.p.get(), "Poison");
    root.getEffectChain()->getHandler()->add (poison, nullptr);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (plugin.blockWasSilenced (i == 0));

    EXPECT_EQ (plugin.p->getNumSilencedBlocks(), 3);

    int reports = 0;
    while (console.popMessage (m))
        if (m.text.contains ("replaced by silence"))
            ++reports;

    EXPECT_EQ (reports, 1);

    poison->poisoned = false;
    EXPECT_TRUE (plugin.recovers());
}

TEST (HostileAttributeValues, ModulesInAHostStateRestoreOnlyRegisteredModules)
{
    Plugin plugin;
    auto& p = *plugin.p;
    auto& root = plugin.root();
    auto* front = p.getFrontInterfaceProcessor();
    ASSERT_NE (front, nullptr);

    ModulatorSynth* generator = nullptr;
    for (int i = 0; i < root.getNumChildProcessors() && generator == nullptr; ++i)
        if (auto* s = dynamic_cast<ModulatorSynth*> (root.getChildProcessor (i)); s != nullptr && dynamic_cast<Chain*> (s) == nullptr)
            generator = s;
    ASSERT_NE (generator, nullptr);

    const auto rootState = root.exportAsValueTree();
    const float gainBefore = generator->getAttribute (ModulatorSynth::Gain);

    auto hostileRoot = juce::ValueTree ("Processor");
    hostileRoot.setProperty ("Type", root.getType().toString(), nullptr);
    hostileRoot.setProperty ("ID", root.getId(), nullptr);

    auto hostileGenerator = generator->exportAsValueTree();
    hostileGenerator.setProperty ("Gain", 1.0e9, nullptr);

    auto restore = [&p] (std::initializer_list<juce::ValueTree> modules)
    {
        juce::ValueTree state ("ControlData");
        juce::ValueTree list ("Modules");
        for (auto& m : modules)
            list.appendChild (m.createCopy(), nullptr);
        state.appendChild (list, nullptr);
        juce::MemoryOutputStream out;
        state.writeToStream (out);
        p.setStateInformation (out.getData(), (int) out.getDataSize());
    };

    front->moduleStateIds.clear();
    restore ({ hostileRoot, hostileGenerator });
    EXPECT_EQ (root.getNumChildProcessors(), rootState.getChildWithName ("ChildProcessors").getNumChildren());
    EXPECT_FLOAT_EQ (generator->getAttribute (ModulatorSynth::Gain), gainBefore);

    // Registered: the module restores, with its gain held to the range rule.
    front->moduleStateIds = { generator->getId() };
    restore ({ hostileGenerator });
    EXPECT_FLOAT_EQ (generator->getAttribute (ModulatorSynth::Gain), generator->getAttributeRange (ModulatorSynth::Gain).maximum);

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (plugin.blockWasSilenced (true));
}

} // namespace hostileAttributeValuesTest
