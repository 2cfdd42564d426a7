#pragma once

// A real tree for the script API tests: the root container, a sine synthesiser with a script MIDI
// processor ("Script", with a Probe), a host audio thread, and helpers that add factory-made
// modules to chains.

#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/api/ScriptingModuleHandles.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/modulation/ModulatorChain.h"

namespace ovra::test
{
/** The script MIDI processor with a Probe for the scripts. */
struct ProbedScript : public JavascriptMidiProcessor
{
    using JavascriptMidiProcessor::JavascriptMidiProcessor;

    void registerApiObjects() override
    {
        JavascriptMidiProcessor::registerApiObjects();
        getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), probe));
    }

    ProbeRecord probe;
};

/** Makes a module of the type with the chain's factory and appends it; the new module. */
inline Processor* addModule (Chain* chain, const juce::String& type, const juce::String& id)
{
    auto* f = chain->getFactoryType();
    auto* p = f->createProcessor (f->getProcessorTypeIndex (type), id);

    if (p != nullptr)
        chain->getHandler()->add (p, nullptr);

    return p;
}

struct ApiTree
{
    /** With attachToSine false the test attaches the script itself (attachScript). */
    explicit ApiTree (bool attachToSine = true)
    {
        if (attachToSine)
            attachScript (mc.synth);
    }

    void attachScript (ModulatorSynth* owner)
    {
        p = new ProbedScript (&mc, "Script");
        p->setOwnerSynth (owner);
        owner->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    }

    void prepare() { mc.prepareToPlay (44100.0, 512); }

    /** onInit and the texts of other callbacks, each starting with "function <name>(". Compiles
        at once when audio does not run; otherwise renders until the compile has finished. */
    JavascriptProcessor::CompileOutcome compile (const juce::String& onInit, const juce::String& callbacks = {})
    {
        setMidiScriptSnippets (*p, onInit, callbacks);

        auto outcome = std::make_shared<JavascriptProcessor::CompileOutcome> (JavascriptProcessor::CompileOutcome { juce::Result::fail ("not finished"), -1 });
        auto done = std::make_shared<std::atomic<bool>> (false);
        p->requestCompile ([outcome, done] (const JavascriptProcessor::CompileOutcome& o) { *outcome = o; done->store (true); });

        if (! done->load() && audioRuns)
            at.renderUntil ([done] { return done->load(); });

        return *outcome;
    }

    juce::AudioSampleBuffer& block (juce::MidiBuffer midi = {})
    {
        audioRuns = true;
        return at.block (512, midi);
    }

    /** The object recorded at index i by Probe.record, as T. */
    template <class T>
    T* recorded (int i) const
    {
        return dynamic_cast<T*> (p->probe.get()[i].value.getObject());
    }

    juce::var value (int i) const { return p->probe.get()[i].value; }

    AudioTestController mc;
    ProbedScript* p = nullptr;
    HostAudioThread at { mc };
    std::atomic<bool> audioRuns { false };
};
} // namespace ovra::test
