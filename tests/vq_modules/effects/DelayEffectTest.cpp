/*
 * Sends impulses and noise through a delay effect in a test rig and checks where the echoes land
 * and how high they are. Delay times are tempo note indices while sync is on and milliseconds
 * while it is off, so many tests switch sync off before setting a time. The impulse tests reduce
 * the output to a list of non-zero positions and compare it with sample counts worked out by hand.
 * Others cover tempo changes, stored states, the mix law and what remains in the line after a
 * bypass.
 */
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_modules/effects/DelayEffect.h"

#include <gtest/gtest.h>

namespace delayEffectTest
{

using namespace ovra;
using namespace ovra::test;

// At 120 BPM an eighth note is 250 ms: 11025 samples at 44.1 kHz; a quarter 22050.
constexpr int eighth = 11025;
constexpr int quarter = 22050;

/** Positions whose magnitude is above a small floor. */
std::vector<int> nonZero (const std::vector<float>& x)
{
    std::vector<int> r;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > 1.0e-6f)
            r.push_back ((int) i);
    return r;
}

// The parameter is the host block size in samples.
class DelayEffectBlockSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (DelayEffectBlockSizes, FirstBlockPassesDryAndEveryRepeatFollowsByTheSyncedTime)
{
    const int blockSize = GetParam();
    EffectRig rig (44100.0, blockSize);
    rig.mc.setBpm (120.0);
    auto& fx = rig.add<DelayEffect>();

    // With sync on, the value 8 is an index into the tempo table, not 8 ms.
    fx.setAttribute (DelayEffect::DelayTimeLeft, 8.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (DelayEffect::DelayTimeLeft), 8.0f);
    EXPECT_EQ (TempoSyncer::getTempoName (8), "1/8");
    fx.setAttribute (DelayEffect::FeedbackLeft, 0.5f, juce::dontSendNotification);
    fx.setAttribute (DelayEffect::FeedbackRight, 0.0f, juce::dontSendNotification);

    // An impulse in the first block passes dry and is never echoed; the second one, after the
    // delay lines' crossfades have run out, repeats every eighth at half the height on the left
    // and once, a quarter later, on the right.
    const int start = juce::jmax (blockSize, 4096) + 2048;
    // With all the block sizes used here start is 6144, and the render ends 100 samples after the
    // third repeat at 39219. A fourth repeat would fall outside it, so the list below is finite
    // although the feedback goes on.
    const auto out = rig.process (impulses (start + 3 * eighth + 100, { 0, start }), blockSize);

    EXPECT_EQ (nonZero (out[0]), (std::vector<int> { 0, start, start + eighth, start + 2 * eighth, start + 3 * eighth }));
    EXPECT_FLOAT_EQ (out[0][0], 1.0f);
    EXPECT_FLOAT_EQ (out[0][(size_t) start], 1.0f); // mix 0.5: dry and wet at full gain
    // Feedback scales the signal only when it re-enters the line, so the first repeat keeps full
    // height and the next ones are 0.5 and 0.25.
    EXPECT_FLOAT_EQ (out[0][(size_t) (start + eighth)], 1.0f);
    EXPECT_FLOAT_EQ (out[0][(size_t) (start + 2 * eighth)], 0.5f);
    EXPECT_FLOAT_EQ (out[0][(size_t) (start + 3 * eighth)], 0.25f);
    // The right side was never given a time and uses its default quarter note. With zero feedback
    // it repeats once.
    EXPECT_EQ (nonZero (out[1]), (std::vector<int> { 0, start, start + quarter }));
}

// An eighth note is a whole number of blocks at 1, 7 and 441 samples (25 blocks of 441) but not at
// 4096, so echoes are tested both at a fixed place within the block and at a shifting one.
INSTANTIATE_TEST_SUITE_P (HostBlockSizes, DelayEffectBlockSizes, ::testing::Values (1, 7, 441, 4096));

TEST (DelayEffect, SyncedTimesFollowTheTempoAndAZeroTempoCountsAs120)
{
    struct Case
    {
        double bpm;
        float leftMs, rightMs; // "1/4T" and "1/4"
    };

    // At 90 BPM a quarter lasts 60000 / 90 = 666.67 ms and its triplet two thirds of that, 444.44
    // ms. At 120 BPM they are 500 and 333.33 ms.
    for (const auto& c : { Case { 90.0, 444.44446f, 666.6667f }, Case { 0.0, 333.33334f, 500.0f } })
    {
        EffectRig rig;
        rig.mc.setBpm (60.0);
        auto& fx = rig.add<DelayEffect>();
        // The tempo changes only after the effect was added at 60 BPM, where a quarter is 1000 ms.
        // The expected times can therefore only come from the effect following the change.
        rig.mc.setBpm (c.bpm);

        // Switching sync off keeps the last synced times, in milliseconds.
        fx.setAttribute (DelayEffect::TempoSync, 0.0f, juce::dontSendNotification);
        EXPECT_NEAR (fx.getAttribute (DelayEffect::DelayTimeLeft), c.leftMs, 1.0e-3f) << c.bpm;
        EXPECT_NEAR (fx.getAttribute (DelayEffect::DelayTimeRight), c.rightMs, 1.0e-3f) << c.bpm;
    }
}

TEST (DelayEffect, AMillisecondValueWhileSyncedBecomesTheNearestNoteOnItsOwnSide)
{
    EffectRig rig;
    rig.mc.setBpm (120.0);
    auto& fx = rig.add<DelayEffect>();

    fx.setAttribute (DelayEffect::DelayTimeLeft, 300.0f, juce::dontSendNotification);
    // The stored value is the index of a note, not the 300 ms that were passed in. The right side
    // must keep its quarter note.
    EXPECT_EQ (fx.getAttribute (DelayEffect::DelayTimeLeft), (float) TempoSyncer::getTempoIndexForTime (120.0, 300.0));
    EXPECT_EQ (fx.getAttribute (DelayEffect::DelayTimeRight), (float) TempoSyncer::Quarter);
}

TEST (DelayEffect, FilterFrequenciesAreStoredButLeaveTheSoundAlone)
{
    // Builds a fresh rig for each run, so the two renders share no state and differ only in the
    // filter settings.
    auto render = [] (bool moveFilters) {
        EffectRig rig;
        auto& fx = rig.add<DelayEffect>();
        fx.setAttribute (DelayEffect::TempoSync, 0.0f, juce::dontSendNotification);
        fx.setAttribute (DelayEffect::DelayTimeLeft, 10.0f, juce::dontSendNotification);

        if (moveFilters)
        {
            fx.setAttribute (DelayEffect::LowPassFreq, 300.0f, juce::dontSendNotification);
            fx.setAttribute (DelayEffect::HiPassFreq, 5000.0f, juce::dontSendNotification);
            EXPECT_EQ (fx.getAttribute (DelayEffect::LowPassFreq), 300.0f);
            EXPECT_EQ ((float) fx.exportAsValueTree()["HiPassFreq"], 5000.0f);
        }

        // The fixed seed gives both runs the same input, which the exact comparison of the outputs
        // relies on.
        juce::Random r (7);
        auto in = silence (8192);
        for (auto& x : in[0])
            x = r.nextFloat() - 0.5f;
        return rig.process (in, 512);
    };

    EXPECT_EQ (render (false), render (true));
}

TEST (DelayEffect, LongTimesAreHeldAtTheEndOfTheLine)
{
    EffectRig rig;
    auto& fx = rig.add<DelayEffect>();
    fx.setAttribute (DelayEffect::TempoSync, 0.0f, juce::dontSendNotification);
    fx.setAttribute (DelayEffect::DelayTimeLeft, 2000.0f, juce::dontSendNotification); // 88200 samples
    fx.setAttribute (DelayEffect::FeedbackLeft, 0.0f, juce::dontSendNotification);
    fx.setAttribute (DelayEffect::Mix, 1.0f, juce::dontSendNotification); // wet only

    const int start = 2048;
    // The render is long enough to show an echo at 65535 samples but not one at 88200. Without the
    // limit the list would be empty rather than merely shifted.
    const auto out = rig.process (impulses (start + 70000, { start }), 512);
    EXPECT_EQ (nonZero (out[0]), (std::vector<int> { start + 65535 }));
}

TEST (DelayEffect, MixLawAndMissingKeysOfARestoredState)
{
    EffectRig rig;
    auto& fx = rig.add<DelayEffect>();

    // Leaves out TempoSync, Mix and the right feedback on purpose, to show what a restore makes of
    // missing keys.
    const auto state = partialState ("Delay",
                                     { { "DelayTimeLeft", 10.0 }, { "DelayTimeRight", 20.0 }, { "FeedbackLeft", 0.0 } });
    fx.restoreFromValueTree (state);
    ASSERT_FALSE (fx.restoreWasRefused());

    // Without "TempoSync" the times are milliseconds; without "Mix" only the dry signal is left.
    EXPECT_EQ (fx.getAttribute (DelayEffect::TempoSync), 0.0f);
    EXPECT_EQ (fx.getAttribute (DelayEffect::DelayTimeLeft), 10.0f);
    EXPECT_EQ (fx.getAttribute (DelayEffect::Mix), 0.0f);

    auto in = impulses (8192, { 3000 });
    EXPECT_EQ (rig.process (in, 512), in);

    // Mix 1: the delayed signal only, 441 samples later.
    fx.setAttribute (DelayEffect::Mix, 1.0f, juce::dontSendNotification);
    // The same effect processes the same input again. With no feedback on the left and a delay of
    // only 441 samples, nothing from the first pass can reach this one, so 3000 + 441 is the only
    // position.
    const auto out = rig.process (in, 512);
    EXPECT_EQ (nonZero (out[0]), (std::vector<int> { 3441 }));

    // A state round trip.
    auto copy = fx.exportAsValueTree();
    auto& other = rig.add<DelayEffect> ("other");
    other.restoreFromValueTree (copy);
    // The second effect has its own ID, which is set to the first one's before the trees are
    // compared.
    EXPECT_TRUE (copy.isEquivalentTo (other.exportAsValueTree().setProperty ("ID", "fx", nullptr)));
}

TEST (DelayEffect, AfterABypassFadeTheWetPathStartsSilent)
{
    EffectRig rig;
    auto& fx = rig.add<DelayEffect>();
    fx.setAttribute (DelayEffect::TempoSync, 0.0f, juce::dontSendNotification);
    fx.setAttribute (DelayEffect::DelayTimeLeft, 1000.0f, juce::dontSendNotification);
    fx.setAttribute (DelayEffect::FeedbackLeft, 0.9f, juce::dontSendNotification);

    // Leaves an echo waiting in the line: the impulse at 4000 is due back at 48100, far beyond
    // these 8192 samples.
    rig.process (impulses (8192, { 4000 }), 512);

    fx.setBypassed (true, juce::dontSendNotification);
    // The fade only advances while audio is processed. The limit of 20 blocks prevents an endless
    // loop and also ends, at sample 18432 at the latest, well before the echo is due, so it cannot
    // have played out unnoticed.
    for (int i = 0; i < 20 && fx.getSoftBypassState() != MasterEffectProcessor::Bypassed; ++i)
        rig.process (silence (512), 512);
    ASSERT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Bypassed);

    // The echoes that were still in the line (due 1 s after the impulse) are gone.
    fx.setBypassed (false, juce::dontSendNotification);
    // Three seconds cover the moment the old echo was due and its first repeats, which a feedback
    // of 0.9 would keep far above the detection floor.
    const auto out = rig.process (silence (3 * 44100), 512);
    EXPECT_TRUE (nonZero (out[0]).empty());
    EXPECT_TRUE (nonZero (out[1]).empty());
}

} // namespace delayEffectTest
