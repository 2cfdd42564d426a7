/*
 * Checks which host parameters hear of a script control's change and by which entry point.
 * HostController is main controller and juce::AudioProcessor in one object, so parameters added to
 * it can be found from the script processor's controller. Each RecordingParameter names a
 * component and writes down the calls it gets, and the test compares those lists after changes
 * from the message thread and from the audio thread.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/processors/ScriptComponentHostParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostParameterRouteTest
{
using namespace ovra;
using namespace ovra::test;

/** A main controller that is also the plug-in's audio processor, as the front end's is. */
struct HostController : public AudioTestController,
                        public juce::AudioProcessor
{
    HostController() : AudioTestController (false) {}

    const juce::String getName() const override { return "Host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

struct RecordingParameter : public juce::AudioParameterFloat,
                            public ScriptComponentHostParameter
{
    RecordingParameter (const juce::String& id, const juce::String& component)
        : juce::AudioParameterFloat (juce::ParameterID (id, 1), id, 0.0f, 1.0f, 0.0f), componentName (component)
    {
    }

    juce::String getComponentName() const override { return componentName; }
    void setParameterNotifyingHost (int index, float v) override { add ("now", index, v); }
    void deferHostNotification (int index, float v) override { add ("later", index, v); }

    // Both entry points end here and differ only in the word they pass, so a list entry such as
    // "later 2 0.25" tells the route, the parameter index and the value. The lock is needed
    // because calls may come from another thread than the one that reads the list.
    void add (const char* how, int index, float v)
    {
        const juce::ScopedLock sl (lock);
        calls.add (juce::String (how) + " " + juce::String (index) + " " + juce::String (v));
    }

    juce::StringArray getCalls() const
    {
        const juce::ScopedLock sl (lock);
        return calls;
    }

    const juce::String componentName;
    juce::CriticalSection lock;
    juce::StringArray calls;
};

TEST (HostParameterRoute, EveryParameterOfTheComponentTakesTheChangeAndAudioThreadChangesAreDeferred)
{
    HostController host;
    // The order of the addParameter calls below fixes the indices: "first" gets 0, "other" 1 and
    // "second" 2. The two parameters for K are kept apart so that a search ending at the first
    // match would miss index 2.
    auto* a = new RecordingParameter ("first", "K");
    auto* other = new RecordingParameter ("other", "L");
    auto* b = new RecordingParameter ("second", "K");
    host.addParameter (a);
    host.addParameter (other);
    host.addParameter (b);

    TestScriptProcessor p (&host);
    ASSERT_TRUE (p.compileNow ({ "Content.addKnob(\"K\", 0, 0).set(\"isPluginParameter\", true);\n"
                                 "Content.addKnob(\"L\", 0, 0);\n" })
                     .result.wasOk());
    // Drops whatever the compile reported, so the next comparison sees one change only. The list
    // of "other" is not cleared: its check therefore covers the compile as well.
    a->calls.clear();
    b->calls.clear();

    p.setControlValue (0, 0.5f);
    EXPECT_EQ (a->getCalls().joinIntoString (","), "now 0 0.5");
    EXPECT_EQ (b->getCalls().joinIntoString (","), "now 2 0.5");
    EXPECT_TRUE (other->getCalls().isEmpty());

    p.setControlValue (1, 0.5f);
    EXPECT_TRUE (other->getCalls().isEmpty()) << "L is no host parameter";

    // A change the host makes on the audio thread reaches the host only later.
    static_cast<MainController&> (host).prepareToPlay (44100.0, 512);
    HostAudioThread at (host);
    at.block (512);

    at.call ([&] { p.setControlValue (0, 0.25f); });
    // The lists were not cleared, so the earlier "now" entry is still at index 0 and the deferred
    // call is the second one.
    ASSERT_TRUE (pumpUntil ([&] { return a->getCalls().size() == 2 && b->getCalls().size() == 2; }));
    EXPECT_EQ (a->getCalls()[1], "later 0 0.25");
    EXPECT_EQ (b->getCalls()[1], "later 2 0.25");
}
} // namespace HostParameterRouteTest
