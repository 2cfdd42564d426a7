/*
 * Checks the synth container both as the root of the tree and nested in another one, in rendering
 * and in saved state. In the rendering tests a generator produces a constant level, 0.25 per voice
 * at its default settings, so sample values show directly which generators took part. The state
 * tests show that plugin-wide data belongs to the root's tree and that a nested container neither
 * writes nor restores it. Child indexes 0 to 3 are internal chains, so generators start at index
 * 4.
 */
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "tests/support/MessageLoop.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

using test::SineSynth;
using test::SynthTree;

// The container's handler takes ownership, so the returned pointer is for inspection only. The
// generator gets its default processors before it joins the tree.
SineSynth* addDcSynth (SynthTree& t, ModulatorSynthChain& container, const juce::String& id)
{
    auto* s = new SineSynth (&t.mc, id, 4, true);
    s->addProcessorsWhenEmpty();
    container.getHandler()->add (s, nullptr);
    return s;
}

TEST (ModulatorSynthChain, IdentityAndChildren)
{
    SynthTree t (2);
    auto& root = *t.root;

    EXPECT_EQ (root.getType().toString(), "SynthChain");
    EXPECT_EQ (root.getName(), "Container");
    EXPECT_TRUE (root.getPitchModulatorChain()->isBypassed());
    EXPECT_TRUE (root.isChainDisabled (ModulatorSynth::PitchModulation));
    // Four internal chains and the one generator. The handler counts generators alone, so its
    // index 0 is child index 4 and its index 1 is already past the end.
    EXPECT_EQ (root.getNumChildProcessors(), 5);
    EXPECT_EQ (root.getChildProcessor (4), t.synth);
    EXPECT_EQ (root.getChildProcessor (5), nullptr);
    EXPECT_EQ (root.getHandler()->getProcessor (1), nullptr);
    EXPECT_EQ (t.synth->getParentProcessor (false), &root);
    EXPECT_TRUE (t.synth->isRootChain() == false && root.isRootChain());

    // A sibling that is not a child appends.
    auto* second = new SineSynth (&t.mc, "second", 2);
    auto* first = new SineSynth (&t.mc, "first", 2);
    root.getHandler()->add (second, nullptr);
    // Goes in ahead of t.synth, while second was appended. The order is now first at 4, t.synth at
    // 5 and second at 6, which makes seven children before the removal below.
    root.getHandler()->add (first, t.synth);
    EXPECT_EQ (root.getChildProcessor (4), first);
    EXPECT_EQ (root.getChildProcessor (6), second);

    root.getHandler()->remove (first);
    EXPECT_EQ (root.getNumChildProcessors(), 6);
}

TEST (ModulatorSynthChain, ChildrenRenderIntoItAndSuspendedOnesDoNot)
{
    SynthTree t (4, true);
    auto* nested = new ModulatorSynthChain (&t.mc, "nested", 16);
    t.root->getHandler()->add (nested, nullptr);
    auto* inner = addDcSynth (t, *nested, "inner");

    // One note starts a voice in the root's own generator and one in the nested generator: 0.25 +
    // 0.25 = 0.5.
    const auto& both = t.render (64, { SynthTree::noteOn (60, 0, 1) });
    EXPECT_FLOAT_EQ (both.getSample (0, 10), 0.5f);
    EXPECT_EQ (t.root->getNumActiveVoices(), 2);

    // Suspending takes the generator out of the mix but does not stop its voice. That is why the
    // level returns to 0.5 further down without a new note-on.
    inner->setSuspended (true);
    const auto& one = t.render (64);
    EXPECT_FLOAT_EQ (one.getSample (0, 10), 0.25f);
    EXPECT_EQ (t.root->getNumActiveVoices(), 2); // its voice keeps its state
    EXPECT_TRUE (inner->getSineVoice (0)->isActive());

    inner->setSuspended (false);
    EXPECT_FLOAT_EQ (t.render (64).getSample (0, 10), 0.5f);

    t.root->setSuspended (true);
    // -1 means that no sample differs from zero, so a suspended root silences the whole tree.
    EXPECT_EQ (test::firstNonZero (t.render (64), 0), -1);
    EXPECT_FALSE (t.root->isRenderingNeeded());
}

TEST (ModulatorSynthChain, ChannelFilterOnTheRootOnly)
{
    SynthTree t (4, true);
    // Bit n stands for channel n, so 1 << 1 gives 2. The mask 1 used further down sets bit 0 alone
    // and still lets channel 2 through.
    t.root->setActiveChannels (1 << 1); // channel 1 only
    EXPECT_EQ (t.root->getActiveChannels(), 2);

    t.render (64, { SynthTree::noteOn (60, 0, 1, 2) });
    // The filtered event stays in the buffer, marked as ignored, and is not removed from it.
    EXPECT_TRUE (t.events.getEvent (0).isIgnored());
    EXPECT_EQ (t.root->getNumActiveVoices(), 0);

    t.render (64, { SynthTree::noteOn (60, 0, 2, 1) });
    EXPECT_EQ (t.root->getNumActiveVoices(), 1);

    // A nested container does not filter.
    t.root->setActiveChannels (1);
    auto* nested = new ModulatorSynthChain (&t.mc, "nested", 16);
    t.root->getHandler()->add (nested, nullptr);
    auto* inner = addDcSynth (t, *nested, "inner");
    // This mask would shut out channel 2 if it were applied. The note below is on channel 2 and
    // still starts a voice in inner.
    nested->setActiveChannels (1 << 1);

    t.render (64, { SynthTree::noteOn (64, 0, 3, 2) });
    EXPECT_EQ (inner->getNumActiveVoices(), 1);
}

TEST (ModulatorSynthChain, StereoPathIgnoresTheMatrix)
{
    SynthTree t (4, true);
    auto* nested = new ModulatorSynthChain (&t.mc, "nested", 16);
    t.root->getHandler()->add (nested, nullptr);
    auto* inner = addDcSynth (t, *nested, "inner");
    // Fully left, so the two channels differ and a swap would be noticeable.
    inner->setBalance (-1.0f);
    // Takes the root's own generator out, leaving inner as the sole source of the output.
    t.synth->setBypassed (true, juce::dontSendNotification);
    t.synth->setSuspended (true);

    auto& m = nested->getMatrix();
    // Crosses the channels: if the matrix were applied here, the signal would move from channel 0
    // to channel 1.
    m.clearAllConnections();
    m.addConnection (0, 1);
    m.addConnection (1, 0);
    m.setWantsPeakValues (true);

    const auto& out = t.render (64, { SynthTree::noteOn (60, 0, 1) });
    // Full left raises the constant level by the square root of 2, from 0.25 to about 0.354, and
    // leaves nothing on the right.
    EXPECT_NEAR (out.getSample (0, 20), 0.25f * std::sqrt (2.0f), 1.0e-6f);
    EXPECT_EQ (out.getSample (1, 20), 0.0f);
    EXPECT_EQ (m.getPeakValue (true, 0), 0.0f); // no level values on this path
}

TEST (ModulatorSynthChain, MultiChannelLevelsAreAbsolutePeaks)
{
    SynthTree t (4, true);
    auto* nested = new ModulatorSynthChain (&t.mc, "nested", 16);
    t.root->getHandler()->add (nested, nullptr);
    // Four source channels take the container off the plain stereo path, so its matrix is used and
    // can report levels.
    nested->getMatrix().setNumSourceChannels (4);
    auto* inner = addDcSynth (t, *nested, "inner");
    inner->setAttribute (ModulatorSynth::Gain, -0.5f, juce::dontSendNotification); // an inverted signal
    t.synth->setSuspended (true);

    auto& m = nested->getMatrix();
    m.setWantsPeakValues (true);

    const auto& out = t.render (64, { SynthTree::noteOn (60, 0, 1) });
    // The output keeps its negative sign while the peaks below read 0.5. A peak taken as a plain
    // maximum would miss an inverted signal.
    EXPECT_FLOAT_EQ (out.getSample (0, 30), -0.5f);
    EXPECT_FLOAT_EQ (m.getPeakValue (true, 0), 0.5f);
    EXPECT_FLOAT_EQ (m.getPeakValue (true, 1), 0.5f);
    // The generator feeds channels 0 and 1, so the additional source channel stays at 0.
    EXPECT_FLOAT_EQ (m.getPeakValue (true, 2), 0.0f);
    EXPECT_FLOAT_EQ (m.getPeakValue (false, 0), 0.5f);
}

TEST (ModulatorSynthChain, RootStateHoldsThePluginWideData)
{
    SynthTree t (2);
    t.root->setPackageName ("Package");
    t.root->getMacroControlData (2)->setMacroName ("Cutoff");
    t.root->getMacroControlData (2)->setValue (64.0f);

    // Shares the controller with the root, yet its own export further down must hold none of the
    // plugin-wide parts.
    auto* nested = new ModulatorSynthChain (&t.mc, "nested", 16);
    t.root->getHandler()->add (nested, nullptr);

    const auto v = t.root->exportAsValueTree();
    EXPECT_EQ (v.getProperty ("packageName").toString(), "Package");
    EXPECT_TRUE (v.getChildWithName ("macro_controls").isValid());
    EXPECT_TRUE (v.getChildWithName ("MidiAutomation").isValid());
    EXPECT_TRUE (v.getChildWithName ("MPEData").isValid());
    EXPECT_EQ (v.getChildWithName ("macro_controls").getChild (2).getProperty ("name").toString(), "Cutoff");

    const auto n = nested->exportAsValueTree();
    for (auto id : { "macro_controls", "MidiAutomation", "MPEData" })
        EXPECT_FALSE (n.getChildWithName (id).isValid()) << id;
    EXPECT_FALSE (n.hasProperty ("packageName"));

    // Macros come back through their own load, the package name through the restore.
    test::SynthTestMainController other;
    // A second controller with an empty root, so whatever is found in it afterwards came from the
    // saved state.
    other.root = std::make_unique<ModulatorSynthChain> (&other, "Master Chain", 256);
    other.root->loadMacrosFromValueTree (v);
    EXPECT_EQ (other.root->getMacroControlData (2)->getMacroName(), "Cutoff");
    EXPECT_EQ (other.root->getMacroControlData (2)->getCurrentValue(), 64.0f);

    // The test generator is not in the factory, so only the nested container comes back.
    auto copy = v.createCopy();
    // Refers to the same data as copy, so removing children here changes the tree that is restored
    // below.
    auto children = copy.getChildWithName ("ChildProcessors");

    // Runs backwards because a removal shifts the later indexes. With six children it visits 5 and
    // 4 and stops before the internal chains at 0 to 3. The nested container is kept for its type,
    // the generator goes.
    for (int i = children.getNumChildren(); --i >= 4;)
        if (children.getChild (i).getProperty ("Type").toString() != "SynthChain")
            children.removeChild (i, nullptr);

    copy.removeChild (copy.getChildWithName ("MPEData"), nullptr);

    other.root->restoreFromValueTree (copy);
    // An ASSERT, since a refused restore would leave nothing for the checks on the children below.
    // The message gives the reason.
    ASSERT_FALSE (other.root->restoreWasRefused()) << other.root->getLastRestoreResult().getErrorMessage();
    EXPECT_EQ (other.root->getPackageName(), "Package");
    EXPECT_FALSE (other.isMpeEnabled());
    ASSERT_EQ (other.root->getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (other.root->getChildProcessor (4)->getId(), "nested");
    // The restored container is linked to the new root, not to the one it was exported from.
    EXPECT_EQ (other.root->getChildProcessor (4)->getParentProcessor (false), other.root.get());
}

TEST (ModulatorSynthChain, OnlyTheRootRestoresThePluginWideState)
{
    SynthTree t (2);
    // The MPE state belongs to the controller, so the root and the nested container below would
    // both change the same object.
    auto& mpe = t.mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData();
    mpe.setMpeMode (true);

    // Not added to the tree; it merely uses the same controller. Its state has no "MPEData", and
    // restoring it must not be taken as a wish to switch MPE off.
    ModulatorSynthChain nested (&t.mc, "nested", 16);
    nested.restoreFromValueTree (nested.exportAsValueTree());
    ASSERT_FALSE (nested.restoreWasRefused());
    EXPECT_TRUE (t.mc.isMpeEnabled());

    // The root's state without "MPEData" switches MPE off.
    auto v = t.root->exportAsValueTree();
    auto children = v.getChildWithName ("ChildProcessors");
    children.removeChild (children.getNumChildren() - 1, nullptr); // the test generator is not in the factory
    v.removeChild (v.getChildWithName ("MPEData"), nullptr);
    t.root->restoreFromValueTree (v);
    ASSERT_FALSE (t.root->restoreWasRefused()) << t.root->getLastRestoreResult().getErrorMessage();
    EXPECT_FALSE (t.mc.isMpeEnabled());
}

TEST (ModulatorSynthChain, MpeMakesEveryChannelARetrigger)
{
    SynthTree t (4, true);
    t.mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData().setMpeMode (true);

    t.render (64, { SynthTree::noteOn (60, 0, 1, 1) });
    // The same note number on another channel. Voice 0 from channel 1 is being killed and voice 1
    // takes over, so with MPE on a repeated note retriggers across channels.
    t.render (64, { SynthTree::noteOn (60, 0, 2, 5) });
    EXPECT_TRUE (t.synth->getSineVoice (0)->isBeingKilled());
    EXPECT_FALSE (t.synth->getSineVoice (1)->isBeingKilled());
}

TEST (ModulatorSynthChain, ResetContainerEmptiesTheRoot)
{
    SynthTree t (2);
    auto& root = *t.root;
    // Moves gain, voice limit, macro name and channel count to values other than those expected
    // after the reset, so each check below proves a change.
    root.setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    root.setAttribute (ModulatorSynth::VoiceLimit, 12.0f, juce::dontSendNotification);
    root.getMacroControlData (0)->setMacroName ("Drive");
    root.getMatrix().setNumSourceChannels (4);

    ProcessorTreeOperations::resetContainer (&root);

    EXPECT_EQ (root.getHandler()->getNumProcessors(), 0);
    EXPECT_EQ (root.getAttribute (ModulatorSynth::Gain), 1.0f);
    EXPECT_EQ (root.getAttribute (ModulatorSynth::VoiceLimit), 64.0f);
    // The default macro names count from 1, so index 0 is called "Macro 1".
    EXPECT_EQ (root.getMacroControlData (0)->getMacroName(), "Macro 1");
    EXPECT_EQ (root.getMatrix().getNumSourceChannels(), 2);

    // The reset also hides the internal chains in the editor, although a new processor starts with
    // Visible set to true.
    for (int i = 0; i < root.getNumInternalChains(); ++i)
        EXPECT_FALSE (root.getChildProcessor (i)->getEditorState (Processor::Visible)) << i;

    // The generator has left the handler but still waits for its deletion. Running the loop here
    // lets that happen while t and its controller still exist.
    test::runMessageLoopFor (50); // the removed generator is deleted on the message thread
}

} // namespace
} // namespace ovra
