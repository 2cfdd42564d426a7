// The effect slot: its list, loading and clearing, rendering and fading the hosted effect, its
// state, and swapping while a render thread plays.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/AudioProcessorWrapper.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/EmptyFX.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/RouteEffect.h"
#include "vq_modules/effects/SlotFX.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace SlotFXTest
{

using namespace ovra;
using namespace ovra::test;

// Drives a SlotFX inside an EffectRig, which owns the processors and feeds them blocks, and
// compares what comes out with the input or with the same effect rendered in a second rig. Signals
// come from seeded generators, so two rigs can be given identical samples and compared for exact
// equality. Effects are replaced through setEffect and clearEffect. DeletionWatch counts the
// replaced ones as they go, which happens later on the message loop, so those tests pump the loop
// before they read the counts. The last test does all this against a second thread that renders
// under a try-lock.
StereoSignal noise (int n, int seed)
{
    juce::Random r (seed);
    auto s = silence (n);
    for (auto& channel : s)
        for (auto& x : channel)
            x = r.nextFloat() - 0.5f;
    return s;
}

/** Counts the deletions of the processors it watches and where they happened. */
struct DeletionWatch : public Processor::DeleteListener
{
    void watch (Processor* p) { p->addDeleteListener (this); }

    void processorDeleted (Processor*) override
    {
        // Counts each deletion whatever the thread, so a test can wait for the total first and
        // then ask whether part of it happened off the message thread.
        ++deleted;
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++deletedElsewhere;
    }

    void childProcessorsChanged (bool) override {}

    // Atomic because a deletion on another thread would write these while the test thread polls
    // them.
    std::atomic<int> deleted { 0 }, deletedElsewhere { 0 };
};

// An unloaded slot is never without a child: it holds an EmptyFX, so callers need no null check.
// The effect index is still -1, although "EmptyFX" has a place of its own in the list.
TEST (SlotFX, ANewSlotHostsAnEmptyEffectAndListsSeventeenTypes)
{
    EffectRig rig;
    auto& slot = rig.add<SlotFX> ("FX");

    ASSERT_NE (slot.getCurrentEffect(), nullptr);
    EXPECT_EQ (slot.getCurrentEffect()->getId(), "FX_Empty");
    EXPECT_NE (dynamic_cast<EmptyFX*> (slot.getCurrentEffect()), nullptr);
    EXPECT_TRUE (slot.isEmpty());
    EXPECT_EQ (slot.getCurrentEffectIndex(), -1);
    EXPECT_EQ (slot.getNumChildProcessors(), 1);
    // The slot has one child and answers with it even for index 5.
    EXPECT_EQ (slot.getChildProcessor (5), slot.getCurrentEffect());
    EXPECT_EQ (slot.getAttribute (0), -1.0f);

    EXPECT_EQ (slot.getEffectList(),
               juce::StringArray ({ "CurveEq", "SimpleReverb", "SimpleGain", "Convolution", "Delay", "Limiter", "Degrade",
                                    "Chorus", "PhaseFX", "GainCollector", "Saturator", "ScriptFX", "EmptyFX", "Dynamics",
                                    "Analyser", "ShapeFX", "MidiMetronome" }));
    EXPECT_EQ (SlotFX::Constrainer().getDescription(), "No poly FX");

    const auto in = noise (1024, 3);
    // Exact equality: the empty effect must leave the samples untouched, not merely close.
    EXPECT_EQ (rig.process (in, 256), in);
}

// A refused type is not a no-op. setEffect returns false and the effect that was loaded is gone,
// replaced by the empty one.
TEST (SlotFX, TypesItCannotHostLeaveItEmpty)
{
    EffectRig rig;
    auto& slot = rig.add<SlotFX> ("FX");
    ASSERT_TRUE (slot.setEffect ("Delay"));

    // Refused by the constrainer, unknown, empty, or in another case.
    for (auto* type : { "StereoFX", "RouteFX", "SlotFX", "PolyphonicFilter", "PolyScriptFX", "AudioProcessorWrapper",
                        "PolyshapeFX", "HarmonicFilter", "HarmonicFilterMono", "", "delay", "NoSuchFX" })
    {
        // Loaded anew for each type. Otherwise the slot would already be empty from the previous
        // refusal and the checks below would prove nothing.
        ASSERT_TRUE (slot.setEffect ("Chorus"));
        EXPECT_FALSE (slot.setEffect (type)) << type;
        EXPECT_TRUE (slot.isEmpty()) << type;
        EXPECT_EQ (slot.getCurrentEffectIndex(), -1) << type;
        EXPECT_EQ (slot.getCurrentEffect()->getId(), "FX_Empty") << type;
    }

    // The script effect is a master effect the slot may host.
    EXPECT_TRUE (slot.setEffect ("ScriptFX"));
}

TEST (SlotFX, LoadingClearingAndLoadingAgainHostsANewEffect)
{
    EffectRig rig;
    auto& slot = rig.add<SlotFX> ("FX");
    DeletionWatch watch;
    // The initial empty effect is watched too, since loading the first Delay replaces it.
    watch.watch (slot.getCurrentEffect());

    ASSERT_TRUE (slot.setEffect ("Delay"));
    auto* first = slot.getCurrentEffect();
    EXPECT_EQ (first->getId(), "FX_Delay");
    EXPECT_EQ (first->getType(), DelayEffect::getClassType());
    EXPECT_EQ (first->getParentProcessor (false), &slot);
    EXPECT_EQ (first->getSampleRate(), 44100.0) << "prepared with the slot's values";
    EXPECT_FALSE (slot.isEmpty());
    // Position in the effect list counted from zero: CurveEq 0, SimpleReverb 1, SimpleGain 2,
    // Convolution 3, Delay 4.
    EXPECT_EQ (slot.getCurrentEffectIndex(), 4);

    EXPECT_TRUE (slot.setEffect ("Delay"));
    EXPECT_EQ (slot.getCurrentEffect(), first) << "the same type changes nothing";

    watch.watch (first);
    // A weak reference, because the old effect may be deleted before the comparison below. A raw
    // pointer could then equal the new effect's address if the memory were reused, while the weak
    // one reads as null.
    juce::WeakReference<Processor> firstRef (first);
    slot.clearEffect();
    EXPECT_TRUE (slot.isEmpty());
    EXPECT_EQ (slot.getCurrentEffect()->getId(), "FX_Empty");

    ASSERT_TRUE (slot.setEffect ("Delay"));
    EXPECT_NE (slot.getCurrentEffect(), firstRef.get());
    EXPECT_EQ (slot.getCurrentEffect()->getId(), "FX_Delay");

    // Two watched effects have been replaced by now, the initial empty one and the first Delay.
    // The empty effect from clearEffect and the second Delay were not watched, so the count stops
    // at 2.
    EXPECT_TRUE (pumpUntil ([&] { return watch.deleted.load() == 2; }));
    EXPECT_EQ (watch.deletedElsewhere.load(), 0);
}

TEST (SlotFX, AHostedEffectSoundsAsItWouldStandingAlone)
{
    EffectRig slotRig, aloneRig;
    auto& slot = slotRig.add<SlotFX> ("FX");
    ASSERT_TRUE (slot.setEffect ("Delay"));
    auto& alone = aloneRig.add<DelayEffect> ("fx");

    // Both delays need the same settings, as the outputs are compared bit for bit.
    for (auto* d : { static_cast<Processor*> (slot.getCurrentEffect()), static_cast<Processor*> (&alone) })
    {
        d->setAttribute (DelayEffect::TempoSync, 0.0f, juce::dontSendNotification);
        d->setAttribute (DelayEffect::DelayTimeLeft, 5.0f, juce::dontSendNotification);
        d->setAttribute (DelayEffect::Mix, 0.7f, juce::dontSendNotification);
    }

    const auto in = noise (4096, 5);
    const auto out = slotRig.process (in, 512);
    EXPECT_EQ (out, aloneRig.process (in, 512));
    // Without this the test would also pass if both delays let the signal through unchanged.
    EXPECT_NE (out, in);
}

TEST (SlotFX, BypassingTheSlotFadesTheHostedEffect)
{
    EffectRig slotRig, aloneRig;
    auto& slot = slotRig.add<SlotFX> ("FX");
    ASSERT_TRUE (slot.setEffect ("SimpleGain"));
    auto& alone = aloneRig.add<GainEffect> ("fx");

    for (auto* g : { static_cast<Processor*> (slot.getCurrentEffect()), static_cast<Processor*> (&alone) })
        g->setAttribute (GainEffect::Gain, -12.0f, juce::dontSendNotification);

    // Twenty blocks of 512 samples, ten for each side of the bypass change, so the change falls on
    // a block boundary.
    const auto in = noise (512 * 20, 9);
    // With second false it returns samples 0 to 5119, with second true samples 5120 to 10239, for
    // both channels.
    auto firstHalf = [&] (const StereoSignal& s, bool second) {
        StereoSignal part (2);
        for (int c = 0; c < 2; ++c)
            part[(size_t) c].assign (s[(size_t) c].begin() + (second ? 512 * 10 : 0),
                                     s[(size_t) c].begin() + (second ? 512 * 20 : 512 * 10));
        return part;
    };

    EXPECT_EQ (slotRig.process (firstHalf (in, false), 512), aloneRig.process (firstHalf (in, false), 512));

    slot.setBypassed (true, juce::dontSendNotification);
    alone.setBypassed (true, juce::dontSendNotification);
    EXPECT_FALSE (slot.isSoftBypassed()) << "the change waits for the next block";
    // Called by hand only so that the state can be read before a block runs. The effect standing
    // alone gets no such call, and the equal outputs below show that the early call does not alter
    // the fade.
    slot.applyPendingSoftBypass(); // as the next block does first
    EXPECT_TRUE (slot.isSoftBypassed());
    EXPECT_EQ (slot.getSoftBypassState(), MasterEffectProcessor::Active) << "the slot's own state stays active";

    const auto faded = slotRig.process (firstHalf (in, true), 512);
    EXPECT_EQ (faded, aloneRig.process (firstHalf (in, true), 512));

    // Eight blocks of fade at 44100 Hz and 512 samples, then the dry signal.
    EXPECT_FALSE (slot.isSoftBypassed());
    EXPECT_EQ (slot.getCurrentEffect()->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    // The fade takes 8 * 512 = 4096 samples, so the tenth block (4608 to 5119) lies wholly after
    // it. Every 17th sample is compared with the dry input.
    for (size_t i = 512 * 9; i < 512 * 10; i += 17)
        EXPECT_EQ (faded[0][i], firstHalf (in, true)[0][i]);

    // A slot that is bypassed keeps what it loads silent.
    ASSERT_TRUE (slot.setEffect ("Chorus"));
    // The new effect starts out bypassed at once, with no block rendered and so no fade.
    EXPECT_EQ (slot.getCurrentEffect()->getSoftBypassState(), MasterEffectProcessor::Bypassed);
}

TEST (SlotFX, ASlotTreeRestoresItsHostedEffectWithItsState)
{
    EffectRig rig;
    auto& saved = rig.add<SlotFX> ("FX");
    ASSERT_TRUE (saved.setEffect ("Chorus"));
    saved.getCurrentEffect()->setAttribute (ChorusEffect::Rate, 0.25f, juce::dontSendNotification);
    saved.getCurrentEffect()->setAttribute (ChorusEffect::Feedback, 0.75f, juce::dontSendNotification);
    const auto state = saved.exportAsValueTree();

    const auto children = state.getChildWithName ("ChildProcessors");
    ASSERT_EQ (children.getNumChildren(), 1);
    EXPECT_EQ (children.getChild (0)["Type"].toString(), "Chorus");

    // Given the same ID as the saved slot, so that the exported trees can be equivalent. A Delay
    // is loaded first to show that restoring replaces what is there.
    auto& restored = rig.add<SlotFX> ("FX");
    ASSERT_TRUE (restored.setEffect ("Delay"));
    restored.restoreFromValueTree (state);
    ASSERT_FALSE (restored.restoreWasRefused());
    EXPECT_EQ (restored.getCurrentEffect()->getType(), ChorusEffect::getClassType());
    // 0.25 and 0.75 are exact in binary, so the values can be compared without a tolerance.
    EXPECT_EQ (restored.getCurrentEffect()->getAttribute (ChorusEffect::Rate), 0.25f);
    EXPECT_EQ (restored.getCurrentEffect()->getAttribute (ChorusEffect::Feedback), 0.75f);
    EXPECT_TRUE (restored.exportAsValueTree().isEquivalentTo (state));

    // A tree without a hosted effect empties the slot.
    auto empty = state.createCopy();
    // getChildWithName returns a handle to the same underlying node, so removing its children
    // edits the copied tree. The deep copy leaves state as it was.
    empty.getChildWithName ("ChildProcessors").removeAllChildren (nullptr);
    restored.restoreFromValueTree (empty);
    EXPECT_TRUE (restored.isEmpty());
}

TEST (SlotFX, SlotRouteAndWrapperRenderWithoutAllocating)
{
    EffectRig rig;
    auto& slot = rig.add<SlotFX> ("FX");
    ASSERT_TRUE (slot.setEffect ("Delay"));
    auto& route = rig.add<RouteEffect> ("route");
    // Asks the matrix for peak values so that this work is part of the counted blocks as well.
    route.getMatrix().setWantsPeakValues (true);
    rig.add<AudioProcessorWrapper> ("wrapper");

    // Allocated once, outside the counted scope. The render lambda only refills it, so what is
    // counted comes from the processors.
    juce::AudioSampleBuffer buffer (2, 512);
    auto render = [&] (int numBlocks) {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.25f * (float) ((i + b) % 7) - 0.75f);

            rig.processBlock (buffer);
        }
    };

    // Two blocks ahead of the count, so that work done only at the first blocks is not counted.
    render (2);

    // The hosted delay's fade is rendered in the counted blocks.
    slot.setBypassed (true, juce::dontSendNotification);
    int allocations = -1;

    {
        ScopedAllocationCount counting;
        render (30);
        // Read while the scope is still open and checked after it, which keeps the test macros out
        // of the count.
        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (slot.getCurrentEffect()->getSoftBypassState(), MasterEffectProcessor::Bypassed);
}

TEST (SlotFX, SwappingWhileARenderThreadPlaysIsCleanAndDeletesOnTheMessageThread)
{
    EffectRig rig;
    auto& slot = rig.add<SlotFX> ("FX");
    rig.root->setIsOnAir (true);

    DeletionWatch watch;
    watch.watch (slot.getCurrentEffect());

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioSampleBuffer buffer (2, 512);
        juce::Random r (1);

        while (! stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, r.nextFloat() - 0.5f);

            // As the audio callback does: the audio lock by try-lock, or the block is skipped.
            const juce::ScopedTryLock sl (rig.mc.getLock());

            if (sl.isLocked())
            {
                rig.processBlock (buffer);
                ++blocks;
            }
        }
    });

    const char* types[] = { "Delay", "Chorus", "SimpleGain", "SimpleReverb", "Dynamics", "Saturator" };
    int swaps = 0;

    // Each pass replaces exactly one effect. Neighbouring passes ask for different types (i % 6),
    // and after a clear the slot is empty, so setEffect never meets the type it already hosts.
    // Inside the loop checks are EXPECT, not ASSERT: returning early would destroy a joinable
    // std::thread and end the program.
    for (int i = 0; i < 60; ++i)
    {
        if (i % 7 == 6)
            slot.clearEffect();
        else
            EXPECT_TRUE (slot.setEffect (types[i % 6]));

        ++swaps;
        watch.watch (slot.getCurrentEffect());

        // Toggles on every fifth pass, so that swaps also meet a slot that is bypassed or fading.
        if (i % 5 == 4)
            slot.setBypassed (! slot.isBypassed(), juce::dontSendNotification);

        // Lets pending deletions run between swaps while the other thread goes on rendering.
        runMessageLoopFor (1);
    }

    // Blocks are skipped whenever the lock is taken, so the loop above alone does not guarantee
    // that enough of them were rendered.
    while (blocks.load() < 20)
        std::this_thread::yield();

    stop = true;
    // Joined before the rig and the atomics used by the thread go out of scope.
    audio.join();
    rig.root->setIsOnAir (false);

    // 61 effects were watched, the initial one and one per pass. The last is still hosted, which
    // leaves 60 deletions, the value of swaps.
    EXPECT_TRUE (pumpUntil ([&] { return watch.deleted.load() == swaps; }, 10000));
    EXPECT_EQ (watch.deletedElsewhere.load(), 0);
}

} // namespace SlotFXTest
