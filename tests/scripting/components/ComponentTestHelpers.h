#pragma once

// A script processor of the tests' own kind that can be the front interface (as the MIDI script
// processor can), inside the MIDI chain of a controller whose audio has not started: control
// changes on the message thread run their script at once.

#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/CodeHandler.h"

namespace ovra::test
{
class FrontScriptProcessor : public TestScriptProcessor
{
public:
    using TestScriptProcessor::TestScriptProcessor;

    bool addToFront (bool shouldBeFront) override
    {
        front = shouldBeFront;
        return true;
    }

    bool front = false;
};

struct ContentFixture : public ::testing::Test
{
    ContentFixture()
    {
        p = new FrontScriptProcessor (&mc);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    }

    /** An onControl that records the value. */
    static juce::String recordingValues() { return "function onControl(number, value)\n{\n\tProbe.record(value);\n}\n"; }

    /** Compiles onInit with the given onControl (by default one that does nothing). What onInit
        records stays in the probe; so do the callbacks of the restore that ends every compile
        (which also sets the values back to those kept from before the compile). */
    void compile (const juce::String& onInit, const juce::String& onControl = {})
    {
        const auto control = onControl.isNotEmpty() ? onControl : juce::String ("function onControl(number, value)\n{\n}\n");
        ASSERT_TRUE (p->compileNow ({ onInit, "", "", control }).result.wasOk()) << p->getLastCompileResult().getErrorMessage();
    }

    ScriptingApi::Content& content() { return *p->getContent(); }
    ScriptingApi::Content::ScriptComponent* component (const char* name) { return p->component (name); }

    /** Runs one tick of the content's update dispatcher (its timer is off until the processor is
        the front interface). */
    void tick() { content().getUpdateDispatcher()->timerCallback(); }

    AudioTestController mc;
    FrontScriptProcessor* p = nullptr;
};
} // namespace ovra::test
