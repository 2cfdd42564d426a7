// The built VST 3 in the test host, fed host states with hostile values: a "Modules" child that
// names the root container or an unregistered generator with a huge gain, interface values that
// are not numbers, and learned-controller ranges with a zero skew, a NaN start and an end of 1e30.
// The plug-in keeps playing finite audio, at the level it had, and reports finite parameter values.
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <cmath>
#include <functional>
#include <tuple>

namespace hostileHostStatesBundleTest
{

using ovra::testhost::PluginHost;

juce::ValueTree treeOf (const juce::MemoryBlock& b) { return juce::ValueTree::readFromData (b.getData(), b.getSize()); }

juce::MemoryBlock blockOf (const juce::ValueTree& v)
{
    juce::MemoryOutputStream out;
    v.writeToStream (out);
    return out.getMemoryBlock();
}

/** The RMS of two seconds with a held note, failing on any sample that is not finite. */
double playNote (PluginHost& host)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 80000);
    const auto audio = host.render (midi, 88200);
    double sum = 0.0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = audio.getSample (c, i);

            if (! std::isfinite (x))
            {
                ADD_FAILURE() << "sample " << i << " of channel " << c << " is not finite";
                return 0.0;
            }

            sum += (double) x * x;
        }

    return std::sqrt (sum / (double) (audio.getNumChannels() * audio.getNumSamples()));
}

TEST (HostileHostStates, TheBundleKeepsPlayingFiniteAudioAndFiniteParameters)
{
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    const auto original = treeOf (host->getPluginState());
    ASSERT_TRUE (original.isValid());
    const double reference = playNote (*host);
    ASSERT_GT (reference, 1.0e-4);

    auto withChild = [&original] (juce::ValueTree child)
    {
        auto state = original.createCopy();
        state.removeChild (state.getChildWithName (child.getType()), nullptr);
        state.appendChild (child, nullptr);
        return state;
    };

    auto modules = [] (std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree m ("Modules");
        for (auto c : children)
            m.appendChild (c, nullptr);
        return m;
    };

    juce::ValueTree root ("Processor");
    root.setProperty ("Type", "SynthChain", nullptr);
    root.setProperty ("ID", "Orvenilde3", nullptr);

    juce::ValueTree loudGenerator ("Processor");
    loudGenerator.setProperty ("Type", "SineSynth", nullptr);
    loudGenerator.setProperty ("ID", "Sine Wave Generator", nullptr);
    loudGenerator.setProperty ("Gain", 1.0e9, nullptr);

    // Every stored interface value replaced by text that reads as NaN.
    auto nanInterface = original.getChildWithName ("InterfaceData").createCopy();
    std::function<void (juce::ValueTree)> poison = [&poison] (juce::ValueTree v)
    {
        if (v.hasProperty ("value"))
            v.setProperty ("value", "nan", nullptr);
        for (auto c : v)
            poison (c);
    };
    poison (nanInterface);

    juce::ValueTree learned ("MidiAutomation");
    for (const auto& [skew, start, end] : { std::tuple<double, double, double> { 0.0, 0.0, 1.0 },
                                            { 1.0, std::nan (""), 1.0 },
                                            { 1.0, 0.0, 1.0e30 } })
    {
        juce::ValueTree c ("Controller");
        c.setProperty ("Controller", 1, nullptr);
        c.setProperty ("Processor", "Output Gain", nullptr);
        c.setProperty ("Attribute", "Gain", nullptr);
        c.setProperty ("Start", start, nullptr);
        c.setProperty ("End", end, nullptr);
        c.setProperty ("Skew", skew, nullptr);
        learned.appendChild (c, nullptr);
    }

    struct Case
    {
        const char* name;
        juce::ValueTree state;
    };

    const Case cases[] = {
        { "Modules naming the root container", withChild (modules ({ root })) },
        { "Modules naming an unregistered generator with a gain of 1e9", withChild (modules ({ loudGenerator })) },
        { "interface values of \"nan\"", withChild (nanInterface) },
        { "learned ranges with skew 0, a NaN start and an end of 1e30", withChild (learned) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host->setPluginState (blockOf (c.state));

        juce::MidiBuffer controller;
        controller.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0);
        host->render (controller, 512);

        const double rms = playNote (*host);
        EXPECT_GT (rms, reference * 0.01) << "the instrument went silent";
        EXPECT_LT (rms, 10.0) << "the instrument's level ran away";

        for (auto* parameter : host->getInstance().getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);

        host->setPluginState (blockOf (original));
    }
}

} // namespace hostileHostStatesBundleTest
