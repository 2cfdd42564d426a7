#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "tests/vq_core/effects/TestEffects.h"
#include "vq_core/threading/LockHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace effectProcessorChainTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
struct EffectChainFixture
{
    EffectChainFixture() { chain.prepareToPlay (44100.0, 512); }

    juce::StringArray childIds()
    {
        juce::StringArray r;
        for (int i = 0; i < chain.getNumChildProcessors(); ++i)
            r.add (chain.getChildProcessor (i)->getId());
        return r;
    }

    juce::AudioSampleBuffer ones (int numSamples)
    {
        juce::AudioSampleBuffer b (2, numSamples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, numSamples);
        return b;
    }

    EffectLog log;
    TestMainController mc;
    TestModulationOwner owner { &mc, "synth" };
    EffectProcessorChain chain { &owner, "FX", 256 };
};
} // namespace

TEST (EffectProcessorChainTest, ChildrenAreVoiceThenMonophonicThenMasterEffects)
{
    EffectChainFixture f;
    auto* m1 = new TestMasterEffect (&f.mc, "m1", &f.log);
    f.chain.getHandler()->add (m1, nullptr);
    f.chain.getHandler()->add (new TestMonoEffect (&f.mc, "mono", &f.log), nullptr);
    f.chain.getHandler()->add (new TestVoiceEffect (&f.mc, "voice", &f.log), nullptr);
    f.chain.getHandler()->add (new TestMasterEffect (&f.mc, "m0", &f.log), m1); // before m1

    EXPECT_EQ (f.childIds(), juce::StringArray ({ "voice", "mono", "m0", "m1" }));
    EXPECT_EQ (f.chain.getChildProcessor (4), nullptr);
    EXPECT_EQ (m1->getSampleRate(), 44100.0);
    EXPECT_EQ (m1->getParentProcessor (false), &f.chain);
    EXPECT_EQ (m1->getWorkBuffer(), &f.chain.getWorkBuffer());
    EXPECT_EQ (f.chain.getWorkBuffer().getNumSamples(), 512);
    EXPECT_EQ (f.chain.getTailLength(), 5292);
    EXPECT_EQ (f.chain.getType().toString(), "EffectChain");
    EXPECT_EQ (f.chain.getName(), "FX Chain");

    // Master effects render in list order.
    auto b = f.ones (64);
    f.chain.renderMasterEffects (b);
    EXPECT_EQ (f.log.calls, (std::vector<std::string> { "m0", "m1" }));
    EXPECT_FLOAT_EQ (b.getSample (1, 10), 0.25f);
    EXPECT_FLOAT_EQ (f.chain.getLevelValue (Processor::LeftOutput), 0.25f);

    // Moving: the first up changes nothing, down swaps it with the second; the last further down nothing.
    auto* m0 = f.chain.masterEffects[0];
    f.chain.getHandler()->moveProcessor (m0, -1);
    EXPECT_EQ (f.chain.masterEffects[0], m0);
    f.chain.getHandler()->moveProcessor (m0, 1);
    EXPECT_EQ (f.chain.masterEffects[1], m0);
    f.chain.getHandler()->moveProcessor (m0, 1);
    EXPECT_EQ (f.chain.masterEffects[1], m0);

    f.chain.getHandler()->remove (m0);
    EXPECT_EQ (f.childIds(), juce::StringArray ({ "voice", "mono", "m1" }));
}

TEST (EffectProcessorChainTest, MonophonicEffectsRunInPiecesOfSixtyFourSamples)
{
    EffectChainFixture f;
    auto* mono = new TestMonoEffect (&f.mc, "mono", &f.log);
    f.chain.getHandler()->add (mono, nullptr);

    auto b = f.ones (256);
    mono->renderSubBlock (b, 8, 200);
    EXPECT_EQ (f.log.pieces, (std::vector<int> { 64, 64, 64, 8 }));
    EXPECT_FLOAT_EQ (mono->getLevelValue (Processor::LeftOutput), 1.0f);

    f.log.pieces.clear();
    auto* voice = new TestVoiceEffect (&f.mc, "voice", &f.log);
    f.chain.getHandler()->add (voice, nullptr);
    f.chain.renderVoice (3, b, 0, 136);
    EXPECT_EQ (f.log.pieces, (std::vector<int> { 64, 64, 8 }));
    EXPECT_EQ (f.log.calls.back(), "voice:3");
}

TEST (EffectProcessorChainTest, SoftBypassFadesFromWetToDryOverTheRampBlocks)
{
    EffectChainFixture f;
    auto* m = new TestMasterEffect (&f.mc, "m", &f.log);
    m->gain = 0.0f; // fully wet is silence, fully dry is 1
    f.chain.getHandler()->add (m, nullptr);
    f.chain.prepareToPlay (44100.0, 4410); // floor (44100 / 4410 x 0.1) = 1 block of ramp

    auto b = f.ones (4410);
    f.chain.renderMasterEffects (b);
    EXPECT_EQ (b.getSample (0, 100), 0.0f);

    // The change waits for the next block, which takes it before it renders.
    m->setBypassed (true, juce::dontSendNotification);
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Active);
    m->applyPendingSoftBypass();
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Fading);
    EXPECT_TRUE (m->isSoftBypassed());

    b = f.ones (4410);
    f.chain.renderMasterEffects (b);
    // g goes from 1 to 0 across the block: wet x g + dry x (1 - g)
    EXPECT_NEAR (b.getSample (0, 0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 2205), 0.5f, 1.0e-3f);
    EXPECT_NEAR (b.getSample (1, 4409), 1.0f, 1.0e-3f);
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Bypassed);

    const auto before = f.log.calls.size();
    b = f.ones (4410);
    f.chain.renderMasterEffects (b); // a bypassed effect is not rendered
    EXPECT_EQ (f.log.calls.size(), before);
    EXPECT_EQ (b.getSample (0, 7), 1.0f);

    m->setBypassed (false, juce::dontSendNotification);
    m->applyPendingSoftBypass();
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Fading);
    EXPECT_FALSE (m->isSoftBypassed());
    EXPECT_EQ (m->updateSoftBypass (false, false), 1.0f);
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Active);
}

TEST (EffectProcessorChainTest, ABypassFromAnotherThreadNeverWaitsForTheAudioLockAndLandsAtTheNextBlock)
{
    // Scripts bypass effects from their control callbacks. A thread that took the audio lock
    // for it could lose the processor while holding it, and every block the audio thread
    // rendered meanwhile would be silent: the change must not wait for the lock at all.
    EffectChainFixture f;
    auto* m = new TestMasterEffect (&f.mc, "m", &f.log);
    m->gain = 0.0f;
    f.chain.getHandler()->add (m, nullptr);
    f.chain.prepareToPlay (44100.0, 4410);

    for (const bool bypass : { true, false, true })
    {
        juce::WaitableEvent changed;

        // Held as the audio thread holds it while it renders.
        auto audio = std::make_unique<LockHelpers::SafeLock> (&f.mc, LockHelpers::AudioLock);
        std::thread script ([&] {
            m->setBypassed (bypass, juce::dontSendNotification);
            changed.signal();
        });

        // A change that waited for the lock would still be waiting when the minute is over.
        EXPECT_TRUE (changed.wait (60000)) << "setBypassed waited for the audio lock";
        audio.reset();
        script.join();

        auto b = f.ones (4410);
        f.chain.renderMasterEffects (b);
        EXPECT_EQ (m->getSoftBypassState(), bypass ? MasterEffectProcessor::Bypassed : MasterEffectProcessor::Active);
        EXPECT_NEAR (b.getSample (0, 2205), 0.5f, 1.0e-3f) << "the block that takes the change fades over its length";
    }

    // A caller that holds the audio lock itself (a restore, a preparation) changes it at once.
    {
        const LockHelpers::SafeLock audio (&f.mc, LockHelpers::AudioLock);
        m->setBypassed (false, juce::dontSendNotification);
        EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Fading);
    }

    // A reset follows the flag at once, whatever change is still waiting.
    m->setBypassed (true, juce::dontSendNotification);
    f.chain.resetMasterEffects();
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    auto b = f.ones (4410);
    f.chain.renderMasterEffects (b);
    EXPECT_EQ (m->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    EXPECT_EQ (b.getSample (0, 100), 1.0f) << "dry";
}

TEST (EffectProcessorChainTest, TailsCountDownAndAreClearedWhenTheFadeIsOver)
{
    EffectChainFixture f;
    auto* noTail = new TestMasterEffect (&f.mc, "dry", &f.log, false);
    f.chain.getHandler()->add (noTail, nullptr);
    f.chain.fadeOutMasterEffects();
    EXPECT_EQ (f.chain.getTailCountdown(), -1); // no effect with a tail: nothing happens

    auto* reverb = new TestMasterEffect (&f.mc, "reverb", &f.log, true);
    f.chain.getHandler()->add (reverb, nullptr);
    f.chain.fadeOutMasterEffects();
    EXPECT_EQ (f.chain.getTailCountdown(), 5292);
    EXPECT_TRUE (reverb->isSoftBypassed());

    // 5292 samples with 512-sample blocks: the eleventh block ends the countdown. The fade itself
    // is over after 8 blocks (100 ms of blocks), which bypasses both effects.
    for (int block = 1; block <= 10; ++block)
    {
        auto b = f.ones (512);
        f.chain.renderMasterEffects (b);
    }

    EXPECT_EQ (f.chain.getTailCountdown(), 172);
    EXPECT_EQ (reverb->getSoftBypassState(), MasterEffectProcessor::Bypassed);
    const int reverbCleared = reverb->tailsCleared, dryCleared = noTail->tailsCleared;

    auto b = f.ones (512);
    f.chain.renderMasterEffects (b);
    EXPECT_EQ (f.chain.getTailCountdown(), -1);
    EXPECT_EQ (reverb->tailsCleared, reverbCleared + 1);
    EXPECT_EQ (noTail->tailsCleared, dryCleared); // no tail: not cleared by the kill
    EXPECT_EQ (reverb->getSoftBypassState(), MasterEffectProcessor::Fading); // fading in again
    EXPECT_FALSE (reverb->isSoftBypassed());

    // A countdown that reaches exactly 0 fires in that block.
    f.chain.fadeOutMasterEffects();
    for (int i = 0; i < 5292 / 6; ++i)
    {
        EXPECT_EQ (f.chain.getTailCountdown(), 5292 - 6 * i);
        juce::AudioSampleBuffer small (2, 6);
        small.clear();
        f.chain.renderMasterEffects (small);
    }
    EXPECT_EQ (f.chain.getTailCountdown(), -1);
}

TEST (EffectProcessorChainTest, SilenceTestChecksTheAlignedHeadAndGroupsOfFour)
{
    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    EXPECT_TRUE (EffectProcessor::isSilent (b, 0, 0));
    EXPECT_TRUE (EffectProcessor::isSilent (b, 0, 64));

    b.setSample (1, 63, 1.0f); // among the last four samples, which are not tested
    EXPECT_TRUE (EffectProcessor::isSilent (b, 0, 64));

    b.clear();
    b.setSample (1, 20, 0.02f); // one group's sum of squares 0.0004 > 0.0001
    EXPECT_FALSE (EffectProcessor::isSilent (b, 0, 64));

    b.clear();
    b.setSample (0, 1, 0.002f); // unaligned head: any sample above 0.001
    EXPECT_FALSE (EffectProcessor::isSilent (b, 1, 60));
    b.setSample (0, 1, 0.0009f);
    EXPECT_TRUE (EffectProcessor::isSilent (b, 1, 60));
}

TEST (EffectProcessorChainTest, ABypassedChainRendersNothing)
{
    EffectChainFixture f;
    f.chain.getHandler()->add (new TestMasterEffect (&f.mc, "m", &f.log), nullptr);
    f.chain.getHandler()->add (new TestVoiceEffect (&f.mc, "v", &f.log), nullptr);
    f.chain.setBypassed (true, juce::dontSendNotification);

    auto b = f.ones (64);
    f.chain.renderMasterEffects (b);
    f.chain.renderVoice (0, b, 0, 64);
    EXPECT_TRUE (f.log.calls.empty());
    EXPECT_EQ (b.getSample (0, 0), 1.0f);

    f.chain.fadeOutMasterEffects();
    EXPECT_EQ (f.chain.getTailCountdown(), -1);
}
} // namespace effectProcessorChainTest
