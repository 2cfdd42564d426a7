// A control of the plug-in's own interface writes its changes into the debug log: one line per
// control and flush, the last value with the first change's number; other processors write none.
#include "devtools/DebugLogger.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <gtest/gtest.h>

namespace frontInterfaceDebugLogTest
{
using namespace ovra;
using namespace ovra::test;

namespace
{
JavascriptMidiProcessor* addScript (AudioTestController& mc, const juce::String& id, const juce::String& onInit)
{
    auto* p = new JavascriptMidiProcessor (&mc, id);
    p->setOwnerSynth (mc.synth);
    mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    setMidiScriptSnippets (*p, onInit, "function onNoteOn() {}\nfunction onNoteOff() {}\nfunction onController() {}\n"
                                       "function onTimer() {}\nfunction onControl(number, value) {}\n");

    bool compiled = false;
    p->requestCompile ([&compiled] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); });
    EXPECT_TRUE (compiled) << id;
    return p;
}
} // namespace

TEST (FrontInterfaceDebugLog, FiftyChangesWithinOnePeriodWriteOneLineWithTheLastValue)
{
    const ScopedHome home;
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);

    auto* front = addScript (mc, "Interface", "Content.makeFrontInterface(600, 200);\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);\n");
    auto* other = addScript (mc, "Other", "const var Dial = Content.addKnob(\"Dial\", 0, 0);\n");
    ASSERT_TRUE (front->isFront());
    ASSERT_FALSE (other->isFront());

    auto& logger = getDebugLogger (mc);
    logger.startLogging();

    auto* knob = front->getContent()->getComponentWithName ("Knob");
    auto* dial = other->getContent()->getComponentWithName ("Dial");
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (dial, nullptr);

    logger.logMessage ("before");
    for (int i = 1; i <= 50; ++i)
    {
        front->controlCallback (knob, i / 50.0);
        other->controlCallback (dial, i / 50.0);
    }

    logger.flush();
    const auto text = logger.getCurrentLogFile().loadFileAsString();
    EXPECT_EQ (text.indexOf ("**Parameter Change** ID: `Knob`"), text.lastIndexOf ("**Parameter Change** ID: `Knob`")) << text;
    EXPECT_TRUE (text.contains ("**Parameter Change** ID: `Knob` value: `1.0`  CI: `0`  ")) << text;
    EXPECT_FALSE (text.contains ("Dial"));

    // The line keeps the number of the first change; the merged second change still took a
    // number, so the text after them is the third record made.
    auto records = logger.takeQueuedRecords();
    EXPECT_TRUE (records.empty());
    front->controlCallback (knob, 0.25);
    front->controlCallback (knob, 0.75);
    logger.logMessage ("after");
    records = logger.takeQueuedRecords();
    ASSERT_EQ (records.size(), 2u);
    auto* change = dynamic_cast<DebugLogger::ParameterChange*> (records[1].get());
    ASSERT_NE (change, nullptr);
    EXPECT_EQ (change->value, juce::var (0.75));
    EXPECT_EQ (change->number, 0);
    EXPECT_EQ (records[0]->number, 2);
    logger.stopLogging();
}
} // namespace frontInterfaceDebugLogTest
