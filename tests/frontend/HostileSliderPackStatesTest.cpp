// The slider packs that processors own (the harmonic filters' gains, the array modulator's values,
// the LFO's steps) restored from a host state's "Modules" list, the path user presets take too:
// a stored pack of 300,000 values with infinities and NaNs is held to 128 sliders, the non-finite
// values keep the slider's old value, the console names the processor, the stored key and what
// was held, and the plug-in keeps rendering.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <cmath>
#include <limits>
#include <memory>

namespace hostileSliderPackStatesTest
{

using namespace ovra;

constexpr float inf = std::numeric_limits<float>::infinity();

/** The stored value n of the forged pack: mostly 0.25, with infinities of both signs and NaNs
    among the first 128. */
float forgedValue (int n)
{
    switch (n % 8)
    {
        case 3: return inf;
        case 5: return -inf;
        case 6: return std::nanf ("");
        default: return 0.25f;
    }
}

juce::String forgedPack (int count)
{
    juce::MemoryOutputStream out;

    for (int n = 0; n < count; ++n)
        out.writeFloat (forgedValue (n));

    return out.getMemoryBlock().toBase64Encoding();
}

struct Plugin
{
    ModulatorSynthChain& root() { return *p->getMainSynthChain(); }

    /** The gain chain of the product's first sound generator, which takes every modulator type. */
    Chain* modulatorChain()
    {
        auto& r = root();

        for (int i = 0; i < r.getNumChildProcessors(); ++i)
            if (auto* synth = dynamic_cast<ModulatorSynth*> (r.getChildProcessor (i)))
                if (dynamic_cast<Chain*> (synth) == nullptr)
                    return synth->getGainChain().getChain();

        return nullptr;
    }

    /** Restores a host state whose "Modules" list holds the one module tree. */
    void restoreModule (const juce::ValueTree& module)
    {
        juce::ValueTree state ("ControlData"), list ("Modules");
        list.appendChild (module.createCopy(), nullptr);
        state.appendChild (list, nullptr);
        juce::MemoryOutputStream out;
        state.writeToStream (out);
        p->setStateInformation (out.getData(), (int) out.getDataSize());
    }

    juce::StringArray takeConsole()
    {
        juce::StringArray lines;
        MainController::CodeHandler::ConsoleMessage m;

        while (p->getConsoleHandler().popMessage (m))
            lines.add (m.text);

        return lines;
    }

    bool rendersFinite()
    {
        juce::AudioSampleBuffer b (2, 512);
        b.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        const int before = p->getNumSilencedBlocks();
        audio.call ([&] { p->processBlock (b, midi); });
        return p->getNumSilencedBlocks() == before;
    }

    test::ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
    test::HostAudioThread audio { *p };
};

TEST (HostileSliderPackStates, ProcessorPacksFromAHostStateAreHeldAndTheConsoleSaysSo)
{
    struct Case
    {
        enum Where { effects, gainModulators, generators };
        Where where; // the root's effect chain, the first generator's gain chain, or the root itself
        const char* type;
        const char* key;
        int pack;
    };

    const Case cases[] = {
        { Case::effects, "HarmonicFilter", "LeftSliderPackData", 0 },
        { Case::effects, "HarmonicFilterMono", "RightSliderPackData", 1 },
        { Case::gainModulators, "ArrayModulator", "SliderPackData", 0 },
        { Case::gainModulators, "LFO", "StepData", 0 },
        { Case::generators, "WavetableSynth", "SliderPackData", 0 },
    };

    Plugin plugin;
    plugin.p->prepareToPlay (44100.0, 512);
    auto* front = plugin.p->getFrontInterfaceProcessor();
    ASSERT_NE (front, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        Chain* chain = c.where == Case::effects          ? plugin.root().getEffectChain()
                       : c.where == Case::gainModulators ? plugin.modulatorChain()
                                                         : dynamic_cast<Chain*> (&plugin.root());
        ASSERT_NE (chain, nullptr);
        auto* factory = chain->getFactoryType();
        const int index = factory->getProcessorTypeIndex (juce::Identifier (c.type));
        ASSERT_GE (index, 0);
        auto* probe = factory->createProcessor (index, "Probe");
        ASSERT_NE (probe, nullptr);
        chain->getHandler()->add (probe, nullptr);
        front->moduleStateIds = { probe->getId() };

        auto* data = dynamic_cast<SliderPackProcessor*> (probe)->getSliderPackData (c.pack);
        ASSERT_NE (data, nullptr);

        // Old values that differ from both the stored value and the default. What the pack holds
        // when its stored text is read is what the same state leaves without that text (a band
        // count restored before the gains resizes them).
        data->setNumSliders (4);
        for (int i = 0; i < 4; ++i)
            data->setValue (i, 0.5f + 0.125f * (float) i, juce::dontSendNotification);

        auto state = probe->exportAsValueTree();
        auto withoutPack = state.createCopy();
        withoutPack.removeProperty (c.key, nullptr);
        plugin.restoreModule (withoutPack);

        juce::Array<float> old;
        for (int i = 0; i < data->getNumSliders(); ++i)
            old.add (data->getValue (i));

        const auto fallback = (float) data->getDefaultValue();
        plugin.takeConsole();

        state.setProperty (c.key, forgedPack (300000), nullptr);
        plugin.restoreModule (state);

        ASSERT_EQ (data->getNumSliders(), SliderPackData::maxNumSliders);

        for (int i = 0; i < data->getNumSliders(); ++i)
        {
            const float stored = forgedValue (i);
            const float expected = std::isfinite (stored) ? stored : (i < old.size() ? old[i] : fallback);
            ASSERT_EQ (data->getValue (i), expected) << "slider " << i;
        }

        const auto lines = plugin.takeConsole();
        const auto line = lines.joinIntoString ("\n");
        EXPECT_TRUE (line.contains ("\"Probe\" " + juce::String (c.key) + ": 300000 stored values held to 128 sliders")) << line;
        EXPECT_TRUE (line.contains ("values that are not finite numbers keep the old value")) << line;

        // A text that does not decode keeps the values the rest of the state leaves.
        withoutPack = state.createCopy();
        withoutPack.removeProperty (c.key, nullptr);
        plugin.restoreModule (withoutPack);
        const auto kept = data->toBase64();
        ASSERT_GT (data->getNumSliders(), 0);
        state.setProperty (c.key, "forged", nullptr);
        plugin.restoreModule (state);
        EXPECT_EQ (data->toBase64(), kept);
        EXPECT_TRUE (plugin.takeConsole().joinIntoString ("\n").contains ("\"Probe\" " + juce::String (c.key) + ": the stored slider values do not decode"));

        // A stored pack within the bound restores silently.
        juce::MemoryOutputStream three;
        for (float v : { 0.0f, 0.75f, 1.0f })
            three.writeFloat (v);
        state.setProperty (c.key, three.getMemoryBlock().toBase64Encoding(), nullptr);
        plugin.restoreModule (state);
        ASSERT_EQ (data->getNumSliders(), 3);
        EXPECT_EQ (data->getValue (1), 0.75f);
        EXPECT_FALSE (plugin.takeConsole().joinIntoString ("\n").contains (c.key));

        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (plugin.rendersFinite());

        chain->getHandler()->remove (probe, false);
        ModuleChangeAnnouncer (plugin.p.get()).removeProcessorDeferred (probe);
    }
}

} // namespace hostileSliderPackStatesTest
