// The convolution node in real networks: equal to direct convolution for impulses from shorter
// than a block to two seconds (past what one convolver stage takes), the stage sizes it picks,
// which impulse channel each network channel takes, the impulse's length at another rate, and
// what passes before a prepare, without a file and frame by frame.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/filters/FileFilterNodeRig.h"

#include <cmath>
#include <limits>

namespace ConvolutionNodeTest
{
using namespace vennet;
using namespace vennet::filefiltertest;

/** A burst of noise, then single clicks: dense enough to reach every partition, sparse enough that
    direct convolution with a two-second impulse stays quick. */
struct SparseInput
{
    SparseInput (int channels, int length, int seed)
    {
        juce::Random r (seed);
        x.assign ((size_t) channels, std::vector<float> ((size_t) length, 0.0f));

        for (auto& channel : x)
        {
            for (int i = 0; i < juce::jmin (1500, length); ++i)
                channel[(size_t) i] = r.nextFloat() * 2.0f - 1.0f;

            for (int i = 1500; i < length; i += 997 + r.nextInt (3000))
                channel[(size_t) i] = r.nextFloat() * 2.0f - 1.0f;
        }
    }

    /** The linear convolution of channel c with h, in double precision. */
    std::vector<float> convolved (int c, const float* h, int taps) const
    {
        const auto& in = x[(size_t) c];
        std::vector<double> y (in.size(), 0.0);

        for (size_t t = 0; t < in.size(); ++t)
        {
            if (in[t] == 0.0f)
                continue;

            const size_t end = juce::jmin (in.size(), t + (size_t) taps);

            for (size_t i = t; i < end; ++i)
                y[i] += (double) in[t] * (double) h[i - t];
        }

        return std::vector<float> (y.begin(), y.end());
    }

    Signal x;
};

TEST (ConvolutionNode, EqualsDirectConvolutionFromShortImpulsesToTwoSeconds)
{
    struct Case
    {
        int length;
        bool isUnit;
    };

    const Case cases[] = { { 300, false }, { 600, false }, { 1000, true }, { 10000, false }, { 20000, false }, { 88200, false } };
    Rig rig;
    auto& node = rig.addAs<Convolution> ("filters.convolution");

    for (const auto& c : cases)
    {
        const auto impulse = c.isUnit ? unit (c.length) : decayingImpulse (2, c.length, c.length);
        const auto ref = rig.write ("ir" + juce::String (c.length) + ".wav", impulse);
        const SparseInput input (2, c.length + 3000, 7);

        Signal expected;
        for (int ch = 0; ch < 2; ++ch)
            expected.push_back (input.convolved (ch, impulse.getReadPointer (juce::jmin (ch, impulse.getNumChannels() - 1)), c.length));

        rig.network->prepareToPlay (44100.0, 64);
        rig.load (node.getObject(), ref);

        for (int blockSize : { 64, 128, 512 })
        {
            SCOPED_TRACE (juce::String (c.length) + " samples, blocks of " + juce::String (blockSize));
            rig.network->prepareToPlay (44100.0, blockSize);
            const auto* set = node.getObject().getConvolverSet();
            ASSERT_NE (set, nullptr);
            ASSERT_EQ (set->convolvers.size(), 2);
            EXPECT_FALSE (set->convolvers[0]->isBackgroundThreadEnabled());

            auto y = input.x;
            rig.render (y, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                EXPECT_LT (largestDifference (y[(size_t) ch], expected[(size_t) ch]), 1.0e-5 * peakOf (expected[(size_t) ch])) << "channel " << ch;

            EXPECT_EQ (set->convolvers[0]->getNumBackgroundJobs(), 0) << "the late stage runs in the process call";
            EXPECT_EQ (set->convolvers[0]->getNumWaits(), 0) << "and the audio thread never waits for it";
        }
    }

    // The stages of the last prepares (blocks of 512): a late stage for two seconds.
    EXPECT_TRUE (node.getObject().getConvolverSet()->convolvers[0]->hasLateStage());
}

TEST (ConvolutionNode, StageSizesFollowTheBlockAndTheImpulse)
{
    struct Case
    {
        int length, head, tail;
        size_t convolverHead, convolverTail;
    };

    const Case cases[] = {
        { 600, 512, 128, 128, 512 },
        { 10000, 512, 16384, 512, 16384 },
        { 300, 512, 512, 512, 512 },        // not longer than the head: convolved by the head
        { 88200, 512, 16384, 512, 16384 },  // beyond a tail of 16384: a late stage, not silence
    };

    Rig rig;
    auto& node = rig.addAs<Convolution> ("filters.convolution");
    rig.network->prepareToPlay (44100.0, 512);

    for (const auto& c : cases)
    {
        rig.load (node.getObject(), rig.write ("stages" + juce::String (c.length) + ".wav", decayingImpulse (1, c.length)));
        const auto* set = node.getObject().getConvolverSet();
        ASSERT_NE (set, nullptr);
        EXPECT_EQ (set->stages.head, c.head) << c.length;
        EXPECT_EQ (set->stages.tail, c.tail) << c.length;
        EXPECT_EQ (set->convolvers[1]->getHeadBlockSize(), c.convolverHead) << c.length;
        EXPECT_EQ (set->convolvers[1]->getTailBlockSize(), c.convolverTail) << c.length;
    }
}

TEST (ConvolutionNode, ChannelsTakeImpulseChannelsInTurnAndTheImpulseFollowsTheNetworkRate)
{
    struct Case
    {
        int networkChannels, impulseChannels;
        double fileRate, networkRate;
        int expectedLength;
    };

    // 1000 x 48000 / 44100 = 1088.4.
    const Case cases[] = {
        { 2, 1, 44100.0, 44100.0, 1000 },
        { 4, 2, 44100.0, 44100.0, 1000 },
        { 2, 2, 44100.0, 48000.0, 1088 },
        { 2, 2, 48000.0, 48000.0, 1000 },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.networkChannels) + " channels, impulse of " + juce::String (c.impulseChannels) + " at "
                      + juce::String (c.fileRate) + " Hz in " + juce::String (c.networkRate) + " Hz");
        Rig rig;
        rig.network->setNumChannels (c.networkChannels);
        auto& node = rig.addAs<Convolution> ("filters.convolution");
        rig.network->prepareToPlay (c.networkRate, 128);
        const auto impulse = decayingImpulse (c.impulseChannels, 1000, index);
        rig.load (node.getObject(), rig.write ("rate" + juce::String (index++) + ".wav", impulse, c.fileRate));

        const auto* set = node.getObject().getConvolverSet();
        ASSERT_NE (set, nullptr);
        EXPECT_EQ (set->convolvers.size(), c.networkChannels);
        EXPECT_EQ (set->impulseLength, c.expectedLength);

        if (c.expectedLength != 1000)
            continue;

        const SparseInput input (c.networkChannels, 2500, 3);
        auto y = input.x;
        rig.render (y, 128);

        for (int ch = 0; ch < c.networkChannels; ++ch)
        {
            const auto expected = input.convolved (ch, impulse.getReadPointer (ch % c.impulseChannels), 1000);
            EXPECT_LT (largestDifference (y[(size_t) ch], expected), 1.0e-5 * peakOf (expected)) << "channel " << ch;
        }
    }

    // A file rate that gives no ratio (a buffer reporting 0 Hz, which the pool's files never do)
    // counts as the network's rate.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    for (const auto& [fileRate, ratio] : std::vector<std::pair<double, double>> {
             { 44100.0, 48000.0 / 44100.0 }, { 0.0, 1.0 }, { -44100.0, 1.0 }, { nan, 1.0 }, { inf, 1.0 } })
        EXPECT_EQ (filters::convolution::impulseRatio (48000.0, fileRate), ratio) << fileRate;

    // A header's 10 Hz would make the impulse 4410 times as long: refused, the impulse before it
    // stays, and the console says why.
    Rig rig;
    auto& node = rig.addAs<Convolution> ("filters.convolution");
    rig.network->prepareToPlay (44100.0, 128);
    rig.load (node.getObject(), rig.write ("good.wav", decayingImpulse (2, 500)));
    const auto* before = node.getObject().getConvolverSet();
    ovra::test::takeConsoleMessages (rig.mc);

    rig.load (node.getObject(), rig.write ("slow.wav", decayingImpulse (2, 500), 10.0));
    EXPECT_EQ (node.getObject().getConvolverSet(), before);
    EXPECT_EQ (node.getObject().getConvolverSet()->impulseLength, 500);
    // The console's own update may move the message into its document before the test takes it
    // from the queue: either place counts.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] {
        return ovra::test::takeConsoleMessages (rig.mc).joinIntoString ("\n").contains ("10 Hz")
            || rig.mc.getConsoleHandler().getConsoleData().getAllContent().contains ("10 Hz");
    }));

    // A prepare for more channels loads the impulse accepted last into each of them.
    rig.network->setNumChannels (4);
    ASSERT_EQ (node.getObject().getConvolverSet()->convolvers.size(), 4);
    EXPECT_EQ (node.getObject().getConvolverSet()->impulseLength, 500);
}

TEST (ConvolutionNode, PassesUnpreparedIsSilentWithoutAFileAndLeavesFramesAlone)
{
    Rig rig;
    auto& node = rig.addAs<Convolution> ("filters.convolution");
    const auto ref = rig.write ("short.wav", decayingImpulse (2, 200));

    // Not prepared: a file arrives, but there is nothing to convolve with.
    rig.load (node.getObject(), ref);
    juce::AudioSampleBuffer b (2, 64);
    const auto x = noise (2, 64);

    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 0, x[(size_t) c].data(), 64);

    nodetest::Block block (b);
    node.process (block.d);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::vector<float> (b.getReadPointer (c), b.getReadPointer (c) + 64), x[(size_t) c]);

    // Prepared without a file: silent.
    Rig empty;
    empty.addAs<Convolution> ("filters.convolution");
    empty.network->prepareToPlay (44100.0, 64);
    auto y = noise (2, 256);
    empty.render (y, 64);
    EXPECT_EQ (juce::jmax (peakOf (y[0]), peakOf (y[1])), 0.0);

    // Inside a frame container frames pass unchanged, impulse or not.
    Rig frames;
    auto* container = dynamic_cast<NodeContainer*> (frames.add ("container.frame2_block", "c"));
    ASSERT_NE (container, nullptr);
    auto& framed = frames.addAs<Convolution> ("filters.convolution", "g", container);
    frames.network->prepareToPlay (44100.0, 64);
    frames.load (framed.getObject(), frames.write ("short.wav", decayingImpulse (2, 200)));
    ASSERT_NE (framed.getObject().getConvolverSet(), nullptr);
    auto z = noise (2, 512, 2);
    const auto before = z;
    frames.render (z, 64);
    EXPECT_EQ (z, before);
}
} // namespace ConvolutionNodeTest
