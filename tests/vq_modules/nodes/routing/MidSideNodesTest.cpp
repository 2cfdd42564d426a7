// The mid-side encoder and decoder through real networks: the pairs the conversion is defined
// by, in blocks at several sizes and in frames (inside frame2_block), other channel counts
// passing untouched, and encoding followed by decoding giving the input back.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/routing/MidSideNodes.h"

#include <cmath>
#include <vector>

namespace MidSideNodesTest
{
using namespace vennet;
using namespace vennet::nodetest;

using Channels = std::vector<std::vector<float>>;

constexpr double sampleRate = 44100.0;

struct Rig
{
    Rig() : network (*holder.findOrCreateNetwork ("n")) {}

    /** The path made by the network's factories, appended to the container (the root by default). */
    NodeBase* add (const juce::String& path, NodeContainer* container = nullptr)
    {
        auto* node = network.createNodesFromTree (true, nodeTree (path.fromFirstOccurrenceOf (".", false, false), path), true);

        if (node != nullptr)
            (container != nullptr ? *container : *dynamic_cast<NodeContainer*> (network.getRootNode())).addNode (node);

        return node;
    }

    /** Renders every channel given through the network's audio entry in blocks of that size. */
    Channels render (Channels x, int blockSize)
    {
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            std::vector<float*> channels;

            for (auto& c : x)
                channels.push_back (c.data() + start);

            juce::AudioSampleBuffer view (channels.data(), (int) channels.size(), juce::jmin (blockSize, length - start));
            EXPECT_TRUE (network.process (view, nullptr));
        }

        return x;
    }

    Holder holder;
    DspNetwork& network;
};

/** Each pair repeated over 600 samples, so that every block size sees it at every place. */
Channels pairs (std::initializer_list<std::pair<float, float>> values)
{
    Channels x (2);

    for (int i = 0; i < 600; ++i)
        for (const auto& [a, b] : values)
        {
            x[0].push_back (a);
            x[1].push_back (b);
        }

    return x;
}

TEST (MidSideNodes, StereoPairsConvertAsDefinedInBlocksAndFrames)
{
    struct Case
    {
        std::vector<const char*> paths;
        Channels input, expected;
    };

    const Case cases[] = {
        // left = right = x: mid x, side 0.
        { { "routing.ms_encode" }, pairs ({ { 0.3f, 0.3f }, { -0.7f, -0.7f }, { 0.0f, 0.0f } }), pairs ({ { 0.3f, 0.0f }, { -0.7f, 0.0f }, { 0.0f, 0.0f } }) },
        // (1, -1): mid 0, side 1; and back.
        { { "routing.ms_encode" }, pairs ({ { 1.0f, -1.0f }, { 0.5f, 0.25f } }), pairs ({ { 0.0f, 1.0f }, { 0.375f, 0.125f } }) },
        { { "routing.ms_decode" }, pairs ({ { 0.0f, 1.0f }, { 0.375f, 0.125f } }), pairs ({ { 1.0f, -1.0f }, { 0.5f, 0.25f } }) },
        // The decoder does not scale: a pair that was not encoded doubles.
        { { "routing.ms_decode" }, pairs ({ { 1.0f, 1.0f }, { 1.0f, 0.0f } }), pairs ({ { 2.0f, 0.0f }, { 1.0f, 1.0f } }) },
        { { "routing.ms_encode", "routing.ms_decode" }, pairs ({ { 1.0f, -1.0f }, { 0.25f, 0.75f } }), pairs ({ { 1.0f, -1.0f }, { 0.25f, 0.75f } }) },
    };

    for (const auto& k : cases)
        for (const char* container : { "", "container.frame2_block" })
            for (const int blockSize : { 1, 7, 64, 512 })
            {
                SCOPED_TRACE (juce::String (k.paths[0]) + " (" + juce::String ((int) k.paths.size()) + " nodes), "
                              + (*container != 0 ? "frames" : "blocks") + ", block size " + juce::String (blockSize));
                Rig rig;
                auto* parent = *container != 0 ? dynamic_cast<NodeContainer*> (rig.add (container)) : nullptr;

                for (const char* path : k.paths)
                    ASSERT_NE (rig.add (path, parent), nullptr);

                rig.network.prepareToPlay (sampleRate, blockSize);
                EXPECT_EQ (rig.render (k.input, blockSize), k.expected);
            }
}

TEST (MidSideNodes, OtherChannelCountsAndEmptyBlocksPassUnchanged)
{
    for (const char* path : { "routing.ms_encode", "routing.ms_decode" })
        for (const int numChannels : { 1, 3, 4 })
        {
            SCOPED_TRACE (juce::String (path) + ", " + juce::String (numChannels) + " channels");
            Rig rig;
            auto* node = rig.add (path);
            ASSERT_NE (node, nullptr);
            EXPECT_EQ (node->getNumParameters(), 0);
            const auto tree = node->getValueTree();
            EXPECT_TRUE (tree.getChildWithName (PropertyIds::Parameters).isValid());
            EXPECT_EQ (tree.getChildWithName (PropertyIds::Parameters).getNumChildren(), 0);
            EXPECT_EQ (tree.getChildWithName (PropertyIds::Properties).getNumChildren(), 0);
            rig.network.prepareToPlay (sampleRate, 64);

            Channels x ((size_t) numChannels);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 200; ++i)
                    x[(size_t) c].push_back ((float) std::sin (0.05 * i + c));

            EXPECT_EQ (rig.render (x, 64), x);

            // A frame of another width, and a stereo block of no samples.
            float frame[] = { 0.5f, -0.25f, 0.125f };
            node->processFrame (frame, 3);
            EXPECT_TRUE (frame[0] == 0.5f && frame[1] == -0.25f && frame[2] == 0.125f);
            node->processFrame (frame, 1);
            EXPECT_EQ (frame[0], 0.5f);
            float* stereo[] = { frame, frame + 1 };
            ProcessBlockData empty;
            empty.data = stereo;
            empty.numChannels = 2;
            node->process (empty);
            EXPECT_TRUE (frame[0] == 0.5f && frame[1] == -0.25f);
        }
}

TEST (MidSideNodes, EncodingThenDecodingGivesTheInputBackWithinFloatRounding)
{
    juce::Random random (149);
    Channels x (2);

    for (int i = 0; i < 4096; ++i)
        for (auto& c : x)
            c.push_back ((random.nextFloat() * 2.0f - 1.0f) * (i % 3 == 0 ? 1000.0f : 1.0f));

    Rig rig;
    auto* encoder = rig.add ("routing.ms_encode");
    ASSERT_NE (encoder, nullptr);
    ASSERT_NE (rig.add ("routing.ms_decode"), nullptr);
    rig.network.prepareToPlay (sampleRate, 512);

    // In between, the double-precision halves of sum and difference.
    auto encoded = x;
    float* channels[] = { encoded[0].data(), encoded[1].data() };
    ProcessBlockData d;
    d.data = channels;
    d.numChannels = 2;
    d.numSamples = (int) encoded[0].size();
    encoder->process (d);

    const auto y = rig.render (x, 512);

    for (size_t i = 0; i < x[0].size(); ++i)
    {
        const double l = x[0][i], r = x[1][i];
        ASSERT_EQ (encoded[0][i], (float) ((l + r) * 0.5)) << "sample " << i;
        ASSERT_EQ (encoded[1][i], (float) ((l - r) * 0.5)) << "sample " << i;

        // Two roundings of the encoder, one of the decoder, relative to the larger input.
        const double tolerance = 3.0 * std::ldexp (juce::jmax (std::abs (l), std::abs (r)), -24);

        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (y[(size_t) c][i], x[(size_t) c][i], tolerance) << "channel " << c << " sample " << i;
    }
}
} // namespace MidSideNodesTest
