// The peak node in real networks against a model that takes each block's (or frame's) largest
// magnitude: what a target receives after every block, frame and sub-block, the length each
// value is recorded for, silence, the bypass crossfade, and audio that passes unchanged.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/ModulationSourceRig.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/PeakNode.h"

#include <cmath>

namespace PeakNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using vennet::modtest::connectLog;
using vennet::modtest::lastSent;
using vennet::modtest::sentSamples;

// The history records one value per sample at this rate, so its position counts the samples
// each value was sent with.
constexpr double sampleRate = ModulationSourceNode::historyValuesPerSecond;

/** Channel 0 within 0 ... 0.5, channel 1 within -0.9 ... 0, both reaching their extremes, then
    silence. */
Signal testSignal (int length, int silent)
{
    // The loop below fills only the first `length` samples, so the last `silent` ones keep their
    // zeros.
    auto x = zeros (2, length + silent);

    for (int i = 0; i < length; ++i)
    {
        // Channel 0 is never negative and channel 1 never positive, so a peak that ignored the
        // sign or the second channel would differ from the model. The slow sine of channel 1
        // passes zero near sample 949, (pi - 0.2) / 0.0031, and around there channel 0 holds the
        // larger magnitude.
        x[0][(size_t) i] = (float) (0.5 * std::abs (std::sin (0.05 * i)));
        x[1][(size_t) i] = (float) (-0.9 * std::abs (std::sin (0.0031 * i + 0.2)));
    }

    // Sampled sines may only come close to their maxima; writing the extremes lets a test compare
    // with 0.9f exactly. The signal must therefore be longer than 700 samples in total.
    x[0][100] = 0.5f;
    x[1][700] = -0.9f;
    return x;
}

// The largest magnitude over all channels in samples start to start + n - 1; an empty range gives
// 0.
double modelPeak (const Signal& x, int start, int n)
{
    // The maximum is kept in float and widened only on return, so the result is (double) 0.9f and
    // not 0.9. The exact comparisons in the tests rely on this.
    float m = 0.0f;

    for (const auto& c : x)
        for (int i = start; i < start + n; ++i)
            m = juce::jmax (m, std::abs (c[(size_t) i]));

    return (double) m;
}

TEST (PeakNode, EveryBlockSendsItsPeakForItsLengthAgainZeroOnSilenceAndLeavesTheAudio)
{
    constexpr int length = 2048, silent = 1024;
    const auto x = testSignal (length, silent);
    EXPECT_EQ (modelPeak (x, 0, length), (double) 0.9f);

    // The sizes need not divide the 3072 samples: with 7, the block at 3066 has 6 samples, and
    // with 2048 the second block has 1024.
    for (const int blockSize : { 1, 7, 64, 512, length })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        Rig rig;
        auto* node = rig.add (nodeTree ("p", "core.peak"));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getNumParameters(), 0);
        auto& log = connectLog (rig.network, *node);
        auto* source = dynamic_cast<ModulationSourceNode*> (node);
        rig.network.prepareToPlay (sampleRate, blockSize);
        // One history value per sample is what makes the sample counts below exact.
        ASSERT_EQ (source->getHistoryRate(), 1.0);

        for (int start = 0; start < length + silent; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length + silent - start);
            Signal piece (2);

            for (int c = 0; c < 2; ++c)
                piece[(size_t) c].assign (x[(size_t) c].begin() + start, x[(size_t) c].begin() + start + n);

            // Read before rendering, because the samples sent are counted from this position.
            const int before = source->getHistoryWriteIndex();
            const auto y = rig.render (piece, n);
            const double expected = modelPeak (x, start, n);
            ASSERT_EQ (y, piece) << "block at " << start;
            ASSERT_EQ (sentSamples (*source, before), n) << "block at " << start;
            // The expected double came from a float, so casting it back loses nothing and equality
            // can be exact.
            ASSERT_EQ (lastSent (*source, n), std::vector<float> ((size_t) n, (float) expected)) << "block at " << start;
            ASSERT_EQ (log.values.back(), expected) << "block at " << start;
        }

        // For each block size the last block lies wholly in the silent tail, so a peak held over
        // from an earlier block would show here.
        EXPECT_EQ (log.values.back(), 0.0);
        EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::peak>*> (node)->getObject().getPeakValue(), 0.0);
    }
}

TEST (PeakNode, FramesSendTheirLargestMagnitude)
{
    struct Case
    {
        std::vector<float> frame;
        double peak;
    };

    // A single negative channel, a negative value that outweighs a positive one, and two equal
    // magnitudes of opposite sign. 0.25 is exact in binary; the others are widened from float to
    // match what the node sends.
    for (const auto& k : { Case { { -0.25f }, 0.25 }, Case { { -0.7f, 0.2f }, (double) 0.7f }, Case { { 0.3f, -0.3f }, (double) 0.3f } })
    {
        SCOPED_TRACE (k.frame.size());
        Rig rig;
        auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", "container.framex_block")));
        auto* node = rig.add (nodeTree ("p", "core.peak"), container);
        ASSERT_NE (node, nullptr);
        auto& log = connectLog (rig.network, *node);
        rig.network.prepareToPlay (sampleRate, 16);

        // Through the frame container, then straight into the node.
        Signal x;

        // Two frames per channel, the case's value and then 0, so the second frame must bring the
        // peak back to 0.
        for (float v : k.frame)
            x.push_back ({ v, 0.0f });

        auto* source = dynamic_cast<ModulationSourceNode*> (node);
        int before = source->getHistoryWriteIndex();
        const auto y = rig.render (x, 2);
        EXPECT_EQ (y, x);
        EXPECT_EQ (sentSamples (*source, before), 2);
        EXPECT_EQ (lastSent (*source, 2), (std::vector<float> { (float) k.peak, 0.0f }));
        // The whole list is compared: one value per frame, and nothing logged while preparing.
        EXPECT_EQ (log.values, (std::vector<double> { k.peak, 0.0 }));

        // The node gets a writable copy, which leaves k.frame as the reference for the check that
        // the frame is unchanged.
        auto frame = k.frame;
        before = source->getHistoryWriteIndex();
        node->processFrame (frame.data(), (int) frame.size());
        EXPECT_EQ (frame, k.frame);
        EXPECT_EQ (sentSamples (*source, before), 1);
        EXPECT_EQ (log.values.back(), k.peak);
    }
}

TEST (PeakNode, InsideAFixedBlockContainerEachSubBlockSendsItsOwnPeak)
{
    constexpr int length = 1024;
    const auto x = testSignal (length, 0);

    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        Rig rig;
        auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", "container.fix16_block")));
        ASSERT_NE (container, nullptr);
        auto* node = rig.add (nodeTree ("p", "core.peak"), container);
        ASSERT_NE (node, nullptr);
        auto& log = connectLog (rig.network, *node);
        rig.network.prepareToPlay (sampleRate, blockSize);

        auto* source = dynamic_cast<ModulationSourceNode*> (node);
        const int before = source->getHistoryWriteIndex();
        EXPECT_EQ (rig.render (x, blockSize), x);
        ASSERT_EQ (sentSamples (*source, before), length);
        const auto sent = lastSent (*source, length);

        // Each sub-block's 16 history values hold its own peak.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (sent[(size_t) i], (float) modelPeak (x, 16 * (i / 16), 16)) << "sample " << i;

        EXPECT_EQ (log.values.back(), modelPeak (x, length - 16, 16));
    }
}

TEST (PeakNode, DuringTheBypassCrossfadeThePeakOfTheCopyIsTheBlockPeakAndNothingIsSentWhileBypassed)
{
    constexpr int blockSize = 256;
    const auto x = testSignal (4 * blockSize, 0);
    Rig rig;
    auto tree = nodeTree ("p", "core.peak");
    // Set in the tree before the node is created, so the first block already runs bypassed.
    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    tree.setProperty (PropertyIds::BypassRampTimeMs, 50.0, nullptr);
    auto* node = rig.add (tree);
    ASSERT_NE (node, nullptr);
    auto& log = connectLog (rig.network, *node);
    rig.network.prepareToPlay (sampleRate, blockSize);
    auto& wrapper = dynamic_cast<OvraDspNodeBase<core::peak>*> (node)->getWrapper();

    Signal first (2), rest (2);

    for (int c = 0; c < 2; ++c)
    {
        first[(size_t) c].assign (x[(size_t) c].begin(), x[(size_t) c].begin() + blockSize);
        rest[(size_t) c].assign (x[(size_t) c].begin() + blockSize, x[(size_t) c].end());
    }

    auto* source = dynamic_cast<ModulationSourceNode*> (node);
    int before = source->getHistoryWriteIndex();
    EXPECT_EQ (rig.render (first, blockSize), first);
    EXPECT_EQ (sentSamples (*source, before), 0);
    EXPECT_TRUE (log.values.empty());

    node->getValueTree().setProperty (PropertyIds::Bypassed, false, nullptr);
    before = source->getHistoryWriteIndex();
    const auto y = rig.render (rest, blockSize);

    // 50 ms is longer than the three blocks: all of them ran on the copy.
    EXPECT_TRUE (wrapper.isRamping());
    ASSERT_EQ (sentSamples (*source, before), 3 * blockSize);
    const auto sent = lastSent (*source, 3 * blockSize);

    // `rest` begins one block into x, hence the + 1: sample 300 gives (300 / 256 + 1) * 256 = 512,
    // the start of its block in x.
    for (int i = 0; i < 3 * blockSize; ++i)
        ASSERT_EQ (sent[(size_t) i], (float) modelPeak (x, (i / blockSize + 1) * blockSize, blockSize)) << "sample " << i;

    for (int c = 0; c < 2; ++c)
    {
        for (size_t i = 0; i < rest[0].size(); ++i)
        {
            // The crossfade mixes the signal with an equal copy, which restores it only up to
            // rounding, so this check has a tolerance.
            ASSERT_NEAR (y[(size_t) c][i], rest[(size_t) c][i], 1.0e-6f);
        }
    }
}

TEST (PeakNode, AVoiceResetInAPolyphonicNetworkSendsZeroAtOnce)
{
    Rig rig (true);
    auto* node = rig.add (nodeTree ("p", "core.peak"));
    ASSERT_NE (node, nullptr);
    auto& log = connectLog (rig.network, *node);
    rig.network.prepareToPlay (sampleRate, 64);

    Signal x ((size_t) 2, std::vector<float> (64, -0.4f));
    rig.render (x, 64, {}, 3);
    EXPECT_EQ (log.values, std::vector<double> { (double) 0.4f });

    // No block is rendered after the reset, so the 0 in the log can come only from the reset
    // itself.
    rig.audio.call ([&] { rig.network.resetVoice (3); });
    EXPECT_EQ (log.values, (std::vector<double> { (double) 0.4f, 0.0 }));
}
} // namespace PeakNodeTest
