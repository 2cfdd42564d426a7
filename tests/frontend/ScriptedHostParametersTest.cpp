// The interface script's controls as the host's parameters: the list the plug-in publishes, the
// ranges, steps and texts, host changes into the controls and control changes back to the host
// (from the message thread and, deferred, from the audio thread), and the interface values and
// registered modules in the host state.
#include <gtest/gtest.h>

#include "frontend/FrontendProcessor.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "frontend/embedded/EmbeddedResources.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "tests/support/HostileNumbers.h"
#include "tests/support/JobThread.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace scriptedHostParametersTest
{
using namespace ovra;
using ovra::test::pumpUntil;
using ovra::test::ScopedHome;
using Parameter = ScriptedControlAudioParameter;

/** An interface with every kind of control; "Calls" counts the callbacks of "Tone". */
const char* fixtureScript = R"(Content.makeFrontInterface(600, 200);
const var Tone = Content.addKnob("Tone", 0, 0);
Tone.set("min", 0);
Tone.set("max", 10);
Tone.set("stepSize", 1);
Tone.set("defaultValue", 4);
Tone.set("suffix", " st");
Tone.set("isPluginParameter", true);
Tone.set("pluginParameterName", "Tone Colour");
const var Skewed = Content.addKnob("Skewed", 0, 50);
Skewed.set("min", 0);
Skewed.set("max", 10);
Skewed.set("stepSize", 0.1);
Skewed.set("middlePosition", 2.5);
Skewed.set("isPluginParameter", true);
const var Smooth = Content.addKnob("Smooth", 0, 100);
Smooth.set("min", 0);
Smooth.set("max", 10);
Smooth.set("stepSize", 0);
Smooth.set("middlePosition", 5);
Smooth.set("isPluginParameter", true);
const var Hidden = Content.addKnob("Hidden", 0, 150);
const var Title = Content.addLabel("Title", 100, 0);
Title.set("isPluginParameter", true);
const var Pad = Content.addPanel("Pad", 100, 50);
Pad.set("min", 0);
Pad.set("max", 1);
Pad.set("stepSize", 0);
Pad.set("isPluginParameter", true);
const var Switch = Content.addButton("Switch", 100, 100);
Switch.set("isPluginParameter", true);
const var Mode = Content.addComboBox("Mode", 100, 150);
Mode.set("items", "Warm\nBright\nWide");
Mode.set("min", 1);
Mode.set("max", 3);
Mode.set("isPluginParameter", true);
const var Curve = Content.addTable("Curve", 200, 0);
Curve.set("isPluginParameter", true);
const var Calls = Content.addKnob("Calls", 200, 50);
Calls.set("max", 100000);
Calls.set("saveInPreset", false);
inline function countTone(component, value) { Calls.setValue(Calls.getValue() + 1); }
Tone.setControlCallback(countTone);
function onNoteOn()
{
}
function onNoteOff()
{
}
function onController()
{
}
function onTimer()
{
}
function onControl(number, value)
{
}
)";

/** The product's tree with the interface script replaced. */
juce::ValueTree productTreeWithScript (const juce::String& script)
{
    auto xml = juce::parseXML (ovra::test::sourceDir().getChildFile ("product/Orvenilde3.xml"));
    auto tree = juce::ValueTree::fromXml (*xml);

    std::function<bool (juce::ValueTree)> replace = [&] (juce::ValueTree t) {
        if (t["Type"].toString() == "ScriptProcessor")
        {
            t.setProperty ("Script", script, nullptr);
            return true;
        }

        for (auto c : t)
            if (replace (c))
                return true;

        return false;
    };

    EXPECT_TRUE (replace (tree));
    return tree;
}

std::unique_ptr<FrontendProcessor> makeProcessor (const juce::String& script = fixtureScript)
{
    const auto tree = productTreeWithScript (script);
    auto stream = [] (unsigned int b) -> juce::InputStream* { return getEmbeddedResourceStream (b).release(); };
    return std::make_unique<FrontendProcessor> (tree, stream (EmbeddedBlock::ImagePool), stream (EmbeddedBlock::AudioFilePool),
                                                stream (EmbeddedBlock::SampleMapPool), stream (EmbeddedBlock::MidiFilePool), nullptr);
}

/** Records what the host hears: every parameter change the plug-in reports. */
struct HostListener : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock sl (lock);
        changes.add (juce::String (index) + "=" + juce::String (value, 3));
        threads.add (juce::MessageManager::existsAndIsCurrentThread());
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::StringArray getChanges() const
    {
        const juce::ScopedLock sl (lock);
        return changes;
    }

    juce::Array<bool> getThreads() const
    {
        const juce::ScopedLock sl (lock);
        return threads;
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        changes.clear();
        threads.clear();
    }

    juce::CriticalSection lock;
    juce::StringArray changes;
    juce::Array<bool> threads;
};

/** A host audio thread: it renders one block (so that the engine knows it as an audio thread)
    and then runs the jobs it is handed. */
class AudioThread : public test::JobThread
{
public:
    explicit AudioThread (FrontendProcessor& proc) : test::JobThread ("Host Audio"), p (proc)
    {
        call ([this] {
            juce::AudioSampleBuffer b (2, 512);
            juce::MidiBuffer midi;
            p.processBlock (b, midi);
        });
    }

private:
    FrontendProcessor& p;
};

struct Fixture
{
    Fixture()
    {
        p->prepareToPlay (44100.0, 512);
        p->addListener (&host);
        jp = p->getFrontInterfaceProcessor();
    }

    ~Fixture() { p->removeListener (&host); }

    Parameter* parameter (int index) const { return dynamic_cast<Parameter*> (p->getParameters()[index]); }

    ScriptingApi::Content::ScriptComponent* component (const char* name) const
    {
        return jp->getContent()->getComponentWithName (juce::Identifier (name));
    }

    double valueOf (const char* name) const { return (double) component (name)->getValue(); }

    /** Lets queued script callbacks run. */
    static void settle() { ovra::test::runMessageLoopFor (60); }

    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { makeProcessor() };
    HostListener host;
    JavascriptMidiProcessor* jp = nullptr;
};

TEST (ScriptedHostParameters, TheHostSeesTheMarkedControlsInContentOrderWithTheirRangesAndSteps)
{
    Fixture f;
    ASSERT_NE (f.jp, nullptr);
    const auto& params = f.p->getParameters();
    ASSERT_EQ (params.size(), 6) << "no label, table or unmarked slider";

    struct Case
    {
        const char* id;
        const char* name;
        Parameter::Kind kind;
        int steps;
        float interval, skew;
        const char* label;
    };

    const Case cases[] = {
        { "Tone", "Tone Colour", Parameter::Kind::Slider, 10, 1.0f, 1.0f, " st" },
        { "Skewed", "Skewed", Parameter::Kind::Slider, 100, 0.1f, 0.5f, "" },
        { "Smooth", "Smooth", Parameter::Kind::Slider, 10, 0.0f, 1.0f, "" },
        { "Pad", "Pad", Parameter::Kind::Panel, 999, 0.001f, 1.0f, "" }, // 1 / 0.001f, truncated
        { "Switch", "Switch", Parameter::Kind::Button, 2, 1.0f, 1.0f, "" },
        { "Mode", "Mode", Parameter::Kind::ComboBox, 3, 1.0f, 1.0f, "" },
    };

    for (int i = 0; i < 6; ++i)
    {
        const auto& c = cases[i];
        auto* p = f.parameter (i);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->getParameterID(), c.id);
        EXPECT_EQ (p->getName (100), c.name) << "an empty \"pluginParameterName\" shows the id";
        EXPECT_EQ (p->getKind(), c.kind) << c.id;
        EXPECT_EQ (p->getNumSteps(), c.steps) << c.id;
        EXPECT_FLOAT_EQ (p->getRange().interval, c.interval) << c.id;
        EXPECT_NEAR (p->getRange().skew, c.skew, 1.0e-6) << c.id;
        EXPECT_EQ (p->getLabel(), c.label) << c.id;
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());

        // A button's states and a combo box's items are all the values there are.
        const bool stepped = c.kind == Parameter::Kind::Button || c.kind == Parameter::Kind::ComboBox;
        EXPECT_EQ (p->isDiscrete(), stepped) << c.id;
        EXPECT_EQ (p->isBoolean(), c.kind == Parameter::Kind::Button) << c.id;
    }

    EXPECT_FLOAT_EQ (f.parameter (0)->getDefaultValue(), 0.4f) << "the slider's default value, normalised";
    EXPECT_FLOAT_EQ (f.parameter (4)->getDefaultValue(), 0.0f) << "only sliders have a default";
    EXPECT_EQ (f.parameter (5)->getItems(), juce::StringArray ({ "Warm", "Bright", "Wide" }));
}

TEST (ScriptedHostParameters, TextsAndTheNormalisedValuesOfTexts)
{
    Fixture f;
    auto* tone = f.parameter (0);
    auto* pad = f.parameter (3);
    auto* button = f.parameter (4);
    auto* combo = f.parameter (5);

    struct TextCase
    {
        Parameter* p;
        float value;
        const char* text;
    };

    const TextCase texts[] = {
        { tone, 0.5f, "5.0" },
        { tone, 1.7f, "10.0" },
        { button, 0.51f, "On" },
        { button, 0.5f, "Off" },
        { combo, 0.0f, "Warm" },
        { combo, 1.0f / 3.0f, "Bright" },
        { combo, 0.6666f, "Bright" },
        { combo, 2.0f / 3.0f, "Wide" },
        { combo, 1.0f, "Wide" },
        { pad, 0.25f, "0.25" },
    };

    for (const auto& c : texts)
        EXPECT_EQ (c.p->getText (c.value, 2), c.text) << c.p->getParameterID() << " at " << c.value << " (no length limit)";

    struct ValueCase
    {
        Parameter* p;
        const char* text;
        float value;
    };

    const ValueCase values[] = {
        { tone, "5", 0.5f },
        { tone, "25", 1.0f },
        { tone, "-3", 0.0f },
        { button, "On", 1.0f },
        { button, "on", 0.0f },
        { button, "Off", 0.0f },
        { combo, "Warm", 0.0f },
        { combo, "Bright", 0.5f },
        { combo, "Wide", 1.0f },
        { combo, "Loud", 0.0f },
        { pad, "1 and more", 1.0f },
        { pad, "0.75", 0.0f },
    };

    for (const auto& c : values)
    {
        EXPECT_FLOAT_EQ (c.p->getValueForText (c.text), c.value) << c.p->getParameterID() << " \"" << c.text << "\"";

        if (c.p == combo && juce::String (c.text) != "Loud")
        {
            EXPECT_EQ (combo->getText (combo->getValueForText (c.text), 0), c.text) << "a combo text comes back as itself";
        }
    }

    // A host's text with a long exponent or mantissa: the position of the number its digits mean
    // on Tone's 0 to 10, a number no float holds refused as any value that is not finite.
    for (const auto& n : test::hostileNumbers::generate (1000, 2545))
    {
        const auto asFloat = (float) n.value;
        const float expected = std::isfinite (asFloat) ? juce::jlimit (0.0f, 1.0f, asFloat / 10.0f) : 0.0f;
        EXPECT_NEAR (tone->getValueForText (n.text.c_str()), expected, 1.0e-6f) << n.text.substr (0, 200);
    }
}

TEST (ScriptedHostParameters, AHostValueSetsTheControlAndRunsItsCallbackOnceWithoutAnEcho)
{
    Fixture f;
    auto* tone = f.parameter (0);
    const int toneIndex = f.jp->getContent()->getComponentIndex (f.component ("Tone"));

    // Only "Tone" has a callback: every queued script callback is one of its runs.
    auto queued = [&] { return f.jp->getNumQueuedScriptCallbacks(); };
    ASSERT_TRUE (pumpUntil ([&] { return f.jp->getNumPendingControlChanges() == 0; }));
    ovra::test::runMessageLoopFor (200);
    const int q0 = queued();
    const double c0 = f.valueOf ("Calls");
    auto ran = [&] (int n) { return pumpUntil ([&] { return f.valueOf ("Calls") == c0 + n; }, 10000); };
    f.host.clear();

    tone->setValue (0.5f);
    EXPECT_DOUBLE_EQ (f.valueOf ("Tone"), 5.0);
    EXPECT_FLOAT_EQ (tone->getValue(), 0.5f);
    EXPECT_EQ (queued(), q0 + 1) << "the callback runs once";
    EXPECT_TRUE (ran (1));

    tone->setValue (0.5f);
    tone->setValue (0.52f); // snaps to 5 again
    EXPECT_EQ (queued(), q0 + 1) << "a repeat runs nothing";
    Fixture::settle();
    EXPECT_TRUE (f.host.getChanges().isEmpty()) << "a host change is not reported back to the host";

    // The host's value of a control moved by the interface is not taken for a repeat.
    f.jp->setControlValue (toneIndex, 7.0f);
    EXPECT_EQ (f.host.getChanges().joinIntoString (","), "0=0.700");
    EXPECT_TRUE (ran (2));

    tone->setValue (0.5f);
    EXPECT_DOUBLE_EQ (f.valueOf ("Tone"), 5.0);
    EXPECT_EQ (queued(), q0 + 3);
    EXPECT_TRUE (ran (3));
    Fixture::settle();
    EXPECT_EQ (f.host.getChanges().size(), 1) << "no echo";

    // The combo box and the button land on their steps.
    f.parameter (5)->setValue (0.5f);
    f.parameter (4)->setValue (0.51f);
    Fixture::settle();
    EXPECT_DOUBLE_EQ (f.valueOf ("Mode"), 2.0);
    EXPECT_DOUBLE_EQ (f.valueOf ("Switch"), 1.0);
}

TEST (ScriptedHostParameters, AChangeOnTheAudioThreadReachesTheHostOnlyThroughTheMessageThread)
{
    Fixture f;
    AudioThread audio (*f.p);
    f.host.clear();

    // Two reports before the message thread runs: the later one is what the host hears.
    audio.call ([&] {
        f.p->updateHostParameter ("Tone", 2.0f);
        f.p->updateHostParameter ("Tone", 3.0f);
    });
    EXPECT_TRUE (f.host.getChanges().isEmpty()) << "nothing reached the host from the audio thread";

    ASSERT_TRUE (pumpUntil ([&] { return f.host.getChanges().size() == 1; }));
    Fixture::settle();
    EXPECT_EQ (f.host.getChanges().joinIntoString (","), "0=0.300");
    EXPECT_TRUE (f.host.getThreads()[0]) << "delivered on the message thread";

    // From the message thread the report is immediate, to every parameter of the control; an
    // unknown id reaches nobody.
    auto* smooth = f.component ("Smooth");
    f.p->addParameter (new Parameter (smooth, *f.p, f.jp, f.jp->getContent()->getComponentIndex (smooth)));
    f.host.clear();
    f.p->updateHostParameter ("Smooth", 2.5f);
    f.p->updateHostParameter ("Nothing", 1.0f);
    EXPECT_EQ (f.host.getChanges().joinIntoString (","), "2=0.250,6=0.250");

    // A host change on the audio thread is applied later, and not echoed.
    f.host.clear();
    audio.call ([&] { f.parameter (0)->setValue (0.8f); });
    ASSERT_TRUE (pumpUntil ([&] { return f.valueOf ("Tone") == 8.0; }));
    Fixture::settle();
    EXPECT_TRUE (f.host.getChanges().isEmpty());
}

TEST (ScriptedHostParameters, HostChangesOnTheAudioThreadDuringInterfaceChangesStayConsistent)
{
    Fixture f;
    AudioThread audio (*f.p);
    auto* tone = f.parameter (0);
    auto* skewed = f.parameter (1);
    const int toneIndex = f.jp->getContent()->getComponentIndex (f.component ("Tone"));
    const int skewedIndex = f.jp->getContent()->getComponentIndex (f.component ("Skewed"));

    std::atomic<bool> running { true };
    std::atomic<int> rounds { 0 };
    // One change per block, as hosts automate: a block every millisecond, at most 300.
    std::thread host ([&] {
        while (running.load() && rounds.load() < 300)
            audio.call ([&] {
                const float x = (float) (rounds.fetch_add (1) % 11) / 10.0f;
                tone->setValue (x);
                skewed->setValue (1.0f - x);
                juce::ignoreUnused (tone->getValue(), skewed->getText (skewed->getValue(), 8));
                juce::Thread::sleep (1);
            });
    });

    for (int i = 0; i < 200; ++i)
    {
        f.jp->setControlValue (toneIndex, (float) (i % 11));
        f.jp->setControlValue (skewedIndex, (float) (i % 7));
        ovra::test::runMessageLoopFor (1);
    }

    running.store (false);
    host.join();
    ASSERT_GT (rounds.load(), 0);
    audio.call ([&] { tone->setValue (0.3f); });
    ASSERT_TRUE (pumpUntil ([&] { return f.valueOf ("Tone") == 3.0; }, 20000));
    EXPECT_FLOAT_EQ (tone->getValue(), 0.3f);
}

TEST (ScriptedHostParameters, WithoutItsScriptProcessorAParameterReadsZeroAndDropsChanges)
{
    Fixture f;
    auto* tone = f.parameter (0);
    tone->setValue (0.5f);
    Fixture::settle();
    ASSERT_FLOAT_EQ (tone->getValue(), 0.5f);

    auto* chain = f.p->getMainSynthChain()->getMidiProcessorChain();
    chain->getHandler()->remove (f.jp);
    f.jp = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return tone->getValue() == 0.0f; }));

    EXPECT_FLOAT_EQ (tone->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (tone->getDefaultValue(), 0.0f);
    tone->setValue (0.9f);
    EXPECT_FLOAT_EQ (tone->getValue(), 0.0f);
    EXPECT_EQ (tone->getText (0.5f, 4), "5.0") << "the texts need no processor";
}

TEST (ScriptedHostParameters, TheHostStateCarriesTheInterfaceValuesAndTheRegisteredModules)
{
    juce::MemoryBlock state;
    {
        Fixture f;
        f.parameter (0)->setValue (0.7f);
        f.parameter (5)->setValue (1.0f);
        Fixture::settle();

        auto* sine = ProcessorTreeOperations::findProcessorWithId (f.p->getMainSynthChain(), "Sine Wave Generator");
        ASSERT_NE (sine, nullptr);
        sine->setAttribute (0, 0.125f, juce::dontSendNotification);
        f.jp->moduleStateIds = { "Sine Wave Generator", "No Such Module" };

        f.p->getStateInformation (state);
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

        juce::StringArray children;
        for (const auto& c : tree)
            children.add (c.getType().toString());
        EXPECT_EQ (children.joinIntoString (","), "Modules,MidiAutomation,InterfaceData,MPEData");

        const auto modules = tree.getChildWithName ("Modules");
        ASSERT_EQ (modules.getNumChildren(), 1) << "a removed module is left out";
        EXPECT_EQ (modules.getChild (0)["ID"].toString(), "Sine Wave Generator");
        EXPECT_FALSE (modules.getChild (0).getChildWithName ("EditorStates").isValid());

        const auto data = tree.getChildWithName ("InterfaceData");
        ASSERT_EQ (data.getNumChildren(), 1);
        EXPECT_EQ (data.getChild (0).getType().toString(), "Content");
        EXPECT_EQ (data.getChild (0)["Processor"].toString(), "Interface");
        EXPECT_DOUBLE_EQ ((double) data.getChild (0).getChildWithProperty ("id", "Tone")["value"], 7.0);
    }

    Fixture fresh;
    fresh.host.clear();
    // The interface registers its modules again in every instance; only registered ones restore.
    fresh.jp->moduleStateIds = { "Sine Wave Generator" };
    fresh.p->setStateInformation (state.getData(), (int) state.getSize());
    Fixture::settle();

    EXPECT_DOUBLE_EQ (fresh.valueOf ("Tone"), 7.0);
    EXPECT_DOUBLE_EQ (fresh.valueOf ("Mode"), 3.0);
    EXPECT_FLOAT_EQ (fresh.parameter (0)->getValue(), 0.7f);
    EXPECT_TRUE (fresh.host.getChanges().isEmpty()) << "the host gave the values and reads them back itself";

    auto* sine = ProcessorTreeOperations::findProcessorWithId (fresh.p->getMainSynthChain(), "Sine Wave Generator");
    EXPECT_FLOAT_EQ (sine->getAttribute (0), 0.125f);
}

TEST (ScriptedHostParameters, HostChangesQueuedBeforeAStateRestoreLandBeforeItNotAfter)
{
    juce::MemoryBlock state;
    {
        Fixture f;
        f.parameter (5)->setValue (1.0f);
        Fixture::settle();
        ASSERT_DOUBLE_EQ (f.valueOf ("Mode"), 3.0);
        f.p->getStateInformation (state);
    }

    // A host change made off the message and scripting threads before the restore (JUCE's VST 3
    // client hands the host's first values over so while the plug-in loads) runs at once, unless
    // another thread is inside the interpreter: then it waits for the script thread. Stopped
    // here, that thread stands for one a loaded machine has not scheduled yet: the change would
    // land after the restore whenever it next ran, and overwrite "Mode" with 2. The host's thread
    // starts before the script thread stops, so that it cannot reuse its id.
    Fixture fresh;
    test::JobThread hostThread ("Host");
    fresh.p->getJavascriptThreadPool().stop();
    {
        const LockHelpers::SafeLock inside (fresh.p.get(), LockHelpers::ScriptLock);
        hostThread.call ([&] { fresh.parameter (5)->setValue (0.5f); });
    }
    ASSERT_EQ (fresh.jp->getNumPendingControlChanges(), 1u);
    EXPECT_EQ (fresh.jp->getNumDeferredControlChanges(), 1);

    fresh.p->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (fresh.jp->getNumPendingControlChanges(), 0u) << "the older change was worked off first";
    EXPECT_DOUBLE_EQ (fresh.valueOf ("Mode"), 3.0);
    EXPECT_FLOAT_EQ (fresh.parameter (5)->getValue(), 1.0f);
}
} // namespace scriptedHostParametersTest

namespace scriptedHostParametersTest
{
/** "Heard" stands for the sound: Tone's callback sets it to Tone's value. */
const char* heardScript = R"(Content.makeFrontInterface(600, 200);
const var Tone = Content.addKnob("Tone", 0, 0);
Tone.set("max", 10);
Tone.set("isPluginParameter", true);
const var Heard = Content.addKnob("Heard", 0, 50);
Heard.set("max", 10);
Heard.set("saveInPreset", false);
inline function onTone(component, value) { Heard.setValue(value); }
Tone.setControlCallback(onTone);
function onNoteOn()
{
}
function onNoteOff()
{
}
function onController()
{
}
function onTimer()
{
}
function onControl(number, value)
{
}
)";

// While audio runs, a change made on the message thread sets the control at once and hands its
// callback to the script thread. A restore made before that thread ran it (here: the test holds
// the script lock, as a loaded machine that has not scheduled the thread yet) must win: the
// callback queued before it must not set the sound back to the older value afterwards.
TEST (ScriptedHostParameters, AStateRestoreWinsOverCallbacksQueuedBeforeIt)
{
    juce::MemoryBlock state;
    {
        ScopedHome home;
        auto p = makeProcessor (heardScript);
        p->prepareToPlay (44100.0, 512);
        auto* content = p->getFrontInterfaceProcessor()->getContent();
        auto* tone = content->getComponentWithName ("Tone");
        ASSERT_NE (tone, nullptr);
        tone->setValue (7.0);
        tone->changed();
        ovra::test::runMessageLoopFor (60);
        ASSERT_DOUBLE_EQ ((double) content->getComponentWithName ("Heard")->getValue(), 7.0);
        p->getStateInformation (state);
    }

    ScopedHome home;
    auto p = makeProcessor (heardScript);
    p->prepareToPlay (44100.0, 512);
    AudioThread audio (*p);
    auto* jp = p->getFrontInterfaceProcessor();
    auto* content = jp->getContent();
    auto* tone = content->getComponentWithName ("Tone");
    auto* heard = content->getComponentWithName ("Heard");
    ASSERT_NE (tone, nullptr);
    ASSERT_NE (heard, nullptr);
    ASSERT_TRUE (p->getKillStateHandler().isInitialised());

    {
        const LockHelpers::SafeLock inside (p.get(), LockHelpers::ScriptLock);
        const auto queuedBefore = jp->getNumQueuedScriptCallbacks();
        jp->setAttribute (jp->getContent()->getComponentIndex ("Tone"), 3.0f, juce::sendNotification);
        ASSERT_EQ (jp->getNumQueuedScriptCallbacks(), queuedBefore + 1) << "audio runs: the callback waits for the script thread";
        ASSERT_DOUBLE_EQ ((double) tone->getValue(), 3.0);

        p->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_DOUBLE_EQ ((double) tone->getValue(), 7.0);
        EXPECT_DOUBLE_EQ ((double) heard->getValue(), 7.0);
    }

    // Everything queued so far has run once a job queued after it has.
    std::atomic<bool> done { false };
    p->getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::UrgentCallback, jp, [&done] (SuspendableProcessor*) {
        done = true;
        return juce::Result::ok();
    });
    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }));

    EXPECT_DOUBLE_EQ ((double) tone->getValue(), 7.0);
    EXPECT_DOUBLE_EQ ((double) heard->getValue(), 7.0) << "the callback queued before the restore set the older value";
}
} // namespace scriptedHostParametersTest
