// One sample that is no signal (an infinity, NaN, 1e30) in an effect's input: the block becomes
// silence, and from the next block on the effect renders exactly what a fresh one would from
// silence; the console says so once.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_modules/effects/MdaEffectWrapper.h"
#include "vq_modules/effects/SimpleReverbEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace NoSignalRecoveryTest
{
using namespace ovra;
using namespace ovra::test;

// Runs each effect twice, once on a tone with one bad sample and once, in a second rig, on silence
// that turns into the same tone one block after the bad one. Both inputs are identical from that
// point on, so any state the bad sample or the earlier tone left in the effect shows up as a
// difference between the two outputs. The effect's counter and the console are then checked for a
// single report.
constexpr int blockSize = 512;
constexpr int numBlocks = 12;
// Counted from 0: the bad block covers samples 1536 to 2047, with three blocks before it and eight
// after it.
constexpr int badBlock = 3;

/** A stereo tone at -6 dB with the given sample of the bad block replaced on the left. */
StereoSignal input (float bad, bool silentUntilBadBlock)
{
    auto s = silence (blockSize * numBlocks);

    for (int i = 0; i < blockSize * numBlocks; ++i)
    {
        // The reference stays silent through the end of the bad block, up to sample 2047. The tone
        // then enters at the phase it has in the other signal, because the sine depends on i
        // alone.
        const bool silent = silentUntilBadBlock && i < blockSize * (badBlock + 1);
        s[0][(size_t) i] = silent ? 0.0f : 0.5f * std::sin (0.05f * (float) i);
        s[1][(size_t) i] = silent ? 0.0f : 0.5f * std::sin (0.031f * (float) i);
    }

    if (! silentUntilBadBlock)
        s[0][(size_t) (blockSize * badBlock + 100)] = bad;

    return s;
}

struct Effect
{
    const char* name;
    // Adds the effect to the given rig and returns a reference to it, so one recipe can set up
    // both the tested and the fresh rig identically.
    std::function<MasterEffectProcessor& (EffectRig&)> add;
};

MasterEffectProcessor& reverb (EffectRig& rig)
{
    auto& fx = rig.add<SimpleReverbEffect>();
    // A large room gives a long tail, so reverberation left over from the first three blocks would
    // still be heard after the bad one.
    fx.setAttribute (SimpleReverbEffect::RoomSize, 0.9f, juce::dontSendNotification);
    fx.setAttribute (SimpleReverbEffect::WetLevel, 0.5f, juce::dontSendNotification);
    fx.setAttribute (SimpleReverbEffect::FreezeMode, 0.0f, juce::dontSendNotification);
    return fx;
}

MasterEffectProcessor& limiter (EffectRig& rig, float knee)
{
    auto& fx = rig.add<MdaLimiterEffect>();
    fx.setAttribute (MdaLimiterEffect::Knee, knee, juce::dontSendNotification);
    return fx;
}

TEST (NoSignalRecovery, AnEffectIsBackToItsOutputFromSilenceOneBlockAfterTheInputIsSignalAgain)
{
    // The lambdas spell out their return type because a deduced one would drop the reference.
    const Effect effects[] = {
        { "reverb", reverb },
        { "limiter, hard knee", [] (EffectRig& r) -> MasterEffectProcessor& { return limiter (r, 0.2f); } },
        { "limiter, soft knee", [] (EffectRig& r) -> MasterEffectProcessor& { return limiter (r, 0.9f); } },
        { "degrade", [] (EffectRig& r) -> MasterEffectProcessor& { return r.add<MdaDegradeEffect>(); } },
    };

    // The last three values are finite, so a check for infinity and NaN alone would let them
    // through.
    const float badSamples[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f, 1.0e6f };

    for (const auto& effect : effects)
    {
        for (const float bad : badSamples)
        {
            SCOPED_TRACE (juce::String (effect.name) + ", " + juce::String (bad));

            // New rigs for each combination keep effect state, the block counter and console
            // messages from carrying over to the next.
            EffectRig rig, fresh;
            auto& fx = effect.add (rig);
            effect.add (fresh);

            const auto out = rig.process (input (bad, false), blockSize);
            const auto expected = fresh.process (input (bad, true), blockSize);

            // A count above 1 would mean that blocks after the bad one were rejected too.
            EXPECT_EQ (fx.getNumNoSignalBlocks(), 1);

            for (int c = 0; c < 2; ++c)
            {
                // Earlier blocks are left out, since there one rig hears the tone and the other
                // silence.
                for (int i = blockSize * badBlock; i < blockSize * numBlocks; ++i)
                {
                    const auto got = out[(size_t) c][(size_t) i];
                    const auto want = i < blockSize * (badBlock + 1) ? 0.0f : expected[(size_t) c][(size_t) i];

                    // Written as a negated comparison so that a NaN in the output fails: NaN <=
                    // 1.0e-6 is false, while a plain > test would be false as well and let it
                    // pass.
                    if (! (std::abs (got - want) <= 1.0e-6f))
                    {
                        ADD_FAILURE() << "channel " << c << ", block " << i / blockSize << ", sample " << i % blockSize
                                      << ": " << got << " instead of " << want;
                        // One report per channel is enough; the remaining samples would mostly
                        // repeat it.
                        break;
                    }
                }
            }

            juce::StringArray console;
            MainController::CodeHandler::ConsoleMessage m;
            while (rig.mc.getConsoleHandler().popMessage (m))
                console.add (m.text);

            EXPECT_EQ (console.size(), 1) << console.joinIntoString ("\n");
            // With no message at all, StringArray returns an empty string for index 0, so this
            // fails without reading out of bounds.
            EXPECT_TRUE (console[0].contains ("\"fx\": a block held a sample that is not finite or beyond 65536"));
        }
    }
}
} // namespace NoSignalRecoveryTest
