// The fixed-block containers in real networks: how a block is cut for the children (pieces of
// at most N samples without events, a shorter block whole with them), a frame as a one-sample
// block, and a parameter driven by a modulation source that changes from piece to piece.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "vq_modules/nodes/containers/FixedBlockNode.h"

#include <cmath>

namespace FixedBlockNodeTest
{
using namespace vennet;
using namespace vennet::containertest;

TEST (FixedBlockNode, ChildrenGetConsecutivePiecesOfAtMostNWithoutEventsAndShorterBlocksWholeWithThem)
{
    using Call = Probe::Call;

    struct Case
    {
        const char* path;
        int blockSize, numEvents;
        std::vector<Call> calls;
    };

    const Case cases[] = {
        { "container.fix32_block", 100, 2, { { 32, -1, 32 }, { 32, -1, 32 }, { 32, -1, 32 }, { 4, -1, 32 } } },
        { "container.fix64_block", 200, 1, { { 64, -1, 64 }, { 64, -1, 64 }, { 64, -1, 64 }, { 8, -1, 64 } } },
        { "container.fix256_block", 128, 2, { { 128, 2, 256 } } },
        { "container.fix16_block", 16, 1, { { 16, -1, 16 } } },
        { "container.fix8_block", 7, 3, { { 7, 3, 8 } } },
        { "container.fix128_block", 512, 0, { { 128, -1, 128 }, { 128, -1, 128 }, { 128, -1, 128 }, { 128, -1, 128 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.path) + " on " + juce::String (c.blockSize));
        Rig rig;
        auto& container = rig.addContainer (c.path);
        auto* first = rig.addObject<ProbeNode> ("first", container);
        auto* second = rig.addObject<ProbeNode> ("second", container);
        rig.network.prepareToPlay (44100.0, 512);

        const auto x = testSignal (2, c.blockSize);
        const auto y = rig.render (x, c.blockSize, c.numEvents);

        EXPECT_EQ (first->getObject().calls, c.calls);
        EXPECT_EQ (second->getObject().calls, c.calls);

        // Each piece starts where the one before ended: every sample is processed once by each.
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t s = 0; s < x[ch].size(); ++s)
                ASSERT_EQ (y[ch][s], x[ch][s] + 1.0f + 1.0f) << "channel " << ch << ", sample " << s;
    }
}

TEST (FixedBlockNode, AFrameIsProcessedAsOneUnsplitSample)
{
    Rig rig;
    auto& container = rig.addContainer ("container.fix16_block");
    auto* probe = rig.addObject<ProbeNode> ("p", container);
    rig.network.prepareToPlay (44100.0, 64);

    float frame[2] = { 0.25f, -0.5f };
    container.asNode().processFrame (frame, 2);

    EXPECT_EQ (probe->getObject().calls, (std::vector<Probe::Call> { { 1, -1, 16 } }));
    EXPECT_EQ (probe->getObject().frames, 0);
    EXPECT_EQ (frame[0], 1.25f);
    EXPECT_EQ (frame[1], 0.5f);
}

TEST (FixedBlockNode, AModulatedGainChangesFromPieceToPieceAsADoubleModelOfThePieces)
{
    // A source that steps by -0.5 dB per piece drives the gain after it, both inside fix16_block:
    // each piece of 16 (or the rest) is scaled by the level its own step gave.
    Rig rig;
    auto& container = rig.addContainer ("container.fix16_block");
    auto* source = rig.addObject<StepperNode> ("source", container);
    auto* gain = rig.addGain ("gain", 0.0, container);
    ASSERT_NE (gain, nullptr);
    source->setScaleModulationValue (false);
    source->addModulationTarget (gain->getParameter (0));
    rig.network.prepareToPlay (44100.0, 512);

    for (const int blockSize : { 100, 16, 7, 512 })
    {
        SCOPED_TRACE (blockSize);
        const int stepsBefore = source->getObject().steps;
        const auto x = testSignal (2, 3 * blockSize);
        const auto y = rig.render (x, blockSize);

        int step = stepsBefore;
        int piecesOfOneLevel = 0;

        for (int start = 0; start < 3 * blockSize; start += blockSize)
        {
            for (int pieceStart = 0; pieceStart < blockSize; pieceStart += 16)
            {
                // A block shorter than 16 is one piece.
                const int n = blockSize < 16 ? blockSize : juce::jmin (16, blockSize - pieceStart);
                const double level = std::pow (10.0, -0.5 * (double) ++step / 20.0);

                for (size_t ch = 0; ch < 2; ++ch)
                    for (int s = start + pieceStart; s < start + pieceStart + n; ++s)
                        ASSERT_NEAR (y[ch][(size_t) s], (double) x[ch][(size_t) s] * level, 2.0e-7) << "sample " << s;

                ++piecesOfOneLevel;

                if (blockSize < 16)
                    break;
            }
        }

        EXPECT_EQ (source->getObject().steps - stepsBefore, piecesOfOneLevel);
    }
}
} // namespace FixedBlockNodeTest
