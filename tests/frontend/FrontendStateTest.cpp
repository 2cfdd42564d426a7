// The "ControlData" chunk of the plug-in's processor in process: the channel filter's bit set,
// an empty state, learned controllers through the audio callback, module states, the stored user
// preset path, silence and running interface timers while a state is set, and the host's offline
// switch reaching processors through the sample manager.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/presets/UserPresetHandler.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/support/JobThread.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/effects/TestEffects.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/processor/NonRealtimeProcessor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorTreeOperations.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/threading/LockHelpers.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace frontendStateTest
{

using namespace ovra;
using ovra::test::ScopedHome;

// Writes the tree in JUCE's binary ValueTree format, the same one stateOf reads back with
// readFromData. A tree can therefore be built or edited in a test and then handed over as the
// bytes a host would have stored.
juce::MemoryBlock chunkOf (const juce::ValueTree& state)
{
    juce::MemoryOutputStream out;
    state.writeToStream (out);
    return out.getMemoryBlock();
}

// Asks the processor for a fresh save on each call. The tree that comes back is parsed from bytes
// and shares nothing with the processor, so a test can change it without touching the running
// state.
juce::ValueTree stateOf (FrontendProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return juce::ValueTree::readFromData (b.getData(), b.getSize());
}

void setState (FrontendProcessor& p, const juce::ValueTree& state)
{
    // The block must be a named local: setStateInformation gets a bare pointer and a size, and
    // both have to stay valid until the call returns.
    const auto chunk = chunkOf (state);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

/** The host's audio thread for one processor: each call renders one block there and waits. */
class AudioThread : public test::JobThread
{
public:
    // Only a reference is kept, so the processor must outlive this object. The tests declare it
    // after their Fixture, which destroys it first.
    explicit AudioThread (FrontendProcessor& proc) : test::JobThread ("Host Audio"), p (proc) {}

    // The MIDI buffer is taken by value because processBlock gets it as a modifiable reference,
    // and the caller's events must stay as they were. The lambda may capture the locals by
    // reference since call returns only when the block is done. The default of 512 samples matches
    // the size Fixture prepares.
    juce::AudioSampleBuffer block (juce::MidiBuffer midi = {}, int numSamples = 512)
    {
        juce::AudioSampleBuffer b (2, numSamples);
        b.clear();
        call ([&] { p.processBlock (b, midi); });
        return b;
    }

private:
    FrontendProcessor& p;
};

juce::MidiBuffer noteOn (int channel)
{
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::noteOn (channel, 69, (juce::uint8) 100), 0);
    return m;
}

/** The loudest sample of eight blocks that start with a note on channel 1. */
float peakOfANote (AudioThread& audio)
{
    // Only the first block carries the note, and no note-off follows, so the voice is still held
    // when this returns. Eight blocks are 4096 samples, about 93 ms at 44.1 kHz, so a sound that
    // starts gradually still counts.
    float peak = 0.0f;

    for (int i = 0; i < 8; ++i)
        peak = juce::jmax (peak, audio.block (i == 0 ? noteOn (1) : juce::MidiBuffer()).getMagnitude (0, 512));

    return peak;
}

struct Fixture
{
    Fixture()
    {
        p->prepareToPlay (44100.0, 512);
    }

    // Members are built in this order and destroyed in reverse: the processor is created with HOME
    // already pointing at the fresh folder, and it is gone again before that folder is given up.
    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
};

TEST (FrontendState, TheChannelFilterTakesTheAbsoluteValueOfItsBitSet)
{
    struct Case
    {
        int bits;
        bool all, ch1, ch2, ch16;
        int stored;
    };

    // Bit 0 stands for all channels and bit n for channel n. 6 is 2 + 4, channels 1 and 2. In
    // 65539, bit 0 opens channel 2 although its own bit is clear, and the single bits are still
    // stored. The -6 row needs the absolute value: the raw two's complement pattern has bit 2
    // clear and bit 16 set, which would close channel 2 and open channel 16.
    const Case cases[] = {
        { 1, true, true, true, true, 1 },
        { 6, false, true, true, false, 6 },
        { -6, false, true, true, false, 6 },
        { 1 + 2 + 65536, true, true, true, true, 65539 },
        { 2 + (1 << 17) + (1 << 30), false, true, false, false, 2 }, // higher bits are ignored
        { 0, false, false, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        MidiChannelFilter f;
        f.setFromBitSet (c.bits);
        EXPECT_EQ (f.areAllChannelsEnabled(), c.all) << c.bits;
        EXPECT_EQ (f.isChannelEnabled (1), c.ch1) << c.bits;
        EXPECT_EQ (f.isChannelEnabled (2), c.ch2) << c.bits;
        EXPECT_EQ (f.isChannelEnabled (16), c.ch16) << c.bits;
        EXPECT_TRUE (f.isChannelEnabled (0)) << "engine events pass";
        EXPECT_EQ (f.toBitSet(), c.stored) << c.bits;
    }

    // With all channels and channels 1 and 16, the stored value is 1 + 2 + 65536.
    MidiChannelFilter f;
    f.setFromBitSet (65539);
    EXPECT_EQ (f.toBitSet(), 65539);
}

TEST (FrontendState, AnEmptyStateRestoresTheDefaultsAndLeavesTheFilter)
{
    Fixture f;
    auto& p = *f.p;
    auto* chain = p.getMainSynthChain();

    // Every value set here differs from what the empty state gives later, so a reset can be told
    // from a value that was never applied.
    juce::ValueTree played ("ControlData");
    played.setProperty ("MidiChannelFilterData", 6, nullptr);
    played.setProperty ("Program", 7, nullptr);
    played.setProperty ("HostTempo", 96.0, nullptr);
    juce::ValueTree mpe ("MPEData");
    mpe.setProperty ("Enabled", true, nullptr);
    played.appendChild (mpe, nullptr);
    setState (p, played);

    EXPECT_EQ (chain->getMidiChannelFilter().toBitSet(), 6);
    EXPECT_EQ (p.midiChannels, 6);
    EXPECT_DOUBLE_EQ (p.globalBPM.load(), 96.0);
    EXPECT_TRUE (p.isMpeEnabled());
    auto back = stateOf (p);
    EXPECT_EQ ((int) back["Program"], 7);
    EXPECT_DOUBLE_EQ ((double) back["HostTempo"], 96.0);

    // The type is right but there are no properties or children, so each missing entry takes its
    // fallback: midiChannels and the tempo become -1, the program 0, and MPE is switched off. The
    // filter is the exception and keeps 6, so from here on it no longer agrees with midiChannels.
    setState (p, juce::ValueTree ("ControlData"));

    EXPECT_EQ (chain->getMidiChannelFilter().toBitSet(), 6) << "the filter is untouched";
    EXPECT_EQ (p.midiChannels, -1);
    EXPECT_DOUBLE_EQ (p.globalBPM.load(), -1.0);
    EXPECT_FALSE (p.isMpeEnabled());
    back = stateOf (p);
    EXPECT_EQ ((int) back["Program"], 0);
    EXPECT_FALSE ((bool) back.getChildWithName ("MPEData")["Enabled"]);

    // Bytes that are no tree read as the empty state; a state the bounded check refuses leaves
    // the current one.
    for (const auto& bytes : { std::string ("\0", 1), std::string() })
    {
        // The played state goes in again each round, so that Program 0 afterwards proves a reset
        // and is no leftover from the round before.
        setState (p, played);
        p.setStateInformation (bytes.data(), (int) bytes.size());
        EXPECT_EQ ((int) stateOf (p)["Program"], 0) << bytes.size();
        EXPECT_FALSE (p.isMpeEnabled());
    }

    setState (p, played);
    // Eleven letters, the zero that ends the type name and one more byte make 13. The length has
    // to be given, since a plain C string would stop at the zero. Unlike the two inputs above,
    // this one must leave Program 7 and MPE in place.
    const std::string claimsTooMuch ("ControlData\0\x7f", 13);
    p.setStateInformation (claimsTooMuch.data(), (int) claimsTooMuch.size());
    EXPECT_EQ ((int) stateOf (p)["Program"], 7);
    EXPECT_TRUE (p.isMpeEnabled());
}

TEST (FrontendState, ALearnedControllerFromTheStateMovesTheLayerAndIsConsumed)
{
    Fixture f;
    auto& p = *f.p;
    AudioThread audio (p);
    audio.block();

    // The assignment is nested as ControlData, MidiAutomation, Controller. With a range of 0 to 1,
    // controller value 0 must give a gain of 0.0 and value 127 a gain of 1.0, the two ends checked
    // below.
    juce::ValueTree state ("ControlData");
    juce::ValueTree automation ("MidiAutomation");
    juce::ValueTree controller ("Controller");
    controller.setProperty ("Controller", 20, nullptr);
    controller.setProperty ("Processor", "Sine Wave Generator", nullptr);
    controller.setProperty ("Attribute", "Gain", nullptr);
    controller.setProperty ("MacroIndex", -1, nullptr);
    controller.setProperty ("Start", 0.0, nullptr);
    controller.setProperty ("End", 1.0, nullptr);
    automation.appendChild (controller, nullptr);
    state.appendChild (automation, nullptr);
    setState (p, state);

    auto* sine = ProcessorTreeOperations::findProcessorWithId (p.getMainSynthChain(), "Sine Wave Generator");
    ASSERT_NE (sine, nullptr);
    // Checked before any controller is sent, so a failure further down points at the audio path
    // and not at the restore.
    EXPECT_EQ (p.getMacroManager().getMidiControlAutomationHandler()->getNumAssignments (20), 1);

    juce::MidiBuffer cc;
    // The controller sits at sample 0 and the note at sample 8 of the same block. That way the
    // test can tell an event taken out by the mapping from a block whose events were all dropped.
    cc.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 0);
    cc.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8);
    audio.block (cc);
    EXPECT_NEAR (sine->getAttribute (ModulatorSynth::Gain), 0.0f, 1.0e-6f);

    // Consumed by the mapping: the engine's events of that block hold no controller.
    auto& events = p.getMasterEventBuffer();
    // Reading the engine's buffer from this thread works because block has returned, so no render
    // is filling it at the same time.
    int notes = 0;
    for (int i = 0; i < events.getNumUsed(); ++i)
    {
        EXPECT_FALSE ((events.begin() + i)->isController()) << "event " << i;
        notes += (events.begin() + i)->isNoteOn() ? 1 : 0;
    }
    EXPECT_EQ (notes, 1) << "the note of the same block came through";

    // block received a copy, so the old events are still in here. Without clearing, the value 0
    // and the note would be sent a second time along with 127.
    cc.clear();
    cc.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    audio.block (cc);
    EXPECT_NEAR (sine->getAttribute (ModulatorSynth::Gain), 1.0f, 1.0e-6f);
}

TEST (FrontendState, ModuleStatesRestoreOnlyProcessorsOfTheirType)
{
    Fixture f;
    auto& p = *f.p;
    auto* gain = ProcessorTreeOperations::findProcessorWithId (p.getMainSynthChain(), "Output Gain");
    ASSERT_NE (gain, nullptr);

    auto moduleState = gain->exportAsValueTree();
    // The index is looked up by name, so the test doesn't depend on the parameter order. The loop
    // ends at the first index without a valid identifier, and -1 remains if no parameter is called
    // "Gain".
    int gainIndex = -1;
    for (int i = 0; gain->getIdentifierForParameterIndex (i).isValid(); ++i)
        if (gain->getIdentifierForParameterIndex (i) == juce::Identifier ("Gain"))
            gainIndex = i;
    ASSERT_GE (gainIndex, 0);
    const float before = gain->getAttribute (gainIndex);
    moduleState.setProperty ("Gain", -6.0, nullptr);

    // A ValueTree is a handle to shared data, so plain assignment would alter moduleState as well.
    // Each copy has one reason to be turned away: this one has the right ID with a foreign type,
    // the other the right type with an unknown ID. Their gains of -30 and -6 would show if either
    // were applied.
    auto wrongType = moduleState.createCopy();
    wrongType.setProperty ("Type", "SineSynth", nullptr);
    wrongType.setProperty ("Gain", -30.0, nullptr);
    auto nobody = moduleState.createCopy();
    nobody.setProperty ("ID", "Nobody", nullptr);

    // Only a module the interface registered for user presets may be restored.
    ASSERT_NE (p.getFrontInterfaceProcessor(), nullptr);
    p.getFrontInterfaceProcessor()->moduleStateIds = { "Output Gain" };

    juce::ValueTree state ("ControlData");
    juce::ValueTree modules ("Modules");
    modules.appendChild (wrongType, nullptr);
    modules.appendChild (nobody, nullptr);
    state.appendChild (modules, nullptr);
    setState (p, state);
    EXPECT_FLOAT_EQ (gain->getAttribute (gainIndex), before);

    // modules still refers to the node already inside state, so appending here changes state too.
    // The two refused entries stay in front of the good one, which shows that they don't stop the
    // restore of what follows.
    modules.appendChild (moduleState, nullptr);
    setState (p, state);
    EXPECT_FLOAT_EQ (gain->getAttribute (gainIndex), -6.0f);
}

TEST (FrontendState, OnlyAUserPresetInsideTheUserPresetFolderBecomesCurrent)
{
    Fixture f;
    auto& p = *f.p;
    auto& h = p.getUserPresetHandler();
    // The test never creates this file. Being inside the preset root is enough for the path to
    // become current.
    const auto inside = MainController::UserPresetHandler::getUserPresetRoot().getChildFile ("Factory/Lead.kvx");

    juce::ValueTree state ("ControlData");
    state.setProperty ("UserPreset", inside.getFullPathName(), nullptr);
    setState (p, state);
    EXPECT_EQ (h.getCurrentlyLoadedFile(), inside) << "made current, not loaded";
    EXPECT_EQ (stateOf (p)["UserPreset"].toString(), inside.getFullPathName());

    // Same extension as before, so the location is the only difference. The refused path must not
    // clear the current file either.
    state.setProperty ("UserPreset", "/etc/passwd.kvx", nullptr);
    setState (p, state);
    EXPECT_EQ (h.getCurrentlyLoadedFile(), inside);
}

// Hooks into the middle of a restore: mpeModeChanged is called while setState is still running,
// and from there a note is rendered on the audio thread. Since block waits for the result, a
// restore that held a lock processBlock has to wait for would hang here.
struct RenderDuringRestore : public MpeListener
{
    void mpeModeChanged (bool) override
    {
        // A null audio pointer turns the rendering off. updater has no such check, so it must be
        // set before the listener is registered.
        if (audio != nullptr)
            peak = audio->block (noteOn (1)).getMagnitude (0, 512);
        suspendedMeanwhile = updater->isSuspended();
    }
    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

    AudioThread* audio = nullptr;
    PooledUIUpdater* updater = nullptr;
    // Both start values fail the test's expectations, so a callback that never comes cannot pass
    // as success.
    float peak = -1.0f;
    bool suspendedMeanwhile = true;
};

TEST (FrontendState, BlocksDuringARestoreAreSilentAndTheTimersRestAgainAfterwards)
{
    Fixture f;
    auto& p = *f.p;
    AudioThread audio (p);
    audio.block();

    auto* updater = p.getGlobalUIUpdater();
    // Waiting until the timers rest matters, because otherwise finding them running inside the
    // callback would prove nothing about the restore.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return updater->isSuspended(); })) << "no editor: the timers rest";

    RenderDuringRestore probe;
    probe.updater = updater;
    auto& mpe = p.getMacroManager().getMidiControlAutomationHandler()->getMPEData();
    mpe.addListener (&probe);
    probe.audio = &audio;

    juce::ValueTree state ("ControlData");
    juce::ValueTree mpeTree ("MPEData");
    // Enabling MPE is what brings about the mode change in which the probe renders its block.
    mpeTree.setProperty ("Enabled", true, nullptr);
    state.appendChild (mpeTree, nullptr);
    setState (p, state);
    // The probe is a local and is destroyed before the processor, so it is disarmed and taken off
    // the listeners while it still exists.
    probe.audio = nullptr;
    mpe.removeListener (&probe);

    EXPECT_EQ (probe.peak, 0.0f) << "a block rendered while the state is set is silent";
    EXPECT_FALSE (probe.suspendedMeanwhile) << "the timers run during the restore";
    // No messages are pumped between setState and this check, and the timers still run. The wait
    // below allows 2000 ms, four times the expected half second.
    EXPECT_FALSE (updater->isSuspended());
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return updater->isSuspended(); }, 2000)) << "suspended again half a second later";

    // Afterwards a note sounds again.
    for (int i = 0; i < 4; ++i)
        audio.block();
    // Four empty blocks, 2048 samples or about 46 ms, have gone by, so sound is not demanded of
    // the very first block after the restore.
    EXPECT_GT (peakOfANote (audio), 0.0f);
}

class OfflineEffect : public test::TestMasterEffect,
                      public NonRealtimeProcessor
{
public:
    using TestMasterEffect::TestMasterEffect;
    void offlineRenderingChanged (bool isOffline) override
    {
        calls.fetch_add (1);
        last = isOffline;
    }

    // Atomic because the callback arrives during a block on the audio thread while the test reads
    // the values from its own.
    std::atomic<int> calls { 0 };
    std::atomic<bool> last { false };
};

TEST (FrontendState, TheOfflineSwitchReachesProcessorsOnlyThroughTheSampleManager)
{
    Fixture f;
    auto& p = *f.p;
    auto* effect = new OfflineEffect (&p, "Offline");
    p.getMainSynthChain()->getEffectChain()->getHandler()->add (effect, nullptr);
    AudioThread audio (p);
    // A block with the switch still off gives the baseline: rendering alone must not call the
    // effect.
    audio.block();
    ASSERT_EQ (effect->calls.load(), 0);

    p.setNonRealtime (true);
    EXPECT_TRUE (p.isNonRealtime());
    EXPECT_TRUE (p.getSampleManager().isNonRealtime());
    EXPECT_EQ (effect->calls.load(), 0) << "not told by the switch itself";

    // The first block delivers the change and the second shows that it is not repeated while the
    // mode stays the same.
    audio.block();
    audio.block();
    EXPECT_EQ (effect->calls.load(), 1) << "told once, at the next block";
    EXPECT_TRUE (effect->last.load());

    p.setNonRealtime (false);
    audio.block();
    EXPECT_EQ (effect->calls.load(), 2);
    EXPECT_FALSE (effect->last.load());
    EXPECT_FALSE (p.isNonRealtime());
}
} // namespace frontendStateTest

namespace frontendStateTest
{
TEST (FrontendState, AControlValueThatHoldsItselfIsSavedWithoutItAndThePluginPlaysOn)
{
    Fixture f;
    auto& p = *f.p;
    AudioThread audio (p);
    audio.block();

    // The product's panel "Space", saved with the state, gets an object that holds itself: saving
    // the state must not follow it for ever (it overflowed the stack).
    auto* interface = p.getFrontInterfaceProcessor();
    ASSERT_NE (interface, nullptr);
    {
        // The script runs from the test's thread, so it holds the script lock. The braces release
        // it again before the state is saved.
        const LockHelpers::SafeLock sl (&p, LockHelpers::ScriptLock);
        // saveInPreset has to be set first, or the panel might not be part of the saved state and
        // the check for its entry would fail.
        ASSERT_TRUE (interface->getScriptEngine()->execute ("var c = {}; c.self = c; Space.set(\"saveInPreset\", true); Space.setValue(c);", false).wasOk());
    }

    const auto saved = stateOf (p);
    const auto controls = saved.getChildWithName ("InterfaceData").getChild (0);
    ASSERT_TRUE (controls.getChildWithProperty ("id", "Space").isValid()) << saved.toXmlString();
    // The panel's entry stays and only its value is left out. "Tone" shows that one value that
    // can't be saved doesn't cost the other controls theirs.
    EXPECT_FALSE (controls.getChildWithProperty ("id", "Space").hasProperty ("value"));
    EXPECT_TRUE (controls.getChildWithProperty ("id", "Tone").hasProperty ("value"));

    // The state comes back, a note sounds, and it saves again.
    setState (p, saved);
    for (int i = 0; i < 4; ++i)
        audio.block();
    EXPECT_GT (peakOfANote (audio), 0.0f);
    EXPECT_TRUE (stateOf (p).getChildWithName ("InterfaceData").isValid());

    // Script objects are reference counted, so one that holds itself would never be freed.
    // Overwriting the member breaks the cycle while the engine still exists.
    const LockHelpers::SafeLock sl (&p, LockHelpers::ScriptLock);
    interface->getScriptEngine()->execute ("c.self = 0;", false);
}
TEST (FrontendState, HostStateValuesBeyondWhatTheyMeanAreHeldOrRefusedWithAConsoleLine)
{
    Fixture f;
    auto& p = *f.p;
    AudioThread audio (p);
    audio.block();
    const auto original = stateOf (p);
    const int filter = original["MidiChannelFilterData"];
    auto& console = p.getConsoleHandler();

    // Edits a deep copy, so original stays usable as the baseline for every case and for the reset
    // at the end of each round.
    const auto withControl = [&original] (const char* id, const juce::var& value)
    {
        auto state = original.createCopy();
        state.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
        return state;
    };

    const auto withFilter = [&original] (const juce::var& value)
    {
        auto state = original.createCopy();
        state.setProperty ("MidiChannelFilterData", value, nullptr);
        return state;
    };

    struct Case
    {
        const char* name;
        juce::ValueTree state;
        const char* control;  // the control read back, or null for the channel filter
        juce::var expected;   // what is saved back
        const char* console;  // a part of the console line
    };

    // "Tone" is a knob of 0 to 10 (default 5), "Voicing" a combo box of three items.
    const Case cases[] = {
        { "a NaN filter", withFilter (std::nan ("")), nullptr, filter, "MIDI channel filter" },
        { "a filter of 99999999999", withFilter ((juce::int64) 99999999999), nullptr, filter, "MIDI channel filter" },
        { "a filter of 1.5", withFilter (1.5), nullptr, filter, "MIDI channel filter" },
        { "Tone 1e30", withControl ("Tone", 1.0e30), "Tone", 10.0, "held to 10" },
        { "Tone -3", withControl ("Tone", -3), "Tone", 0.0, "held to 0" },
        { "Tone \"abc\"", withControl ("Tone", "abc"), "Tone", 5.0, "is not a number" },
        { "Tone \"\"", withControl ("Tone", ""), "Tone", 5.0, "is not a number" },
        { "Voicing 1e9", withControl ("Voicing", 1.0e9), "Voicing", 3.0, "held to 3" },
    };

    // There are two policies to tell apart. An unusable filter value is refused and the previous
    // filter stays. A control value out of range is held to the nearest end, so 1e30 becomes 10
    // and -3 becomes 0, while text that is no number gives the control's default, 5 for "Tone".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MainController::CodeHandler::ConsoleMessage m;

        // Empties the queue, so the lines collected later come from this case alone.
        while (console.popMessage (m))
        {
        }

        setState (p, c.state);
        // One block is rendered between setting and saving, so the value read back is the one the
        // plug-in keeps while it plays.
        audio.block();
        const auto back = stateOf (p);

        if (c.control == nullptr)
        {
            EXPECT_EQ ((int) back["MidiChannelFilterData"], (int) c.expected) << "the filter stays as it was";
        }
        else
        {
            const auto value = back.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", c.control)["value"];
            EXPECT_DOUBLE_EQ ((double) value, (double) c.expected) << value.toString();
        }

        juce::String lines;
        while (console.popMessage (m))
            lines << m.text << "\n";

        EXPECT_TRUE (lines.contains (c.console)) << lines;
        // Goes back to the baseline, which is why the filter cases can all expect the original
        // filter value.
        setState (p, original);
    }

    EXPECT_GT (peakOfANote (audio), 0.0f);
}
} // namespace frontendStateTest
