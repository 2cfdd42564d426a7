// The mono2stereo node in real mono and polyphonic networks against a model that copies the
// first channel over the second: one, two and four channels at block sizes 1, 7, 64 and 512 and
// frame by frame inside a frame container, blocks and frames giving the same samples; the class
// each network makes for the path, and what the node answers about itself.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/Mono2StereoNode.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace Mono2StereoNodeTest
{
using namespace vennet;
using namespace vennet::nodetest;

using Mono2StereoNode = OvraDspNodeBase<core::mono2stereo>;

constexpr int length = 1030;

/** Every channel a signal of its own, with a NaN and an infinity on channel 0 (copied as they
    are: the node moves samples, it does not look at them) and a denormal on channel 2. */
juce::AudioSampleBuffer input (int numChannels)
{
    juce::AudioSampleBuffer b (numChannels, length);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, (float) (0.8 * std::sin (0.013 * (c + 1) * i + c)));

    b.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    b.setSample (0, 101, std::numeric_limits<float>::infinity());

    if (numChannels > 2)
        b.setSample (2, 5, 1.0e-40f);

    return b;
}

juce::AudioSampleBuffer model (const juce::AudioSampleBuffer& x)
{
    juce::AudioSampleBuffer y (x);

    if (y.getNumChannels() > 1)
        y.copyFrom (1, 0, x, 0, 0, length);

    return y;
}

/** Sample for sample, NaN equal to NaN. */
void expectSame (const juce::AudioSampleBuffer& a, const juce::AudioSampleBuffer& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
        {
            const float x = a.getSample (c, i), y = b.getSample (c, i);
            ASSERT_TRUE ((std::isnan (x) && std::isnan (y)) || std::memcmp (&x, &y, sizeof (float)) == 0)
                << "channel " << c << " sample " << i << ": " << x << " vs " << y;
        }
}

/** A mono or polyphonic network with one mono2stereo node, in the root or in a frame
    container. Polyphonic voices render on a thread of the test's own, as on the audio thread. */
struct Rig
{
    Rig (bool polyphonic, bool inFrames) : holder (polyphonic), network (*holder.findOrCreateNetwork ("n"))
    {
        auto& root = *dynamic_cast<NodeContainer*> (network.getRootNode());
        NodeContainer* parent = &root;

        if (inFrames)
        {
            auto* frames = network.createNodesFromTree (true, nodeTree ("frames", "container.framex_block"), true);
            root.addNode (frames);
            parent = dynamic_cast<NodeContainer*> (frames);
        }

        node = network.createNodesFromTree (true, nodeTree ("m", "core.mono2stereo"), true);

        if (node != nullptr && parent != nullptr)
            parent->addNode (node);
    }

    /** Renders the buffer in place in blocks of that size; whether every block was rendered. */
    bool render (juce::AudioSampleBuffer& b, int blockSize, int voice = 3)
    {
        bool all = true;

        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, b.getNumSamples() - start);
            juce::AudioSampleBuffer view (b.getArrayOfWritePointers(), b.getNumChannels(), start, n);

            if (network.isPolyphonic())
                audio.call ([&]
                            {
                                Block block (view);
                                all = network.renderVoice (block.d, voice) && all;
                            });
            else
                all = network.process (view, nullptr) && all;
        }

        return all;
    }

    Holder holder;
    DspNetwork& network;
    NodeBase* node = nullptr;
    ovra::test::JobThread audio { "voices" };
};

TEST (Mono2StereoNode, EachNetworkMakesTheOneMonoClassWhichHasNoParametersDisplayOrModulation)
{
    for (const bool polyphonic : { false, true })
    {
        Rig rig (polyphonic, false);
        auto* node = dynamic_cast<Mono2StereoNode*> (rig.node);
        ASSERT_NE (node, nullptr) << "polyphonic " << polyphonic;
        EXPECT_FALSE (node->isPolyphonic());
        EXPECT_FALSE (node->isModulationSource());
        EXPECT_EQ (node->getNumParameters(), 0);
        EXPECT_EQ (node->getDisplayWidth(), 0);
        EXPECT_EQ (node->getDisplayHeight(), 0);
        EXPECT_EQ (Mono2StereoNode::getStaticId(), juce::Identifier ("mono2stereo"));
    }
}

TEST (Mono2StereoNode, BlocksAndFramesCopyTheFirstChannelOverTheSecondOnlyAtEveryBlockSize)
{
    for (const bool polyphonic : { false, true })
        for (const int numChannels : { 1, 2, 4 })
        {
            const auto x = input (numChannels);
            const auto expected = model (x);
            std::optional<juce::AudioSampleBuffer> first;

            for (const bool inFrames : { false, true })
                for (const int blockSize : { 1, 7, 64, 512 })
                {
                    SCOPED_TRACE (juce::String (polyphonic ? "poly" : "mono") + ", " + juce::String (numChannels) + " channels, "
                                  + (inFrames ? "frames" : "blocks") + " of " + juce::String (blockSize));
                    Rig rig (polyphonic, inFrames);
                    ASSERT_NE (rig.node, nullptr);
                    rig.network.prepareToPlay (44100.0, blockSize);

                    auto y = x;
                    ASSERT_TRUE (rig.render (y, blockSize));
                    expectSame (y, expected);

                    // Every way of running the node gives the same samples.
                    if (! first)
                        first = y;
                    else
                        expectSame (y, *first);
                }
        }
}

TEST (Mono2StereoNode, TheObjectOnBareBlocksAndFramesAndNothingAllocates)
{
    core::mono2stereo o;
    juce::AudioSampleBuffer b (3, 4);

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            b.setSample (c, i, (float) (10 * c + i));

    Block block (b);
    std::array<float, 3> frame { 1.5f, -2.0f, 7.0f };
    std::array<float, 1> single { 0.25f };
    {
        const ovra::test::ScopedAllocationCount count;
        o.process (block.d);
        o.processFrame (frame.data(), 3);
        o.processFrame (single.data(), 1);
        o.reset();

        // No samples, or no channels: nothing to do.
        block.d.numSamples = 0;
        o.process (block.d);
        block.d.numChannels = 0;
        o.process (block.d);
        o.processFrame (nullptr, 0);
        EXPECT_EQ (ovra::test::allocationCount.load(), 0);
    }

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (b.getSample (0, i), (float) i);
        EXPECT_EQ (b.getSample (1, i), (float) i);
        EXPECT_EQ (b.getSample (2, i), (float) (20 + i));
    }

    EXPECT_EQ (frame, (std::array<float, 3> { 1.5f, 1.5f, 7.0f }));
    EXPECT_EQ (single[0], 0.25f);
}
} // namespace Mono2StereoNodeTest
