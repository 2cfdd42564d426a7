// The host-facing answers and the bus layout of the plug-in's processor.
#include <gtest/gtest.h>

#include "frontend/PluginParameterAudioProcessor.h"

namespace
{
struct Processor : ovra::PluginParameterAudioProcessor
{
    Processor() : PluginParameterAudioProcessor ("Orvenilde3") {}
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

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
    Processor p;
    EXPECT_EQ (p.getName(), "Orvenilde3");
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Channel 1+2");
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getParameters().size(), 0);

    for (int i : { 0, 1, 7 })
        EXPECT_EQ (p.getProgramName (i), "Default");

    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_EQ (stereo.getChannelTypeName (stereo.getTypeOfChannel (0)), "Left");
    EXPECT_EQ (stereo.getChannelTypeName (stereo.getTypeOfChannel (1)), "Right");
    EXPECT_EQ (ovra::PluginParameterAudioProcessor::channelName (0), "Left");
    EXPECT_EQ (ovra::PluginParameterAudioProcessor::channelName (1), "Right");
    EXPECT_EQ (ovra::PluginParameterAudioProcessor::channelName (5), "Left");
}

TEST (PluginParameterAudioProcessor, AcceptsItsOwnLayoutAndStereoInStereoOutOnly)
{
    Processor p;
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

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.supported) << c.what;

    // The host can keep the layout the plug-in starts with.
    EXPECT_TRUE (p.checkBusesLayoutSupported (p.getBusesLayout()));
    EXPECT_TRUE (p.setBusesLayout (p.getBusesLayout()));
}
