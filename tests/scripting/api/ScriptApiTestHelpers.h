#pragma once

// The script MIDI processor with a Probe object, in the MIDI chain of a sine generator under a
// real root container, in a temporary home folder; scripts are compiled before audio runs and
// expressions are evaluated in the processor's interpreter under the script lock.

#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/TestPaths.h"

#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/CodeHandler.h"

namespace ovra::test
{
/** The MIDI script processor with the Probe object beside its own script objects. */
struct ApiProbedProcessor : public JavascriptMidiProcessor
{
    using JavascriptMidiProcessor::JavascriptMidiProcessor;

    void registerApiObjects() override
    {
        JavascriptMidiProcessor::registerApiObjects();
        getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), probe));
    }

    ProbeRecord probe;
};

struct ApiScriptTree
{
    ApiScriptTree()
    {
        p = new ApiProbedProcessor (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
    }

    /** Compiles the onInit text and the callbacks (each "function onX(" starts its snippet). */
    JavascriptProcessor::CompileOutcome compile (const juce::String& onInit, const juce::String& callbacks = {})
    {
        setMidiScriptSnippets (*p, onInit, callbacks);

        JavascriptProcessor::CompileOutcome outcome { juce::Result::fail ("not finished"), -1 };
        p->requestCompile ([&outcome] (const JavascriptProcessor::CompileOutcome& o) { outcome = o; });
        return outcome;
    }

    /** The value of an expression; lastResult holds its error. */
    juce::var eval (const juce::String& expression)
    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        return p->getScriptEngine()->evaluate (expression, &lastResult);
    }

    /** Runs statements; their result. */
    juce::Result run (const juce::String& code)
    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        return p->getScriptEngine()->execute (code, false);
    }

    /** Takes every message waiting in the main controller's console. */
    juce::StringArray takeConsoleMessages() { return ovra::test::takeConsoleMessages (mc); }

    ScopedHome home;
    AudioTestController mc;
    ApiProbedProcessor* p = nullptr;
    HostAudioThread at { mc };
    juce::Result lastResult = juce::Result::ok();
};
} // namespace ovra::test
