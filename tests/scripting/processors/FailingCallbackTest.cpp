// Every script kind with a callback that never ends or throws, run as a host runs it: blocks on the
// host's audio thread, one after another. What a failure may cost is read from the processors'
// own counters (callbacks stopped, calls skipped), never from a clock.
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/ScriptModulators.h"
#include "scripting/processors/ScriptSynthesiser.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/modulation/ModulatorChain.h"

#include <cmath>

namespace FailingCallbackTest
{
using namespace ovra;
using namespace ovra::test;

/** How a kind meets its failing callback. */
enum class Path
{
    Events,   ///< a callback per note of the block, on the audio thread
    Blocks,   ///< a callback per block, on the audio thread
    Deferred, ///< a callback per note, on the script thread (deferred MIDI script)
    Control   ///< only onControl, run by the audio thread that changes the control
};

struct Kind
{
    const char* name;
    Path path;
    int callbackIndex;
    const char* callbackName;
    std::function<JavascriptProcessor* (AudioTestController&)> create; ///< adds it to the tree
};

template <class T>
JavascriptProcessor* addTo (Chain* chain, T* p)
{
    chain->getHandler()->add (p, nullptr);
    return p;
}

const Kind kinds[] = {
    { "MIDI script processor", Path::Events, 1, "onNoteOn",
      [] (AudioTestController& mc)
      {
          auto* p = new JavascriptMidiProcessor (&mc, "Script");
          p->setOwnerSynth (mc.synth);
          return addTo (mc.synth->getMidiProcessorChain(), p);
      } },
    { "deferred MIDI script processor", Path::Deferred, 1, "onNoteOn",
      [] (AudioTestController& mc)
      {
          auto* p = new JavascriptMidiProcessor (&mc, "Script");
          p->setOwnerSynth (mc.synth);
          return addTo (mc.synth->getMidiProcessorChain(), p);
      } },
    { "voice-start script modulator", Path::Events, 1, "onVoiceStart",
      [] (AudioTestController& mc)
      { return addTo (mc.synth->getGainModulatorChain(), new JavascriptVoiceStartModulator (&mc, "Script", 8, Modulation::Mode::Gain)); } },
    { "time-variant script modulator", Path::Blocks, 2, "processBlock",
      [] (AudioTestController& mc)
      { return addTo (mc.synth->getGainModulatorChain(), new JavascriptTimeVariantModulator (&mc, "Script", Modulation::Mode::Gain)); } },
    { "envelope script modulator", Path::Control, 1, "onControl",
      [] (AudioTestController& mc)
      { return addTo (mc.synth->getGainModulatorChain(), new JavascriptEnvelopeModulator (&mc, "Script", 8, Modulation::Mode::Gain)); } },
    { "script effect", Path::Blocks, 2, "processBlock",
      [] (AudioTestController& mc) { return addTo (mc.synth->getEffectChain(), new JavascriptMasterEffect (&mc, "Script")); } },
    { "polyphonic script effect", Path::Control, 1, "onControl",
      [] (AudioTestController& mc) { return addTo (mc.synth->getEffectChain(), new JavascriptPolyphonicEffect (&mc, "Script", 8)); } },
    { "script synthesiser", Path::Control, 1, "onControl",
      [] (AudioTestController& mc)
      {
          auto* s = new JavascriptSynthesiser (&mc, "Script", 8);
          mc.root->getHandler()->add (s, nullptr);
          return static_cast<JavascriptProcessor*> (s);
      } },
};

/** The failing statement stands on line 3 of its callback. */
juce::String failingCallback (const Kind& k, bool endless)
{
    const juce::String parameters = k.path == Path::Control                        ? "number, value"
                                    : k.path == Path::Blocks                       ? "x"
                                    : juce::String (k.callbackName) == "onVoiceStart" ? "voiceIndex"
                                                                                   : "";
    return "function " + juce::String (k.callbackName) + "(" + parameters + ")\n{\n\t"
           + (endless ? "while (true) {}" : "[[1], [2]].sort();") + "\n}\n";
}

juce::String onInitOf (const Kind& k)
{
    if (k.path == Path::Deferred)
        return "Synth.deferCallbacks(true);";

    if (k.path == Path::Control)
        return "const var K = Content.addKnob(\"K\", 0, 0);";

    return {};
}

juce::MidiBuffer aNote (int block)
{
    const int note = 48 + block % 24;
    return midiOf ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0 }, { juce::MidiMessage::noteOff (1, note), 400 } });
}

/** The console's lines that name the callback since the last call: the queue is moved into the
    console's document first (as the message loop does), then the document is read and emptied. */
juce::StringArray messagesNaming (MainController& mc, const juce::String& callbackName)
{
    auto& console = mc.getConsoleHandler();
    console.drain();

    juce::StringArray found;

    for (const auto& line : juce::StringArray::fromLines (console.getConsoleData().getAllContent()))
        if (line.contains (callbackName + "()"))
            found.add (line);

    console.getConsoleData().replaceAllContent ({});
    return found;
}

class FailingCallbacks : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P (FailingCallbacks, CostOneCallUntilTheNextCompileNameTheirLineAndTheAudioGoesOn)
{
    const auto& k = kinds[std::get<0> (GetParam())];
    const bool endless = std::get<1> (GetParam());
    SCOPED_TRACE (juce::String (k.name) + (endless ? ", endless" : ", throwing"));

    AudioTestController mc;
    auto* p = k.create (mc);
    mc.prepareToPlay (44100.0, 512);

    for (int i = 0; i < p->getSnippetCount(); ++i)
        p->snippetAt (i)->replaceText (i == 0 ? onInitOf (k) : i == k.callbackIndex ? failingCallback (k, endless) : juce::String());

    // Compiled before the audio runs.
    bool compiled = false, done = false;
    p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); done = true; });
    ASSERT_TRUE (pumpUntil ([&] { return done; }, 10000));
    ASSERT_TRUE (compiled) << p->getLastCompileResult().getErrorMessage();

    HostAudioThread at { mc };
    constexpr int numBlocks = 12;
    int finiteBlocks = 0, round = 0;

    auto renderBlocks = [&]
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            // One change of the control: the audio thread runs it, an endless one for its whole
            // (short) limit.
            if (k.path == Path::Control && b == 0)
                at.call ([&] { dynamic_cast<ProcessorWithScriptingContent*> (p)->setControlValue (0, 0.5f); });

            const auto& out = at.block (512, aNote (b));
            bool finite = true;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    finite = finite && std::isfinite (out.getSample (c, i));

            finiteBlocks += finite ? 1 : 0;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        // The script thread has run what the blocks handed it: deferred notes reach it through
        // the message loop, so their calls are counted until all of them have come.
        if (k.path == Path::Deferred)
        {
            ASSERT_TRUE (pumpUntil ([&] { return p->getNumStoppedCallbacks() + p->getNumSuspendedCallbackSkips() >= (round + 1) * numBlocks; },
                                    20000));
        }

        ASSERT_TRUE (waitForScriptThread (mc, dynamic_cast<SuspendableProcessor*> (p)));
        ++round;
    };

    renderBlocks();
    EXPECT_EQ (finiteBlocks, numBlocks) << "every block was rendered, and finite";

    const auto messages = messagesNaming (mc, k.callbackName);

    if (k.path == Path::Control)
    {
        // The audio thread runs each change's callback under its short limit and says what
        // failed, each time; the render callbacks are not touched.
        EXPECT_EQ (p->getNumStoppedCallbacks(), 0);
        ASSERT_GE (messages.size(), 1);
        EXPECT_TRUE (messages[0].contains (juce::String (k.callbackName) + "() - Line 3, column ")) << messages[0];
        return;
    }

    // One call ran into the failure; every later one was skipped without entering the script.
    EXPECT_EQ (p->getNumStoppedCallbacks(), 1);
    EXPECT_GE (p->getNumSuspendedCallbackSkips(), numBlocks - 1);
    EXPECT_TRUE (p->isCallbackSuspended (k.callbackIndex));

    // Said once, with the callback and its line.
    ASSERT_EQ (messages.size(), 1) << messages.joinIntoString ("\n");
    EXPECT_TRUE (messages[0].contains (juce::String (k.callbackName) + "() - Line 3, column ")) << messages[0];
    EXPECT_TRUE (messages[0].contains (endless ? "Execution timed out" : "Can't compare arrays")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("is suspended until the script compiles again")) << messages[0];
    EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorState);

    // A compile (while the audio runs) lets the callback run again, and fail once more.
    std::atomic<bool> recompiled { false };
    p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome&) { recompiled = true; });
    ASSERT_TRUE (at.renderUntil ([&] { return recompiled.load(); }, 512, 4000));

    finiteBlocks = 0;
    renderBlocks();
    EXPECT_EQ (finiteBlocks, numBlocks);
    EXPECT_EQ (p->getNumStoppedCallbacks(), 2);
    EXPECT_EQ (messagesNaming (mc, k.callbackName).size(), 1);
}

INSTANTIATE_TEST_SUITE_P (EveryKind, FailingCallbacks,
                          ::testing::Combine (::testing::Range (0, (int) std::size (kinds)), ::testing::Bool()),
                          [] (const auto& info)
                          {
                              auto name = juce::String (kinds[std::get<0> (info.param)].name).replaceCharacters (" -", "__");
                              return (name + (std::get<1> (info.param) ? "_endless" : "_throwing")).toStdString();
                          });
} // namespace FailingCallbackTest
