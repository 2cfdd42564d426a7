// The six master effects as the factory makes them: identity, chains, state round trips, and
// rendering without a single allocation.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/DynamicsEffect.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/SaturatorEffect.h"
#include "vq_modules/effects/SimpleReverbEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace masterEffectTypesTest
{

using namespace ovra;
using namespace ovra::test;

// One row of expectations for an effect type. numChains is checked against both the internal
// chains and the child processors, so a child that is not a modulation chain would break the row.
struct TypeCase
{
    const char* type;
    const char* name;
    int numChains;
    bool tail;
    int numParameters;
};

const TypeCase typeCases[] = {
    { "Delay", "Delay", 0, true, 8 },          { "SimpleGain", "Simple Gain", 4, false, 5 },
    { "Chorus", "Chorus", 0, false, 4 },        { "SimpleReverb", "Simple Reverb", 0, true, 6 },
    { "Dynamics", "Dynamics", 0, false, 18 },   { "Saturator", "Saturator", 1, false, 4 },
};

// Makes an effect through the chain's own factory and hands it to the chain, which the returned
// pointer then only refers to. The result is null, and nothing is added, when the product is not a
// master effect; callers check for that.
MasterEffectProcessor* create (EffectRig& rig, const char* type, const juce::String& id)
{
    auto* ft = rig.chain().getFactoryType();
    // The index comes from the shared effects table but is used with the chain's factory type, so
    // both have to number the types alike.
    const int index = FactoryTypeTables::effects().indexOf (type);
    auto* p = dynamic_cast<MasterEffectProcessor*> (ft->createProcessor (index, id));
    if (p != nullptr)
        rig.chain().getHandler()->add (p, nullptr);
    return p;
}

TEST (MasterEffectTypes, TheFactoryMakesEachWithItsIdentityAndChains)
{
    // All six effects gather in this one rig, each with its type name as id, so the ids stay
    // distinct.
    EffectRig rig;

    for (const auto& c : typeCases)
    {
        auto* fx = create (rig, c.type, c.type);
        ASSERT_NE (fx, nullptr) << c.type;
        EXPECT_EQ (fx->getType().toString(), c.type);
        EXPECT_EQ (fx->getName(), c.name);
        EXPECT_EQ (fx->getColour(), juce::Colour (0xff3a6666));
        EXPECT_EQ (fx->hasTail(), c.tail) << c.type;
        EXPECT_EQ (fx->getNumParameters(), c.numParameters) << c.type;
        EXPECT_EQ (fx->getNumInternalChains(), c.numChains) << c.type;
        EXPECT_EQ (fx->getNumChildProcessors(), c.numChains) << c.type;

        // For the types without chains the loop body does not run; the two counts above are their
        // whole check.
        for (int i = 0; i < c.numChains; ++i)
            EXPECT_NE (dynamic_cast<ModulatorChain*> (fx->getChildProcessor (i)), nullptr) << c.type;
    }
}

TEST (MasterEffectTypes, EveryStateComesBackAsItWasSaved)
{
    EffectRig rig;
    // The generator adds 0, 1 or 2 to half the old value, so -12 becomes -6, -5 or -4. A value of
    // 0 or 1 becomes 1 without drawing a number. The seed is fixed, so a failure can be repeated.
    juce::Random r (17);

    for (const auto& c : typeCases)
    {
        auto* fx = create (rig, c.type, "a");
        ASSERT_NE (fx, nullptr);

        // Switch-like values where a parameter is a switch, otherwise something off the default.
        for (int i = 0; i < fx->getNumParameters(); ++i)
            fx->setAttribute (i, fx->getAttribute (i) == 0.0f || fx->getAttribute (i) == 1.0f ? 1.0f : fx->getAttribute (i) * 0.5f + (float) r.nextInt (3),
                              juce::dontSendNotification);

        const auto saved = fx->exportAsValueTree();
        // The second effect has the same id, as the trees are compared whole, but it starts with
        // default parameters. Equality therefore has to come from the restore.
        auto* other = create (rig, c.type, "a");
        other->restoreFromValueTree (saved);
        // A refused restore is ruled out first, so that a difference below points to a value that
        // was lost or altered.
        ASSERT_FALSE (other->restoreWasRefused()) << c.type;
        EXPECT_TRUE (other->exportAsValueTree().isEquivalentTo (saved)) << c.type << "\n"
                                                                        << saved.toXmlString() << other->exportAsValueTree().toXmlString();
    }
}

// The parameter is the block size, which also sets how many blocks the bypass fade lasts.
class MasterEffectAllocations : public ::testing::TestWithParam<int>
{
};

TEST_P (MasterEffectAllocations, AllSixRenderWithoutAllocating)
{
    const int blockSize = GetParam();
    EffectRig rig (44100.0, blockSize);

    auto& gain = rig.add<GainEffect> ("gain");
    // Delay, width and balance are all given values so that the block runs through these stages
    // with real work to do.
    gain.setAttribute (GainEffect::Delay, 3.0f, juce::dontSendNotification);
    gain.setAttribute (GainEffect::Width, 150.0f, juce::dontSendNotification);
    gain.setAttribute (GainEffect::Balance, 30.0f, juce::dontSendNotification);
    auto* panChain = dynamic_cast<ModulatorChain*> (gain.getChildProcessor (GainEffect::BalanceChain));
    // The handler is given the new modulator, and the test keeps no pointer to it. The chain is
    // reached through the effect's child index.
    panChain->getHandler()->add (new FixedTimeVariant (&rig.mc, "pan", Modulation::Mode::Additive, 0.5f), nullptr);

    auto& saturator = rig.add<SaturatorEffect> ("saturator");
    saturator.setAttribute (SaturatorEffect::Saturation, 0.6f, juce::dontSendNotification);
    auto* lfo = new FixedTimeVariant (&rig.mc, "lfo", Modulation::Mode::Gain, 1.0f);
    // The ramp repeats every five samples as 0.5, 0.56, 0.62, 0.68, 0.74, so the saturation amount
    // varies within a block and is not one constant.
    lfo->ramp = [] (int i) { return 0.5f + 0.3f * (float) (i % 5) / 5.0f; };
    dynamic_cast<ModulatorChain*> (saturator.getChildProcessor (0))->getHandler()->add (lfo, nullptr);

    auto& chorus = rig.add<ChorusEffect> ("chorus");
    auto& delay = rig.add<DelayEffect> ("delay");
    auto& reverb = rig.add<SimpleReverbEffect> ("reverb");
    auto& dynamics = rig.add<DynamicsEffect> ("dynamics");
    for (int p : { DynamicsEffect::GateEnabled, DynamicsEffect::CompressorEnabled, DynamicsEffect::LimiterEnabled })
        dynamics.setAttribute (p, 1.0f, juce::dontSendNotification);
    dynamics.setAttribute (DynamicsEffect::CompressorThreshold, -12.0f, juce::dontSendNotification);

    juce::AudioSampleBuffer buffer (2, blockSize);
    juce::Random r (23);
    // Refills the existing buffer in place and allocates nothing itself, so it can also run inside
    // the counted part.
    auto fill = [&] {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, r.nextFloat() - 0.5f);
    };

    fill();
    // One block runs before the counting starts, so whatever the first block alone has to set up
    // stays out of the count.
    rig.processBlock (buffer);

    // Parameter changes (on this thread, before the blocks) that the audio thread takes up: a
    // tempo change, a reverb and a chorus update, a limiter switch and a bypass fade with its
    // tail clearing.
    rig.mc.setBpm (100.0);
    chorus.setAttribute (ChorusEffect::Rate, 0.5f, juce::dontSendNotification);
    reverb.setAttribute (SimpleReverbEffect::RoomSize, 0.4f, juce::dontSendNotification);
    dynamics.setAttribute (DynamicsEffect::LimiterEnabled, 0.0f, juce::dontSendNotification);
    delay.setBypassed (true, juce::dontSendNotification);

    // The start value of -1 makes the check for 0 fail if the count is never read.
    int allocations = -1;
    int blocks = 0;

    {
        // Counting is tied to this inner scope. The result is copied out before the scope ends,
        // and the expectations stay outside because the test framework may allocate.
        ScopedAllocationCount counting;

        // Long enough for the bypass fade (floor (rate / block x 0.1) blocks) to end.
        for (; blocks < 100; ++blocks)
        {
            // The effects process in place, so each block needs new noise; otherwise they would be
            // fed their own output.
            fill();
            rig.processBlock (buffer);
        }

        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
    // The fade takes floor (68.9) = 68 blocks of 64 samples or floor (8.6) = 8 of 512, so 100
    // blocks are enough for both sizes. A larger rate or a smaller block would need a longer loop.
    EXPECT_EQ (delay.getSoftBypassState(), MasterEffectProcessor::Bypassed);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, MasterEffectAllocations, ::testing::Values (64, 512));

// Parameters and the tempo change on this thread while another one renders, as a host and an
// editor do; the output stays finite (and a thread sanitizer build finds no race).
TEST (MasterEffectTypes, ParametersChangeWhileAnotherThreadRenders)
{
    EffectRig rig (44100.0, 256);
    // One parameter and the span its random values are drawn from. The effect belongs to the rig's
    // chain, so the pointer is valid as long as the rig is.
    struct Range
    {
        Processor* effect;
        int index;
        float low, high;
    };

    // The list is filled before the audio thread starts, and that thread does not touch it, so it
    // needs no lock.
    std::vector<Range> ranges;
    auto& delay = rig.add<DelayEffect> ("delay");
    ranges.push_back ({ &delay, DelayEffect::DelayTimeLeft, 0.0f, 40.0f });
    ranges.push_back ({ &delay, DelayEffect::FeedbackRight, 0.0f, 0.9f });
    ranges.push_back ({ &delay, DelayEffect::TempoSync, 0.0f, 1.99f });
    auto& gain = rig.add<GainEffect> ("gain");
    ranges.push_back ({ &gain, GainEffect::Gain, -20.0f, 6.0f });
    ranges.push_back ({ &gain, GainEffect::Delay, 0.0f, 20.0f });
    ranges.push_back ({ &gain, GainEffect::Balance, -100.0f, 100.0f });
    auto& chorus = rig.add<ChorusEffect> ("chorus");
    ranges.push_back ({ &chorus, ChorusEffect::Rate, 0.0f, 1.0f });
    ranges.push_back ({ &chorus, ChorusEffect::Feedback, 0.0f, 1.0f });
    auto& reverb = rig.add<SimpleReverbEffect> ("reverb");
    ranges.push_back ({ &reverb, SimpleReverbEffect::RoomSize, 0.0f, 1.0f });
    ranges.push_back ({ &reverb, SimpleReverbEffect::WetLevel, 0.0f, 1.0f });
    auto& dynamics = rig.add<DynamicsEffect> ("dynamics");
    // Nearly all the dynamics parameters get 0 to 1 here. LimiterAttack is added again below with
    // 0 to 20, so it is in the list twice and is drawn from both spans.
    for (int i = 0; i < DynamicsEffect::numParameters; ++i)
        if (i != DynamicsEffect::CompressorRatio) // a ratio near 0 expands without bound
            ranges.push_back ({ &dynamics, i, 0.0f, 1.0f });
    ranges.push_back ({ &dynamics, DynamicsEffect::CompressorRatio, 1.0f, 8.0f });
    ranges.push_back ({ &dynamics, DynamicsEffect::LimiterAttack, 0.0f, 20.0f });
    auto& saturator = rig.add<SaturatorEffect> ("saturator");
    // The span passes 0 and 1 on both sides, so the saturator also has to stay finite for amounts
    // beyond them.
    ranges.push_back ({ &saturator, SaturatorEffect::Saturation, -0.5f, 1.5f });
    ranges.push_back ({ &saturator, SaturatorEffect::PreGain, -12.0f, 12.0f });

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };

    // The lambda captures by reference: the rig and both flags must outlive the thread, which the
    // join below ensures. The buffer and the generator are its own.
    std::thread audio ([&] {
        juce::AudioSampleBuffer buffer (2, 256);
        juce::Random r (31);

        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, r.nextFloat() - 0.5f);

            rig.processBlock (buffer);

            // The flag is only ever set to false here, so one bad sample in any block is
            // remembered until the end.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite.store (false);
        }
    });

    // A second generator, because juce::Random keeps unguarded state and must not be shared with
    // the audio thread.
    juce::Random r (37);
    const auto end = juce::Time::getMillisecondCounter() + 400;

    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto& range = ranges[(size_t) r.nextInt ((int) ranges.size())];
        // nextFloat stays below 1, so the upper bound itself is not aimed at. For a span of -20 to
        // 6, a draw of 0.5 gives -20 + 0.5 x 26 = -7.
        range.effect->setAttribute (range.index, range.low + r.nextFloat() * (range.high - range.low), juce::dontSendNotification);

        // About one pass in fifty also moves the tempo, to between 60 and 180 bpm, which the
        // synced delay has to follow.
        if (r.nextInt (50) == 0)
            rig.mc.setBpm (60.0 + r.nextFloat() * 120.0);
    }

    // The flag has to be cleared before the join, or the audio loop would never end. The result is
    // checked after it, when no further block can change it.
    running.store (false);
    audio.join();
    EXPECT_TRUE (finite.load());
}

} // namespace masterEffectTypesTest
