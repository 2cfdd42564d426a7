// Module handles in a real tree: scripts compiled in a script MIDI processor get handles through
// the Synth lookups, the handles change the modules (and the rendered audio), invalid handles give
// neutral results, states travel through the base64 texts and the clipboard seam.

#include "tests/scripting/api/ApiTreeFixture.h"

#include "scripting/api/ScriptingApiSampler.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"
#include "pools/AudioSampleProcessor.h"
#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/effects/EffectProcessor.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/util/Clipboard.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/SlotFX.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

namespace ModuleHandlesTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::ScriptingObjects;

/** Calls a method of a script object by name through its method table. */
juce::var call (const juce::var& object, const char* name, juce::Array<juce::var> args = {})
{
    // A var that holds no object gives a null pointer here, so an undefined result from a script
    // ends in a named test failure and not in a crash.
    auto* api = dynamic_cast<ApiClass*> (object.getObject());

    if (api == nullptr)
    {
        // ADD_FAILURE does not leave the test. The void var that follows lets a caller's
        // conversion go on with an empty or zero value.
        ADD_FAILURE() << "not a script object: " << name;
        return {};
    }

    // Both start at -1, a count that no argument array can have. A lookup that leaves them
    // untouched therefore shows up in the comparison below, together with the method name.
    int index = -1, numArgs = -1;
    api->getIndexAndNumArgsForFunction (name, index, numArgs);
    EXPECT_EQ (numArgs, args.size()) << name;
    return api->callFunction (index, args.getRawDataPointer(), args.size());
}

// Searches by pointer, not by id, and gives -1 when the processor is no direct child. HandleTree
// uses it to find the chain indexes that the scripts pass to addModulator and getModulatorChain.
int childIndexOf (Processor* parent, Processor* child)
{
    for (int i = 0; i < parent->getNumChildProcessors(); ++i)
        if (parent->getChildProcessor (i) == child)
            return i;

    return -1;
}

/** Keeps what goes to the clipboard and on which thread it arrived. */
struct RecordingClipboard : public Clipboard::Handler
{
    RecordingClipboard() : scope (*this) {}

    void copyText (const juce::String& t) override
    {
        // The text is stored before the counter goes up, so a loop that waits for the counter
        // finds the text already in place.
        text = t;
        ++numCopies;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    juce::String getText() override { return text; }

    juce::String text;
    std::atomic<int> numCopies { 0 };
    std::atomic<bool> onMessageThread { false };
    // Declared last so that it is constructed after the fields copyText writes to and destroyed
    // before them. Moving it up would let the scope exist while those fields do not.
    Clipboard::ScopedHandler scope;
};

/** Sine with "LFO1", "LFO2" (gain chain), "PitchLFO" (pitch chain), the effects "Gain1", "Slot1"
    and "Slot2", and a second script processor "Other" with the components Knob1 and Button1. */
struct HandleTree : public ApiTree
{
    HandleTree()
    {
        // The names given here are the ids that the test scripts look up. The two gain LFOs also
        // enter the count of 3 in the modulator test, next to the one modulator the sine's gain
        // chain holds besides them.
        lfo1 = addModule (mc.synth->getGainModulatorChain(), "LFO", "LFO1");
        lfo2 = addModule (mc.synth->getGainModulatorChain(), "LFO", "LFO2");
        pitchLfo = addModule (mc.synth->getPitchModulatorChain(), "LFO", "PitchLFO");
        gain = addModule (mc.synth->getEffectChain(), "SimpleGain", "Gain1");
        slot1 = dynamic_cast<SlotFX*> (addModule (mc.synth->getEffectChain(), "SlotFX", "Slot1"));
        slot2 = dynamic_cast<SlotFX*> (addModule (mc.synth->getEffectChain(), "SlotFX", "Slot2"));

        other = new TestScriptProcessor (&mc, "Other");
        other->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (other, nullptr);
        // Compiled before any test script runs, because a handle takes its constants when it is
        // constructed. The order of the two calls makes Knob1 attribute 0 and Button1 attribute 1,
        // which the tests rely on.
        other->compileNow ({ "Content.addKnob(\"Knob1\", 0, 0);\nContent.addButton(\"Button1\", 0, 0);" });

        // The indexes are read from the tree rather than written as numbers, so the scripts keep
        // working if the synth's child order changes.
        gainChainIndex = childIndexOf (mc.synth, mc.synth->getGainModulatorChain());
        midiChainIndex = childIndexOf (mc.synth, mc.synth->getMidiProcessorChain());
        prepare();
    }

    // Plain pointers that this struct never deletes. The modules belong to the tree, so a test
    // that removes one from its chain must not follow its pointer afterwards.
    Processor* lfo1 = nullptr;
    Processor* lfo2 = nullptr;
    Processor* pitchLfo = nullptr;
    Processor* gain = nullptr;
    SlotFX* slot1 = nullptr;
    SlotFX* slot2 = nullptr;
    TestScriptProcessor* other = nullptr;
    int gainChainIndex = -1;
    int midiChainIndex = -1;
};

// No module is called "X", so records 0 to 5 hold one unbound handle from each kind of lookup.
// Record 6 starts out bound and loses its module halfway through the test.
TEST (ModuleHandles, UnboundAndDeletedHandlesGiveNeutralResults)
{
    HandleTree t;
    const auto outcome = t.compile ("Probe.record(Synth.getModulator(\"X\"));\n"           // 0
                                    "Probe.record(Synth.getEffect(\"X\"));\n"              // 1
                                    "Probe.record(Synth.getChildSynth(\"X\"));\n"          // 2
                                    "Probe.record(Synth.getMidiProcessor(\"X\"));\n"       // 3
                                    "Probe.record(Synth.getAudioSampleProcessor(\"X\"));\n" // 4
                                    "Probe.record(Synth.getSlotFX(\"X\"));\n"              // 5
                                    "Probe.record(Synth.getModulator(\"LFO2\"));\n"        // 6
                                    "const var e = Synth.getEffect(\"X\");\n"
                                    "e.setAttribute(0, 1.0);\n"
                                    "e.setBypassed(true);\n"
                                    "Probe.record(e.getId() + \"|\" + e.exportState() + \"|\" + e.getNumAttributes() + \"|\" + e.isBypassed() + \"|\" + e.getAttribute(0));\n" // 7
                                    "Probe.record(Synth.getEffect(\"Gain1\").getId());\n"); // 8
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    // Fatal on purpose: the checks below address the records by position, and a missing one would
    // shift or invalidate the rest.
    ASSERT_EQ (t.p->probe.size(), 9);

    for (int i = 0; i < 6; ++i)
    {
        auto* h = dynamic_cast<ModuleHandle*> (t.value (i).getObject());
        // A failed lookup still gives a handle object, not an undefined value. That is why scripts
        // can go on calling methods on it.
        ASSERT_NE (h, nullptr) << i;
        EXPECT_FALSE (h->objectExists()) << i;
        EXPECT_TRUE (h->getConstantNames().isEmpty()) << "an unbound handle has no constants, not even ScriptParameters: " << i;
        EXPECT_EQ (h->getId(), "") << i;
        EXPECT_EQ (h->getNumAttributes(), 0) << i;
        EXPECT_FALSE (h->isBypassed()) << i;
        EXPECT_EQ (h->getAttribute (0), 0.0f) << i;
        EXPECT_EQ (h->exportState (false), "") << i;
    }

    // The parts are an empty id, an empty state, 0 attributes, false written as 0, and 0.0. The
    // setBypassed(true) and setAttribute(0, 1.0) made just before have left no trace.
    EXPECT_EQ (t.value (7).toString(), "||0|0|0.0");
    // Also shows that the script ran on past the calls on the unbound handle.
    EXPECT_EQ (t.value (8).toString(), "Gain1");

    // A handle whose module goes acts unbound; its constants keep the indexes of construction.
    const auto lfo2 = t.value (6);
    auto* h = dynamic_cast<ScriptingModulator*> (lfo2.getObject());
    ASSERT_EQ (h->getModule(), t.lfo2);
    // Read while the module still exists, to be compared with the same constant after the removal.
    const int frequency = (int) h->getConstantValue (h->getConstantIndex ("Frequency"));
    // The var still holds the script object, so the handle outlives its module. This is the
    // situation the remaining calls are about.
    t.mc.synth->getGainModulatorChain()->getHandler()->remove (t.lfo2);
    EXPECT_EQ (call (lfo2, "getId").toString(), "");
    EXPECT_EQ ((int) call (lfo2, "getNumAttributes"), 0);
    EXPECT_EQ ((double) call (lfo2, "getIntensity"), 0.0);
    EXPECT_EQ ((int) h->getConstantValue (h->getConstantIndex ("Frequency")), frequency);
    // The setters have no result to compare. They are given a valid attribute index and a
    // plausible value, so a handle that still followed its old pointer would really try to write.
    call (lfo2, "setAttribute", { frequency, 9.0 });
    call (lfo2, "setIntensity", { 0.3 });
}

// The script sets Knob1 to 0.25 by subscript, exports the controls, changes the knob to 0.9 and
// restores. Reading 0.25 at the end therefore proves both the assignment and the restore.
TEST (ModuleHandles, ConstantsScriptParametersAndScriptControls)
{
    HandleTree t;
    const auto outcome = t.compile ("const var mp = Synth.getMidiProcessor(\"Other\");\n"
                                    "Probe.record(mp.ScriptParameters);\n"                           // 0
                                    "Probe.record(Synth.getEffect(\"Gain1\").ScriptParameters);\n"   // 1
                                    "Probe.record(mp.Button1);\n"                                    // 2
                                    "mp.setAttribute(mp.Button1, 1);\n"
                                    "mp[\"Knob1\"] = 0.25;\n"
                                    "Probe.record(mp[\"Knob1\"]);\n"                                 // 3
                                    "Probe.record(mp.getAttributeId(1) + mp.getNumAttributes());\n"  // 4
                                    "const var controls = mp.exportScriptControls();\n"
                                    "mp.setAttribute(mp.Knob1, 0.9);\n"
                                    "mp.restoreScriptControls(controls);\n"
                                    "Probe.record(mp.getAttribute(mp.Knob1));\n"                     // 5
                                    "Probe.record(Synth.getEffect(\"Gain1\").exportScriptControls());\n" // 6
                                    "Probe.record(mp.asMidiPlayer());\n"                             // 7
                                    "Probe.record(Synth.getEffect(\"Gain1\").Gain);\n");             // 8
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 9);

    auto* params = t.value (0).getDynamicObject();
    ASSERT_NE (params, nullptr);
    // One property for each component of "Other", with the component's attribute index as its
    // value and in the order of creation.
    ASSERT_EQ (params->getProperties().size(), 2);
    EXPECT_EQ (params->getProperties().getName (0).toString(), "Knob1");
    EXPECT_EQ ((int) params->getProperty ("Knob1"), 0);
    EXPECT_EQ ((int) params->getProperty ("Button1"), 1);
    // An effect has no script parameters, but the constant is still there as an empty object, so a
    // script can read it without checking the module type first.
    ASSERT_NE (t.value (1).getDynamicObject(), nullptr);
    EXPECT_EQ (t.value (1).getDynamicObject()->getProperties().size(), 0);

    EXPECT_EQ ((int) t.value (2), 1);
    EXPECT_EQ (t.other->getControlValue (1), 1.0f);
    EXPECT_EQ ((double) t.value (3), 1.0) << "reading a subscript gives 1.0, not the value";
    // The id of attribute 1, "Button1", joined with the attribute count 2.
    EXPECT_EQ (t.value (4).toString(), "Button12");
    EXPECT_NEAR ((double) t.value (5), 0.25, 1e-6) << "the subscript assignment set Knob1, the restore brought it back";
    EXPECT_EQ (t.value (6).toString(), "");
    // "Other" is a bound module but no MIDI player, so the conversion gives void and not an
    // unbound handle.
    EXPECT_TRUE (t.value (7).isVoid());
    EXPECT_EQ ((int) t.value (8), GainEffect::Gain);

    // An assignment through an index that names no attribute changes nothing.
    juce::var mp (new ScriptingMidiProcessor (t.p, t.other));
    // The handle is built in C++ here so that assign can be called with raw indexes, without the
    // name lookup that comes first in a script. The var keeps the object alive while target is in
    // use.
    auto* target = dynamic_cast<AssignableObject*> (mp.getObject());
    ASSERT_NE (target, nullptr);
    const float before0 = t.other->getControlValue (0), before1 = t.other->getControlValue (1);

    // -1 is what a failed name lookup gives, 2 is the first index past the two controls, and 1000
    // is far outside.
    for (int index : { -1, 2, 1000 })
        target->assign (index, 0.75);

    EXPECT_EQ (t.other->getControlValue (0), before0);
    EXPECT_EQ (t.other->getControlValue (1), before1);
    // An unknown name and an empty one both resolve to -1, the index that the loop above has shown
    // to be harmless.
    EXPECT_EQ (target->getCachedIndex ("NoSuchKnob"), -1);
    EXPECT_EQ (target->getCachedIndex (""), -1);
}

TEST (ModuleHandles, ModulatorChainsSubscriptsAndIntensity)
{
    // Covers three things on real modulators: which module a chain lookup binds to, what a
    // subscript does, and how the intensity is limited by the kind of chain the modulator sits in.
    HandleTree t;
    const auto gi = juce::String (t.gainChainIndex);
    juce::Array<float> lfoBefore;

    // A copy of every attribute before the script runs, so that the assignment to an unknown key
    // can be shown to have touched none of the others.
    for (int i = 0; i < getNumAttributes (t.lfo1); ++i)
        lfoBefore.add (t.lfo1->getAttribute (i));

    const auto outcome = t.compile ("const var s = Synth.getChildSynth(\"Sine\");\n"
                                    "const var lfo = Synth.getModulator(\"LFO1\");\n"
                                    "Probe.record(s.addModulator(" + gi + ", \"LFO\", \"LFO1\"));\n"     // 0
                                    "Probe.record(s.addModulator(" + juce::String (t.midiChainIndex) + ", \"LFO\", \"New\"));\n" // 1
                                    "Probe.record(s.getModulatorChain(" + gi + "));\n"                   // 2
                                    "Probe.record(s.getModulatorChain(99));\n"                           // 3
                                    "Probe.record(lfo[\"Attack\"]);\n"                                   // 4
                                    "lfo[\"Frequency\"] = 5.0;\n"
                                    "lfo[\"NoSuchAttribute\"] = 3.0;\n"
                                    "const var pitch = Synth.getModulator(\"PitchLFO\");\n"
                                    "pitch.setIntensity(-20);\n"
                                    "Probe.record(pitch.getIntensity());\n"                              // 5
                                    "lfo.setIntensity(-0.5);\n"
                                    "Probe.record(lfo.getIntensity());\n"                                // 6
                                    "const var fx = Synth.getEffect(\"Gain1\");\n"
                                    "const var pan = fx.addModulator(3, \"LFO\", \"PanLFO\");\n"
                                    "pan.setIntensity(2);\n"
                                    "Probe.record(pan.getIntensity());\n"                                // 7
                                    "Probe.record(lfo.asTableProcessor());\n"                            // 8
                                    "Probe.record(lfo.getType());\n");                                   // 9
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 10);

    EXPECT_EQ (t.recorded<ScriptingModulator> (0)->getModule(), t.lfo1) << "an existing id gives that module";
    // Two kinds of wrong index differ. A child that is no modulator chain gives void for
    // addModulator, while index 99 in getModulatorChain gives an unbound handle, checked below.
    EXPECT_TRUE (t.value (1).isVoid()) << "the MIDI chain is no modulator chain";
    EXPECT_EQ (t.recorded<ScriptingModulator> (2)->getModule(), t.mc.synth->getGainModulatorChain());
    ASSERT_NE (t.recorded<ScriptingModulator> (3), nullptr);
    EXPECT_FALSE (t.recorded<ScriptingModulator> (3)->objectExists());
    EXPECT_EQ ((double) t.value (4), 1.0);
    // Frequency is attribute 0, so the subscript assignment arrived. The comparison loop starts at
    // 1 because this attribute was meant to change.
    EXPECT_EQ (t.lfo1->getAttribute (0), 5.0f);

    // The key that names no attribute resolved to -1 and its assignment changed nothing.
    for (int i = 1; i < lfoBefore.size(); ++i)
        EXPECT_EQ (t.lfo1->getAttribute (i), lfoBefore[i]) << t.lfo1->getIdentifierForParameterIndex (i).toString();

    // Processor and Modulation are reached from each other by a dynamic cast. It reads the stored
    // intensity directly, past the handle that converts it for scripts.
    auto intensityOf = [] (Processor* p) { return dynamic_cast<Modulation*> (p)->getIntensity(); };
    // Pitch intensity is set and read by scripts in the range -12 to 12 but stored as -1 to 1.
    // Here -20 is limited to -12, stored as -1.0 and read back as -12.
    EXPECT_FLOAT_EQ (intensityOf (t.pitchLfo), -1.0f);
    EXPECT_FLOAT_EQ ((float) (double) t.value (5), -12.0f);
    // In a gain chain the range starts at 0, so -0.5 becomes 0.0 both in the module and in what
    // the script reads.
    EXPECT_EQ (intensityOf (t.lfo1), 0.0f);
    EXPECT_EQ ((double) t.value (6), 0.0);
    EXPECT_FLOAT_EQ ((float) (double) t.value (7), 1.0f) << "the pan chain is additive: -1 .. 1";
    // The conversion gives another handle type for the same module. It succeeds for this LFO,
    // although the module was looked up as a modulator.
    EXPECT_EQ (t.recorded<ScriptingTableProcessor> (8)->getModule(), t.lfo1);
    EXPECT_EQ (t.value (9).toString(), "LFO");

    // Nothing was added to the synth's gain chain; the pan LFO sits in the effect's own chain.
    EXPECT_EQ (t.mc.synth->getGainModulatorChain()->getHandler()->getNumProcessors(), 3);
    // Child 3 is the same index the script passed to fx.addModulator, so this looks into the chain
    // that had to receive "PanLFO".
    EXPECT_EQ (dynamic_cast<Chain*> (t.gain->getChildProcessor (3))->getHandler()->getNumProcessors(), 1);

    // Scripts that must stop with an error. GI in a script stands for the gain chain's index,
    // which is known only once the tree exists.
    struct Failing
    {
        const char* script;
        const char* error;
    };

    for (auto f : { Failing { "Synth.getChildSynth(\"Sine\").addModulator(GI, \"NoSuchType\", \"X\");", "Module with type NoSuchType could not be generated." },
                    Failing { "Synth.getModulator(\"X\")[\"Frequency\"] = 1;", "Modulator does not exist" } })
    {
        const auto r = t.compile (juce::String (f.script).replace ("GI", gi));
        // Looks for a part of the message, since the reported text may carry more than the error
        // itself.
        EXPECT_TRUE (r.result.getErrorMessage().contains (f.error)) << f.script << ": " << r.result.getErrorMessage();
    }

    // Still 3: the failed addModulator left nothing half-added in the chain.
    EXPECT_EQ (t.mc.synth->getGainModulatorChain()->getHandler()->getNumProcessors(), 3);
}

// LFO1 is set to 7.0 and bypassed, exported as text, and restored into LFO2. The later reads from
// LFO2 show what a state carries over and what it does not.
TEST (ModuleHandles, StateTextsRoundTripAndReachTheClipboard)
{
    HandleTree t;
    // Must exist before the script is compiled, because the export already happens while the
    // script initialises.
    RecordingClipboard clipboard;
    const auto outcome = t.compile ("const var a = Synth.getModulator(\"LFO1\");\n"
                                    "const var b = Synth.getModulator(\"LFO2\");\n"
                                    "a.setAttribute(a.Frequency, 7.0);\n"
                                    "a.setBypassed(true);\n"
                                    "const var text = a.exportState();\n"
                                    "Probe.record(text);\n"                                    // 0
                                    "b.restoreState(text);\n"
                                    "Probe.record(b.getId());\n"                               // 1
                                    "Probe.record(b.getAttribute(b.Frequency));\n"             // 2
                                    "Probe.record(b.isBypassed());\n"                          // 3
                                    "Probe.record(Synth.getMidiProcessor(\"Other\").exportState());\n" // 4
                                    "b.restoreState(\"not a state\");\n"
                                    "Probe.record(b.getAttribute(b.Frequency));\n");           // 5
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 6);

    const auto text = t.value (0).toString();
    EXPECT_TRUE (text.isNotEmpty());
    // The text still names its source, "LFO1". That makes the next two checks meaningful: the
    // restore had a foreign id at hand and did not take it over.
    EXPECT_EQ (ProcessorState::readBase64String (text).getProperty ("ID").toString(), "LFO1");
    EXPECT_EQ (t.value (1).toString(), "LFO2") << "the restored module keeps its own id";
    EXPECT_EQ (t.lfo2->getId(), "LFO2");
    EXPECT_EQ ((double) t.value (2), 7.0);
    EXPECT_TRUE ((bool) t.value (3));
    // The second restore got plain words in place of an exported text. 7.0 is the value from the
    // first, valid restore, so nothing was reset to a default either.
    EXPECT_EQ ((double) t.value (5), 7.0) << "a text that is no state changes nothing";

    // Only the modulator's export went to the clipboard, in double quotes.
    EXPECT_TRUE (t.value (4).toString().isNotEmpty());
    // Two exports ran, and one copy is expected. It is read straight after the compile with no
    // message loop in between, unlike in the next test, where the copy arrives later.
    EXPECT_EQ (clipboard.numCopies.load(), 1);
    EXPECT_EQ (clipboard.text, "\"" + text + "\"");
}

TEST (ModuleHandles, ClipboardCopiesFromTheScriptingThreadArriveOnTheMessageThread)
{
    HandleTree t;
    RecordingClipboard clipboard;
    // Audio has to be running before the compile so that the script is initialised on the
    // scripting thread. The thread kind recorded by the probe confirms this below.
    t.block();
    const auto outcome = t.compile ("Probe.record(Synth.getEffect(\"Gain1\").exportState());\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.get()[0].threadKind, (int) MainController::KillStateHandler::ScriptingThread);

    // The test itself occupies the message thread, so a copy handed over to that thread cannot
    // arrive until the loop is run here. It waits at most 200 times 5 ms, about one second, and
    // stops at the first copy.
    for (int i = 0; i < 200 && clipboard.numCopies.load() == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (clipboard.numCopies.load(), 1);
    EXPECT_TRUE (clipboard.onMessageThread.load());
    EXPECT_EQ (clipboard.text, "\"" + t.value (0).toString() + "\"");
}

/** A gain effect whose restore fails with a thrown text, recording whether audio was held. */
struct ThrowingGain : public GainEffect
{
    using GainEffect::GainEffect;

    // The state is ignored. The override exists to fail in the middle of a restore, after the
    // caller has suspended audio.
    void restoreFromValueTree (const juce::ValueTree&) override
    {
        // The count is taken before the throw, the last moment at which the caller's ticket can
        // still be seen.
        ticketsWhileRestoring = getMainController()->getKillStateHandler().getNumPendingTickets();
        throw juce::String ("restore refused");
    }

    // -1 means that the restore never ran, which the test can tell apart from a restore that ran
    // with no ticket (0).
    std::atomic<int> ticketsWhileRestoring { -1 };
};

// Slot1 starts empty and Slot2 gets a delay. Swaps with 5 and with "Gain1" must do nothing, the
// swap with the other slot exchanges the contents, and the note callback then tries to undo it
// all.
TEST (ModuleHandles, SlotsSwapAndLoadAndTicketsNeverStayPending)
{
    HandleTree t;
    // Sits in the same effect chain as the other effects, so a script can reach it by its id like
    // any module.
    auto* thrower = new ThrowingGain (&t.mc, "Thrower");
    t.mc.synth->getEffectChain()->getHandler()->add (thrower, nullptr);

    const auto outcome = t.compile ("const var s1 = Synth.getSlotFX(\"Slot1\");\n"
                                    "const var s2 = Synth.getSlotFX(\"Slot2\");\n"
                                    "Probe.record(s1.setEffect(\"NoSuchEffect\"));\n" // 0
                                    "Probe.record(s2.setEffect(\"Delay\"));\n"        // 1
                                    "s1.swap(5);\n"
                                    "s1.swap(Synth.getEffect(\"Gain1\"));\n"
                                    "Probe.record(s1.getCurrentEffect().getId() + \" \" + s2.getCurrentEffect().getId());\n" // 2
                                    "s1.swap(s2);\n"
                                    "Probe.record(s1.getCurrentEffect().getId() + \" \" + s2.getCurrentEffect().getId());\n" // 3
                                    "const var m = Synth.getRoutingMatrix(\"Sine\");\n"
                                    "Probe.record([m.getSourceGainValue(-1), m.getSourceGainValue(m.NumInputs), m.addConnection(0, m.NumOutputs)]);\n" // 4
                                    "const var none = Synth.getRoutingMatrix(\"LFO1\");\n"
                                    "Probe.record([none.NumInputs, none.NumOutputs, none.addConnection(0, 0), none.getSourceGainValue(0)]);\n" // 5
                                    "Synth.getSlotFX(\"X\").clear();\n",
                                    "function onNoteOn()\n{\n\ts1.clear();\n\ts2.swap(s1);\n\ts2.setEffect(\"Delay\");\n}\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 6);

    // An unknown effect type still gives an effect handle, so a script can chain calls on the
    // result.
    EXPECT_EQ (t.recorded<ScriptingEffect> (0)->getObjectName().toString(), "Effect");
    EXPECT_EQ (t.value (2).toString(), "Slot1_Empty Slot2_Delay") << "a swap with no slot changes nothing";
    // The ids move with the effects. "Slot2_Delay" keeps the name of the slot it was loaded in,
    // although it now sits in Slot1.
    EXPECT_EQ (t.value (3).toString(), "Slot2_Delay Slot1_Empty");
    EXPECT_FALSE (t.slot1->isEmpty());
    EXPECT_TRUE (t.slot2->isEmpty());
    // Each effect must name its new slot as parent after the swap, or walking up the tree from it
    // would end in the wrong slot.
    EXPECT_EQ (t.slot1->getCurrentEffect()->getParentProcessor (false), t.slot1);
    EXPECT_EQ (t.slot2->getCurrentEffect()->getParentProcessor (false), t.slot2);
    // The index into the effect list has to move along with the effect. An empty slot reports -1.
    EXPECT_EQ (t.slot1->getCurrentEffectIndex(), t.slot1->getEffectList().indexOf ("Delay"));
    EXPECT_EQ (t.slot2->getCurrentEffectIndex(), -1);
    EXPECT_EQ (t.value (4).toString(), juce::var (juce::Array<juce::var> { 0, 0, false }).toString());
    EXPECT_EQ (t.value (5).toString(), juce::var (juce::Array<juce::var> { -1, -1, false, 0 }).toString());

    // The swapped slots render (the delay now in the first slot) with audio running; the note
    // callbacks' slot changes are refused on the audio thread.
    auto* delay = t.slot1->getCurrentEffect();

    // Every note-on runs clear, swap and setEffect. If one of them took effect, Slot1 would lose
    // its delay or Slot2 would no longer be empty, and one of the two checks below would fail.
    for (int i = 0; i < 4; ++i)
        t.block (midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));

    EXPECT_EQ (t.slot1->getCurrentEffect(), delay);
    EXPECT_TRUE (t.slot2->isEmpty());

    // A restore that throws while audio runs hands its ticket back.
    const auto failed = t.compile ("Synth.getEffect(\"Thrower\").restoreState(Synth.getEffect(\"Gain1\").exportState());");
    // The thrown juce::String surfaces as the script's error message, so it passed through the
    // restore call without ending the program.
    EXPECT_TRUE (failed.result.getErrorMessage().contains ("restore refused")) << failed.result.getErrorMessage();
    EXPECT_GE (thrower->ticketsWhileRestoring.load(), 1) << "the restore ran with audio suspended";
    // A ticket left behind by the throw would still be counted here. The two blocks and the second
    // check make sure that it also stays at 0 once audio goes on.
    EXPECT_EQ (t.mc.getKillStateHandler().getNumPendingTickets(), 0);
    t.block();
    t.block();
    EXPECT_EQ (t.mc.getKillStateHandler().getNumPendingTickets(), 0);
}

/** The root container runs the script; below it the sine and an audio looper. */
struct ContainerTree
{
    ContainerTree()
    {
        tree.attachScript (tree.mc.root.get());
        looper = addModule (tree.mc.root.get(), "AudioLooper", "Looper");
        auto file = home.appData().getChildFile ("AudioFiles").getChildFile ("long.wav");
        // The folder is created first, because opening the output stream does not create missing
        // directories.
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        // The writer takes over the file stream. It is destroyed at the end of this constructor,
        // which completes the WAV file before any script can load it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        // One second of mono silence at 44100 Hz. The tests look at the length and the range,
        // never at the sound.
        juce::AudioBuffer<float> b (1, 44100);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        tree.prepare();
    }

    // Declared before the tree, so the home folder exists when the tree is built and outlives it
    // on destruction.
    ScopedHome home;
    ApiTree tree { false };
    Processor* looper = nullptr;
};

// The container has two children, the sine at index 0 and the looper at index 1, so -1 and 2 are
// the nearest indexes outside the range.
TEST (ModuleHandles, ChildSynthsAndAudioSampleProcessors)
{
    ContainerTree c;
    auto& t = c.tree;
    const auto outcome = t.compile ("const var c = Synth.getChildSynth(\"Master Chain\");\n"
                                    "Probe.record(c.getChildSynthByIndex(-1).getId());\n"                      // 0
                                    "Probe.record(c.getChildSynthByIndex(0).getId());\n"                       // 1
                                    "Probe.record(c.getChildSynthByIndex(2).getId());\n"                       // 2
                                    "Probe.record(Synth.getChildSynth(\"Sine\").getChildSynthByIndex(0).getId());\n" // 3
                                    "Probe.record(Synth.getChildSynth(\"Sine\").asSampler());\n"              // 4
                                    "Probe.record(Synth.getChildSynth(\"X\").asSampler());\n"                 // 5
                                    "Probe.record(c.getRoutingMatrix());\n"                                   // 6
                                    "const var a = Synth.getAudioSampleProcessor(\"Looper\");\n"
                                    "Probe.record(a.getSampleLength());\n"                                    // 7
                                    "a.setFile(\"{AUDIO_FILES}long.wav\");\n"
                                    "Probe.record(a.getSampleLength());\n"                                    // 8
                                    "Probe.record(a);\n",                                                     // 9
                                    "function onNoteOn()\n{\n\tProbe.record(c.getChildSynthByIndex(0).getId());\n}\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 10);

    EXPECT_EQ (t.value (0).toString(), "");
    EXPECT_EQ (t.value (1).toString(), "Sine");
    EXPECT_EQ (t.value (2).toString(), "") << "the child count itself is out of range";
    EXPECT_EQ (t.value (3).toString(), "") << "a plain synth has no children";
    EXPECT_TRUE (t.value (4).isVoid());
    // An unknown id gives an unbound sampler object, while the real but unsuitable "Sine" above
    // gives void.
    ASSERT_NE (t.recorded<ScriptingApi::Sampler> (5), nullptr);
    EXPECT_EQ (t.recorded<ScriptingApi::Sampler> (5)->getSampler(), nullptr);
    EXPECT_EQ (t.recorded<ScriptRoutingMatrix> (6)->getModule(), t.mc.root.get());
    // No file is loaded yet at this point. After setFile the length is the 44100 samples written
    // by ContainerTree.
    EXPECT_EQ ((int) t.value (7), 0);
    EXPECT_EQ ((int) t.value (8), 44100);

    auto* asp = dynamic_cast<AudioSampleProcessor*> (c.looper);
    const auto a = t.value (9);
    const auto rangeBefore = asp->getRange();

    // A range that ends before it starts and one of length zero are both refused, and the previous
    // range stays as it was.
    for (auto r : { std::pair<int, int> { 1000, 500 }, std::pair<int, int> { 1000, 1000 } })
    {
        call (a, "setSampleRange", { r.first, r.second });
        EXPECT_EQ (asp->getRange(), rangeBefore) << r.first << ".." << r.second;
    }

    call (a, "setSampleRange", { 0, 1000000000 });
    // A range that is too long is cut to the file, not refused: 0 to 1000000000 becomes 0 to
    // 44100.
    EXPECT_EQ (asp->getRange(), juce::Range<int> (0, 44100));
    call (a, "setSampleRange", { 100, 200 });
    EXPECT_EQ (asp->getRange(), juce::Range<int> (100, 200));
    EXPECT_EQ ((int) call (a, "getSampleLength"), 44100) << "the whole file, whatever the range";

    // After onInit the child lookup gives unbound handles.
    t.p->probe.clear();
    // The callback makes the same call that gave "Sine" during onInit. The probe was cleared
    // first, so record 0 is now the callback's result.
    t.block (midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    ASSERT_EQ (t.p->probe.size(), 1);
    EXPECT_EQ (t.value (0).toString(), "");
}

/** A sine with or without the gain effect, rendering the same notes. */
struct GainTree : public ApiTree
{
    explicit GainTree (bool withEffect)
    {
        if (withEffect)
            addModule (mc.synth->getEffectChain(), "SimpleGain", "Gain1");

        prepare();
    }
};

TEST (ModuleHandles, BypassThroughAHandleGivesTheDryRender)
{
    // Two trees that differ in the gain effect alone. Everything else is done to both in step, so
    // their samples can be compared directly.
    GainTree wet (true), dry (false);
    const auto outcome = wet.compile ("const var fx = Synth.getEffect(\"Gain1\");\n"
                                      "fx.setAttribute(fx.Gain, -12.0);\n"
                                      "Probe.record(fx);\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_TRUE (dry.compile ("").result.wasOk());

    const auto fx = wet.value (0);
    EXPECT_FLOAT_EQ (wet.recorded<ScriptingEffect> (0)->getEffect()->getAttribute (GainEffect::Gain), -12.0f);

    // Renders one block and returns its last sample on the first channel. The note is sent when
    // asked for, so one call starts the tone and later ones continue it.
    auto render = [] (ApiTree& t, bool noteOn) -> float
    {
        auto& b = t.block (noteOn ? midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }) : juce::MidiBuffer());
        return b.getSample (0, b.getNumSamples() - 1);
    };

    float w = 0.0f, d = 0.0f;

    // Both trees render the same number of blocks from the same note, which keeps the two sines in
    // phase. One extra block on either side would make the ratio below meaningless.
    for (int i = 0; i < 8; ++i)
    {
        w = render (wet, i == 0);
        d = render (dry, i == 0);
    }

    // Guards the division: near a zero crossing, or with no sound at all, the ratio would say
    // nothing.
    ASSERT_GT (std::abs (d), 0.01f);
    // -12 dB is a factor of 10^(-12/20), about 0.251.
    EXPECT_NEAR (w / d, std::pow (10.0f, -12.0f / 20.0f), 1e-3f);

    // Without the soft-bypass fade the very next block is the dry render, sample for sample; and
    // switched on again, the next block is the wet one.
    const ScopedSoftBypassDisabler noFades (wet.mc);
    call (fx, "setBypassed", { true });
    EXPECT_TRUE ((bool) call (fx, "isBypassed"));

    // One block from each tree again, so they stay aligned for the comparison here and for the
    // last ratio.
    auto& wb = wet.block();
    auto& db = dry.block();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < wb.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (wb.getSample (ch, i), db.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    call (fx, "setBypassed", { false });
    EXPECT_NEAR (render (wet, false) / render (dry, false), std::pow (10.0f, -12.0f / 20.0f), 1e-3f);
}

TEST (ModuleHandles, SettersOnTheAudioThreadAllocateNothing)
{
    HandleTree t;
    const auto outcome = t.compile ("Probe.record(Synth.getEffect(\"Gain1\"));\n"
                                    "Probe.record(Synth.getModulator(\"LFO1\"));\n"
                                    "Probe.record(Synth.getMidiProcessor(\"Other\"));\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    t.block();

    // A call with its method index and arguments worked out in advance. Name lookup and the
    // building of argument arrays may allocate, and they must not be counted as the setter's own
    // allocations.
    struct Prepared
    {
        ApiClass* object;
        int index = -1, numArgs = -1;
        juce::var args[2];
    };

    auto prepare = [&] (int recordIndex, const char* name, juce::var a0, juce::var a1 = {})
    {
        Prepared p { dynamic_cast<ApiClass*> (t.value (recordIndex).getObject()), -1, -1, { a0, a1 } };
        p.object->getIndexAndNumArgsForFunction (name, p.index, p.numArgs);
        return p;
    };

    // The order decides the end state checked at the bottom: the gain effect is bypassed and
    // switched on again, while LFO1 stays bypassed.
    std::vector<Prepared> calls { prepare (0, "setAttribute", GainEffect::Gain, -6.0), prepare (0, "setBypassed", true),
                                  prepare (0, "setBypassed", false), prepare (1, "setAttribute", 0, 2.0),
                                  prepare (1, "setIntensity", 0.5), prepare (1, "setBypassed", true),
                                  prepare (2, "setAttribute", 0, 0.5) };

    // Once, so that lazily made notification state exists before counting.
    t.at.call ([&] { for (auto& c : calls) c.object->callFunction (c.index, c.args, c.numArgs); });

    // Sized before the measurement so that storing a result allocates nothing. A -1 left over
    // would mean that the call was never measured.
    std::vector<int> allocations (calls.size(), -1);
    t.at.call ([&]
    {
        for (size_t i = 0; i < calls.size(); ++i)
        {
            // One counter for each call, created inside the loop, so a failure names the setter
            // that allocated.
            ScopedAllocationCount count;
            calls[i].object->callFunction (calls[i].index, calls[i].args, calls[i].numArgs);
            // Read while the counting scope is still open.
            allocations[i] = allocationCount.load();
        }
    });

    // Checked after the audio-thread call has returned, which keeps the test macros out of the
    // measured code.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ (allocations[i], 0) << "call " << i;

    // Shows that the setters did their work. A call that was refused on the audio thread would
    // also have allocated nothing.
    EXPECT_FLOAT_EQ (t.gain->getAttribute (GainEffect::Gain), -6.0f);
    EXPECT_FLOAT_EQ (dynamic_cast<Modulation*> (t.lfo1)->getIntensity(), 0.5f);
    EXPECT_TRUE (t.lfo1->isBypassed());
}

TEST (ModuleHandles, SettersFromNoteCallbacksAndAnotherThreadAtOnce)
{
    // The note callback and a second thread write different values to the same modules while audio
    // runs. The test asks that the calls survive this and that each value ends as one that was
    // really written.
    HandleTree t;
    const auto outcome = t.compile ("const var fx = Synth.getEffect(\"Gain1\");\n"
                                    "const var lfo = Synth.getModulator(\"LFO1\");\n"
                                    "Probe.record(fx);\n"
                                    "Probe.record(lfo);\n",
                                    "function onNoteOn()\n{\n"
                                    "\tfx.setAttribute(fx.Gain, -6.0);\n"
                                    "\tlfo.setIntensity(0.25);\n"
                                    "\tfx.setBypassed(false);\n"
                                    "}\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    const auto fx = t.value (0), lfo = t.value (1);
    t.block();

    std::atomic<bool> stop { false };
    // Nothing between here and the join may leave the test early, such as a fatal ASSERT:
    // destroying a thread that has not been joined terminates the program.
    std::thread other ([&]
    {
        while (! stop.load())
        {
            // The values differ from the callback's -6.0 and 0.25, so the final state shows which
            // writer came last.
            call (fx, "setAttribute", { (int) GainEffect::Gain, -3.0 });
            call (lfo, "setIntensity", { 0.75 });
            call (fx, "getAttribute", { (int) GainEffect::Gain });
            call (lfo, "getIntensity");
            call (fx, "isBypassed");
        }
    });

    // Sixty blocks, each starting a note between 60 and 71 and ending it at sample 256, so the
    // callback runs against the other thread again and again.
    for (int i = 0; i < 60; ++i)
        t.block (midiOf ({ { juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100), 0 },
                           { juce::MidiMessage::noteOff (1, 60 + i % 12), 256 } }));

    // Must come before the join, as the thread's loop has no other way to end.
    stop = true;
    other.join();

    const float g = t.gain->getAttribute (GainEffect::Gain);
    // Either writer may have been last, so both values are accepted, but no mixture of them. The
    // gain is compared with a small tolerance.
    EXPECT_TRUE (std::abs (g + 6.0f) < 1e-3f || std::abs (g + 3.0f) < 1e-3f) << g;
    const float intensity = dynamic_cast<Modulation*> (t.lfo1)->getIntensity();
    // 0.25 and 0.75 are exact as floats, so they can be compared without a tolerance.
    EXPECT_TRUE (intensity == 0.25f || intensity == 0.75f) << intensity;
    // The other thread only reads the bypass state and the callback sets it to false, so no order
    // of the calls can leave the effect bypassed.
    EXPECT_FALSE (t.gain->isBypassed());
}

TEST (ModuleHandles, FilterModesAreConstantsOnly)
{
    HandleTree t;
    const auto outcome = t.compile ("const var f = Engine.getFilterModeList();\n"
                                    "Probe.record(f);\n"
                                    "Probe.record([f.LowPass, f.MoogLP, f.RingMod]);\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    auto* modes = t.recorded<ScriptingEffect::FilterModeObject> (0);
    ASSERT_NE (modes, nullptr);
    // The object carries names with values and nothing to call: 18 constants and an empty method
    // list. A new filter mode has to be counted here.
    EXPECT_EQ (modes->getConstantNames().size(), 18);
    EXPECT_TRUE (modes->getMethodNames().isEmpty());
    EXPECT_EQ (t.value (1).toString(), juce::var (juce::Array<juce::var> { 0, 8, 17 }).toString());
}
} // namespace ModuleHandlesTest
