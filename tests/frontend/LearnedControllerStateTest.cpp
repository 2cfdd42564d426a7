// Learned controllers and interface values in the plug-in's host state, through the processor's
// own state calls and renders: a mapping on an interface control survives save, reload into a
// new instance and save again, and hostile stored ranges and control values play as the target's
// range allows and are saved back inside it.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/ScriptedInterface.h"
#include "frontend/automation/MacroManager.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/support/JobThread.h"
#include "tests/support/TestPaths.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>
#include <limits>
#include <memory>

namespace learnedControllerStateTest
{
using namespace ovra;
using ovra::test::ScopedHome;
using Handler = MidiControllerAutomationHandler;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int learnedCC = 20;

juce::MemoryBlock chunkOf (const juce::ValueTree& state)
{
    juce::MemoryOutputStream out;
    state.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree stateOf (FrontendProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return juce::ValueTree::readFromData (b.getData(), b.getSize());
}

void setState (FrontendProcessor& p, const juce::ValueTree& state)
{
    const auto chunk = chunkOf (state);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

juce::StringArray consoleLines (FrontendProcessor& p)
{
    juce::StringArray lines;
    MainController::CodeHandler::ConsoleMessage m;

    while (p.getConsoleHandler().popMessage (m))
        lines.add (m.text);

    return lines;
}

/** A plug-in prepared to play, with the host's audio thread. */
struct Plugin
{
    Plugin() { p->prepareToPlay (44100.0, 512); }

    juce::AudioSampleBuffer block (juce::MidiBuffer midi = {})
    {
        juce::AudioSampleBuffer b (2, 512);
        b.clear();
        audio.call ([&] { p->processBlock (b, midi); });

        // What the audio thread handed the interface script runs here, as the script's thread
        // would run it.
        ScriptedInterface::workOffQueuedControlChanges (*p->getMainSynthChain());
        return b;
    }

    void controller (int value)
    {
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::controllerEvent (1, learnedCC, value), 0);
        block (m);
    }

    /** The loudest sample of a held note, the glides of the filters and levels settled first. */
    float peakOfANote()
    {
        for (int i = 0; i < 40; ++i)
            block();

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        block (on);

        float peak = 0.0f;

        for (int i = 0; i < 40; ++i)
        {
            const auto b = block();
            if (i >= 20)
                peak = juce::jmax (peak, b.getMagnitude (0, 512));
        }

        return peak;
    }

    Handler& handler() { return *p->getMacroManager().getMidiControlAutomationHandler(); }
    JavascriptMidiProcessor& interface() { return *p->getFrontInterfaceProcessor(); }
    Processor& sine() { return *ProcessorTreeOperations::findProcessorWithId (p->getMainSynthChain(), "Sine Wave Generator"); }

    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
    test::JobThread audio { "Host Audio" };
};

juce::String bytesOf (const juce::ValueTree& v)
{
    return chunkOf (v).toBase64Encoding();
}

float decibels (float ratio) { return juce::Decibels::gainToDecibels (ratio, -200.0f); }

TEST (LearnedControllerState, AMappingOnAnInterfaceControlSurvivesAReloadByteForByteAndStillPlays)
{
    juce::ValueTree saved;
    {
        Plugin first;
        first.block();
        first.handler().startLearning (&first.interface(), 0, juce::NormalisableRange<double> (0.0, 10.0, 1.0), -1);
        first.controller (127);
        ASSERT_FLOAT_EQ (first.interface().getAttribute (0), 10.0f) << "learned on the controller that arrived";
        saved = stateOf (*first.p);
    }

    const auto learned = saved.getChildWithName ("MidiAutomation");
    ASSERT_EQ (learned.getNumChildren(), 1);
    EXPECT_EQ (learned.getChild (0).getProperty ("Attribute").toString(), "Tone");

    Plugin second;
    second.block();
    const float peakAtDefault = second.peakOfANote();
    setState (*second.p, saved);
    const auto again = stateOf (*second.p).getChildWithName ("MidiAutomation");
    EXPECT_EQ (bytesOf (again), bytesOf (learned)) << again.toXmlString() << "\n" << learned.toXmlString();

    // The controller moves the control (and what the host reads) and the sound.
    second.controller (0);
    EXPECT_FLOAT_EQ (second.interface().getAttribute (0), 0.0f);
    const float peakClosed = second.peakOfANote();
    second.controller (127);
    EXPECT_FLOAT_EQ (second.interface().getAttribute (0), 10.0f);
    const float peakOpen = second.peakOfANote();

    EXPECT_LT (decibels (peakClosed), decibels (peakAtDefault) - 1.0f) << "Tone 0 closes the filters";
    EXPECT_GT (decibels (peakOpen), decibels (peakAtDefault) + 1.0f) << "Tone 10 lifts the shelf";

    // A third instance saves what the second one did.
    Plugin third;
    setState (*third.p, stateOf (*second.p));
    EXPECT_EQ (bytesOf (stateOf (*third.p).getChildWithName ("MidiAutomation")), bytesOf (learned));
}

/** One learned mapping as a state stores it. */
juce::ValueTree stateWithMapping (const juce::String& processor, const juce::String& attribute, double start, double end,
                                  double fullStart, double fullEnd, double interval = 0.0)
{
    juce::ValueTree c ("Controller");
    c.setProperty ("Controller", learnedCC, nullptr);
    c.setProperty ("Processor", processor, nullptr);
    c.setProperty ("MacroIndex", -1, nullptr);
    c.setProperty ("Start", start, nullptr);
    c.setProperty ("End", end, nullptr);
    c.setProperty ("FullStart", fullStart, nullptr);
    c.setProperty ("FullEnd", fullEnd, nullptr);
    c.setProperty ("Skew", 1.0, nullptr);
    c.setProperty ("Interval", interval, nullptr);
    c.setProperty ("Attribute", attribute, nullptr);
    c.setProperty ("Inverted", false, nullptr);

    juce::ValueTree automation ("MidiAutomation");
    automation.appendChild (c, nullptr);
    juce::ValueTree state ("ControlData");
    state.appendChild (automation, nullptr);
    return state;
}

TEST (LearnedControllerState, HostileRangesAreHeldInsideTheTargetAndPlayAsItsMaximumDoes)
{
    struct Case
    {
        const char* what;
        bool tone; // the interface's "Tone" (0 .. 10), else the sine layer's gain (holds -16 .. 16, sweeps 0 .. 1)
        double start, end, fullStart, fullEnd;
        double savedStart, savedEnd; // what is saved back; the full range is the target's
        bool refused;                // the console says the range was refused, else held
        double interval = 0.0, savedInterval = 0.0;
    };

    const Case cases[] = {
        { "tone end 1e30", true, 0.0, 1.0e30, 0.0, 1.0e30, 0.0, 10.0, false },
        { "gain end 1e30", false, 0.0, 1.0e30, 0.0, 1.0e30, 0.0, 16.0, false },
        { "tone start NaN", true, std::nan (""), 10.0, 0.0, 10.0, 0.0, 10.0, true },
        { "tone end infinite", true, 0.0, inf, -inf, inf, 0.0, 10.0, true },
        // A refused range falls back to what the gain is meant to sweep, silence to unity, not to
        // all it can hold (-16 .. 16, +24 dB at controller 127).
        { "gain reversed", false, 1.0, -1.0, 1.0, -1.0, 0.0, 1.0, true },
        { "gain not finite", false, std::nan (""), 1.0, 0.0, 1.0, 0.0, 1.0, true },
        { "tone wholly above", true, 20.0, 30.0, 20.0, 30.0, 0.0, 10.0, true },
        { "tone inside, full range hostile", true, 2.0, 8.0, -1.0e30, 1.0e30, 2.0, 8.0, false },
        { "tone interval 1e30", true, 0.0, 10.0, 0.0, 10.0, 0.0, 10.0, true, 1.0e30, 0.0 },
        { "tone interval wider than the range", true, 2.0, 8.0, 0.0, 10.0, 2.0, 8.0, true, 7.0, 0.0 },
        { "tone interval 1", true, 0.0, 10.0, 0.0, 10.0, 0.0, 10.0, false, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The same render without the state, the target at what the controller's maximum must
        // reach: the end of the range that is saved back.
        float reference = 0.0f;
        {
            Plugin plain;
            plain.block();
            if (c.tone)
                plain.interface().setAttribute (0, (float) c.savedEnd, juce::sendNotification);
            else
                plain.sine().setAttribute (ModulatorSynth::Gain, (float) c.savedEnd, juce::sendNotification);
            plain.block();
            reference = plain.peakOfANote();
        }

        Plugin hostile;
        hostile.block();
        consoleLines (*hostile.p);
        setState (*hostile.p, stateWithMapping (c.tone ? "Interface" : "Sine Wave Generator", c.tone ? "Tone" : "Gain", c.start, c.end,
                                                c.fullStart, c.fullEnd, c.interval));

        const auto console = consoleLines (*hostile.p).joinIntoString ("\n");
        EXPECT_TRUE (console.contains (c.refused ? "was refused" : (c.savedEnd != c.end ? "was held to" : "")) ) << console;
        if (! c.refused && c.savedStart == c.start && c.savedEnd == c.end)
        {
            EXPECT_FALSE (console.contains ("learned controller")) << console;
        }

        hostile.controller (127);
        const auto target = c.tone ? hostile.interface().getAttribute (0) : hostile.sine().getAttribute (ModulatorSynth::Gain);
        EXPECT_FLOAT_EQ (target, (float) c.savedEnd);
        EXPECT_NEAR (decibels (hostile.peakOfANote()), decibels (reference), 0.5f);

        const auto saved = stateOf (*hostile.p).getChildWithName ("MidiAutomation").getChild (0);
        EXPECT_DOUBLE_EQ ((double) saved.getProperty ("Start"), c.savedStart);
        EXPECT_DOUBLE_EQ ((double) saved.getProperty ("End"), c.savedEnd);
        EXPECT_DOUBLE_EQ ((double) saved.getProperty ("FullStart"), c.tone ? 0.0 : -16.0);
        EXPECT_DOUBLE_EQ ((double) saved.getProperty ("FullEnd"), c.tone ? 10.0 : 16.0);
        EXPECT_DOUBLE_EQ ((double) saved.getProperty ("Interval"), c.savedInterval);
    }
}

TEST (LearnedControllerState, AControlValueThatIsNoFiniteNumberKeepsTheDefaultTheSoundAndTheHostAgreeOn)
{
    juce::ValueTree plainState;
    float reference = 0.0f;
    {
        Plugin plain;
        plain.block();
        plainState = stateOf (*plain.p);

        // The MPE state restores on the loading thread after the voices were killed: without it
        // the restore is done when the call returns, and the next blocks sound.
        plainState.removeChild (plainState.getChildWithName ("MPEData"), nullptr);
        reference = plain.peakOfANote();
    }

    for (const juce::var& stored : { juce::var (std::nan ("")), juce::var (inf), juce::var (-inf), juce::var ("nan"), juce::var ("inf") })
    {
        SCOPED_TRACE (stored.toString());
        auto withTone = [&plainState] (const juce::var& value)
        {
            auto state = plainState.createCopy();
            auto tone = state.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "Tone");
            EXPECT_TRUE (tone.isValid()) << state.toXmlString();
            tone.setProperty ("value", value, nullptr);
            return state;
        };

        // The control moved away first (by a state, whose callbacks have run when it returns):
        // the restore must bring back the default, not keep this.
        Plugin p;
        p.block();
        setState (*p.p, withTone (9.0));
        ASSERT_FLOAT_EQ (p.interface().getAttribute (0), 9.0f);
        consoleLines (*p.p);
        setState (*p.p, withTone (stored));

        EXPECT_TRUE (consoleLines (*p.p).joinIntoString ("\n").contains ("\"Tone\" is not a finite number"));
        EXPECT_FLOAT_EQ (p.interface().getAttribute (0), 5.0f);

        auto* parameter = p.p->getParameters()[0];
        ASSERT_NE (parameter, nullptr);
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f) << "the host reads the 5 the sound uses";
        EXPECT_NEAR (decibels (p.peakOfANote()), decibels (reference), 0.5f);

        const auto savedTone = stateOf (*p.p).getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "Tone");
        EXPECT_DOUBLE_EQ ((double) savedTone.getProperty ("value"), 5.0);
    }
}
} // namespace learnedControllerStateTest
