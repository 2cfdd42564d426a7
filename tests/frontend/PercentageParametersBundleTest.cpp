// The percentage knobs of the built VST 3 as a host shows them: their lanes read in per cent,
// as the knobs do, while what a session stores keeps its meaning.
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

namespace percentageParametersBundleTest
{
using ovra::testhost::PluginHost;

juce::AudioProcessorParameter* parameterNamed (PluginHost& host, const juce::String& name)
{
    for (auto* p : host.getInstance().getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

/** What a host's lane shows: the text and the label. */
juce::String laneText (juce::AudioProcessorParameter& p, float value)
{
    return (p.getText (value, 100) + " " + p.getLabel().trim()).trim();
}

/** The stored value of the interface control with that id, anywhere in the plug-in's chunk. */
juce::var storedValue (const juce::ValueTree& tree, const juce::String& id)
{
    if (tree.hasType ("Control") && tree["id"].toString() == id)
        return tree["value"];

    for (const auto& c : tree)
        if (auto v = storedValue (c, id); ! v.isVoid())
            return v;

    return {};
}

juce::AudioBuffer<float> playChord (PluginHost& host)
{
    juce::MidiBuffer events;
    for (int note : { 48, 55, 64 })
    {
        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        events.addEvent (juce::MidiMessage::noteOff (1, note), 22050);
    }
    return host.render (events, 44100);
}

TEST (PercentageParametersBundle, LanesReadInPerCentAndAStoredSessionSoundsAsItDid)
{
    ovra::test::ScopedHomeWithProductSamples home;
    ASSERT_TRUE (home.samplesLinked);
    juce::String error;
    auto first = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (first, nullptr) << error;
    // Both sessions render as a bounce does: the samplers wait for their streamed samples, which
    // a busy machine would otherwise deliver late in one render and not in the other.
    first->getInstance().setNonRealtime (true);

    auto* space = parameterNamed (*first, "Space");
    auto* piano = parameterNamed (*first, "Piano");
    auto* tone = parameterNamed (*first, "Tone Colour");
    auto* release = parameterNamed (*first, "Release");
    ASSERT_TRUE (space != nullptr && piano != nullptr && tone != nullptr && release != nullptr);

    // Every percentage knob of the interface reads in whole per cent; the others keep their units.
    struct Case { juce::AudioProcessorParameter* p; float value; const char* text; };
    for (const auto& c : { Case { space, 0.5f, "50 %" }, Case { piano, 0.25f, "25 %" }, Case { space, 0.0f, "0 %" },
                           Case { space, 1.0f, "100 %" }, Case { space, 0.29f, "29 %" }, Case { tone, 0.5f, "5.0" },
                           Case { release, 0.0f, "50.0 ms" } })
        EXPECT_EQ (laneText (*c.p, c.value), c.text) << c.p->getName (100) << " at " << c.value;

    for (const auto* name : { "Strings", "Pad" })
        EXPECT_EQ (parameterNamed (*first, name)->getLabel(), "%") << name;

    // A host that types the text it shows gets that value back.
    EXPECT_FLOAT_EQ (space->getValueForText ("50"), 0.5f);
    EXPECT_FLOAT_EQ (piano->getValueForText ("25"), 0.25f);
    EXPECT_FLOAT_EQ (space->getValueForText ("250"), 1.0f);

    // A session as hosts have saved it: the knobs' shares are stored as they always were.
    space->setValueNotifyingHost (0.5f);
    piano->setValueNotifyingHost (0.25f);
    first->settle();
    const auto session = first->getState();
    const auto chunk = juce::ValueTree::readFromData (first->getPluginState().getData(), first->getPluginState().getSize());
    EXPECT_DOUBLE_EQ ((double) storedValue (chunk, "Space"), 0.5) << "the stored form is kept";
    EXPECT_DOUBLE_EQ ((double) storedValue (chunk, "Piano"), 0.25);
    const auto reference = playChord (*first);
    first.reset();

    auto second = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    second->getInstance().setNonRealtime (true);
    second->setState (session);
    second->settle();
    EXPECT_EQ (laneText (*parameterNamed (*second, "Space"), parameterNamed (*second, "Space")->getValue()), "50 %");
    EXPECT_EQ (laneText (*parameterNamed (*second, "Piano"), parameterNamed (*second, "Piano")->getValue()), "25 %");

    const auto restored = playChord (*second);
    ASSERT_GT (PluginHost::rms (reference), 1.0e-3f);
    float worst = 0.0f;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (reference.getSample (ch, i) - restored.getSample (ch, i)));
    EXPECT_LT (worst, 1.0e-5f) << "the restored session plays as the saved one did";
}
} // namespace percentageParametersBundleTest
