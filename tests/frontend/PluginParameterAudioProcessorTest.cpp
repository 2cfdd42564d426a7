// The host-facing answers and the bus layout of the plug-in's processor.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "tests/support/TestPaths.h"

#include <memory>

namespace
{
/** The plug-in's own processor, built from the embedded product with HOME in a fresh folder. */
struct RealProcessor
{
    RealProcessor() : processor (ovra::createFrontendProcessorFromEmbeddedData()) {}

    // Members are built in declaration order, so the scoped HOME is in place before the processor
    // is created and is put back only after the processor is gone. Swapping the two fields would
    // break both.
    ovra::test::ScopedHome home;
    std::unique_ptr<ovra::FrontendProcessor> processor;
};

// An empty array means no bus at all in that direction, while an array holding disabled() means
// one bus without channels; the cases below tell the two apart.
juce::AudioProcessor::BusesLayout layout (juce::Array<juce::AudioChannelSet> ins, juce::Array<juce::AudioChannelSet> outs)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses = ins;
    l.outputBuses = outs;
    return l;
}
} // namespace

TEST (PluginParameterAudioProcessor, OneStereoOutputAndFixedAnswers)
{
    RealProcessor real;
    ovra::PluginParameterAudioProcessor& p = *real.processor;

    EXPECT_EQ (p.getName(), "Orvenilde3");
    EXPECT_EQ (p.getBusCount (true), 0);
    // Asserted rather than expected, because getBus gives a null pointer when the bus doesn't
    // exist and the next lines dereference it.
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Channel 1+2");
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // The product's interface publishes its four marked controls (its label cannot be one).
    juce::StringArray names;
    for (auto* parameter : p.getParameters())
        names.add (parameter->getName (64));
    // One joined string checks the names, their number and their order together.
    EXPECT_EQ (names.joinIntoString (","), "Tone Colour,Chorus,Voicing,Space,Release,Piano,Strings,Pad");

    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsMPE());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.96) << "the product's longest envelope release (the piano's)";
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Index 3 lies beyond the single program; the call must be ignored, leaving 0 current.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    for (int i : { 0, 1, 7 })
        EXPECT_EQ (p.getProgramName (i), "Default");

    struct Channel { int index; const char* name; };
    // Index 5 lies past the stereo pair and still answers "Left", so names don't alternate by odd
    // and even. The input side answers alike although the processor has no input bus.
    for (const auto& c : { Channel { 0, "Left" }, Channel { 1, "Right" }, Channel { 5, "Left" } })
    {
        EXPECT_EQ (p.getOutputChannelName (c.index), c.name) << c.index;
        EXPECT_EQ (p.getInputChannelName (c.index), c.name) << c.index;
        EXPECT_TRUE (p.isOutputChannelStereoPair (c.index));
        EXPECT_TRUE (p.isInputChannelStereoPair (c.index));
    }
}

TEST (PluginParameterAudioProcessor, AcceptsItsOwnLayoutAndStereoInStereoOutOnly)
{
    RealProcessor real;
    ovra::PluginParameterAudioProcessor& p = *real.processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    struct Case
    {
        juce::AudioProcessor::BusesLayout layout;
        bool supported;
        const char* what;
    };
    const Case cases[] {
        { layout ({}, { stereo }), true, "no input, stereo out (the default)" },
        { layout ({ stereo }, { stereo }), true, "stereo in, stereo out" },
        { layout ({ juce::AudioChannelSet::disabled() }, { stereo }), true, "disabled input, stereo out" },
        { layout ({}, { mono }), false, "mono out" },
        { layout ({ mono }, { stereo }), false, "mono in" },
        { layout ({}, { juce::AudioChannelSet::create5point1() }), false, "surround out" },
        { layout ({}, {}), false, "no output" },
    };

    // This asks the processor's own rule directly. JUCE's checkBusesLayoutSupported first compares
    // the bus counts with the current ones, so it would refuse the stereo-input case here, where
    // no input bus exists.
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.supported) << c.what;

    // The host can keep the layout the plug-in starts with.
    EXPECT_TRUE (p.checkBusesLayoutSupported (p.getBusesLayout()));
    EXPECT_TRUE (p.setBusesLayout (p.getBusesLayout()));
}
