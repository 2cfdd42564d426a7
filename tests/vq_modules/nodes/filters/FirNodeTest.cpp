// The FIR node in real networks: the file's first samples (at most 128) filter channels 0 and 1
// as a direct-form FIR would, at every block size and frame by frame; what passes before a file
// arrives and after it is replaced by an empty one; and the voice rule of a polyphonic reset.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/filters/FileFilterNodeRig.h"

namespace FirNodeTest
{
using namespace vennet;
using namespace vennet::filefiltertest;

/** What the node must give: channels 0 and 1 (those the frames reach) through the direct form of
    the file channel they take, min (c, file channels - 1); every other channel unchanged. */
Signal expectedOutput (const Signal& x, const juce::AudioBuffer<float>& file, int filteredChannels)
{
    const int taps = juce::jmin (file.getNumSamples(), 128);
    Signal y = x;

    for (int c = 0; c < juce::jmin (2, filteredChannels, (int) x.size()); ++c)
        y[(size_t) c] = directForm (x[(size_t) c], file.getReadPointer (juce::jmin (c, file.getNumChannels() - 1)), taps);

    return y;
}

/** Taps whose magnitudes add up to 1 over the first 128, so that the output stays within the
    input's range and float accumulation, which the node uses, stays below 1e-6 of it. */
juce::AudioBuffer<float> boundedTaps (int channels, int n, int seed = 9)
{
    auto b = decayingImpulse (channels, n, seed);

    for (int c = 0; c < channels; ++c)
    {
        double sum = 0.0;

        for (int i = 0; i < juce::jmin (n, 128); ++i)
            sum += std::abs (b.getSample (c, i));

        b.applyGain (c, 0, n, (float) (1.0 / sum));
    }

    return b;
}

TEST (FirNode, FiltersAsADirectFormFirAtEveryBlockSizeAndFrameByFrame)
{
    Rig rig;
    const auto file = boundedTaps (2, 100);
    const auto ref = rig.write ("taps.wav", file);
    auto& node = rig.addAs<MonoFir> ("filters.fir");
    rig.network->prepareToPlay (44100.0, 512);
    rig.load (node.getObject(), ref);
    ASSERT_TRUE (node.getObject().isReady());

    const auto x = noise (2, 3000);
    const auto expected = expectedOutput (x, file, 2);

    for (int blockSize : { 1, 7, 64, 512 })
    {
        rig.network->prepareToPlay (44100.0, 512); // clears the histories
        auto y = x;
        rig.render (y, blockSize);

        for (int c = 0; c < 2; ++c)
            EXPECT_LT (largestDifference (y[(size_t) c], expected[(size_t) c]), 1.0e-6) << "block " << blockSize << " channel " << c;
    }

    // The same node type inside a frame container of another network.
    auto* frames = rig.p->findOrCreateNetwork ("frames");
    auto* containerNode = frames->createNodesFromTree (true, nodetest::nodeTree ("c", "container.frame2_block"), true);
    auto* container = dynamic_cast<NodeContainer*> (containerNode);
    ASSERT_NE (container, nullptr);
    dynamic_cast<NodeContainer*> (frames->getRootNode())->addNode (containerNode);
    auto* inFrames = dynamic_cast<MonoFir*> (frames->createNodesFromTree (true, nodetest::nodeTree ("g", "filters.fir"), true));
    ASSERT_NE (inFrames, nullptr);
    container->addNode (inFrames);
    frames->prepareToPlay (44100.0, 64);
    rig.load (inFrames->getObject(), ref);

    auto y = x;

    for (int start = 0; start < 3000; start += 64)
    {
        float* block[] = { y[0].data() + start, y[1].data() + start };
        juce::AudioSampleBuffer view (block, 2, juce::jmin (64, 3000 - start));
        EXPECT_TRUE (frames->process (view, nullptr));
    }

    for (int c = 0; c < 2; ++c)
        EXPECT_LT (largestDifference (y[(size_t) c], expected[(size_t) c]), 1.0e-6) << "frames, channel " << c;
}

TEST (FirNode, TapsAndChannelsFollowTheFileTheBlockAndTheFrame)
{
    auto delayed = unit (40, 1);
    juce::AudioBuffer<float> oneChannel50 = boundedTaps (1, 50), twoChannels1000 = boundedTaps (2, 1000, 4);

    struct Case
    {
        const char* name;
        const juce::AudioBuffer<float>* file;
        int blockChannels;
        const char* container; // frames of that container, or blocks
        int filteredChannels, taps;
        bool sameSides;
    };

    const auto identity = unit (30);
    const Case cases[] = {
        { "one channel of 50", &oneChannel50, 2, nullptr, 2, 50, true },
        { "two channels of 1000", &twoChannels1000, 2, nullptr, 2, 128, false },
        { "unit", &identity, 2, nullptr, 2, 30, true },
        { "delayed unit", &delayed, 2, nullptr, 2, 40, true },
        { "three-channel block", &twoChannels1000, 3, nullptr, 2, 128, false },
        { "one-channel block", &twoChannels1000, 1, nullptr, 1, 128, false },
        { "one-channel frames", &twoChannels1000, 2, "container.frame1_block", 1, 128, false },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.network->setNumChannels (c.blockChannels);
        NodeContainer* container = nullptr;

        if (c.container != nullptr)
            container = dynamic_cast<NodeContainer*> (rig.add (c.container, "c"));

        auto& node = rig.addAs<MonoFir> ("filters.fir", "f", container);
        rig.network->prepareToPlay (44100.0, 64);
        rig.load (node.getObject(), rig.write ("case" + juce::String (index++) + ".wav", *c.file));

        const auto* set = node.getObject().getFilterSet();
        ASSERT_NE (set, nullptr);
        EXPECT_EQ ((int) set->left->getFilterOrder() + 1, c.taps);
        EXPECT_EQ ((int) set->right->getFilterOrder() + 1, c.taps);
        EXPECT_EQ (set->left == set->right, c.sameSides);

        const auto x = noise (c.blockChannels, 700);
        auto y = x;
        rig.render (y, 64);
        const auto expected = expectedOutput (x, *c.file, c.filteredChannels);

        for (int ch = 0; ch < c.blockChannels; ++ch)
            EXPECT_LT (largestDifference (y[(size_t) ch], expected[(size_t) ch]), 1.0e-6) << "channel " << ch;

        if (c.file == &identity)
        {
            EXPECT_EQ (y, x) << "a unit leaves the audio as it is";
        }
    }
}

TEST (FirNode, PassesUntilAFileArrivesAndAnEmptyFileKeepsCoefficientsAndHistories)
{
    Rig rig;
    auto& node = rig.addAs<MonoFir> ("filters.fir");
    rig.network->prepareToPlay (44100.0, 64);

    // Blocks and frames before any file, also after a prepare.
    const auto x = noise (2, 1024);
    auto y = x;
    rig.render (y, 64);
    EXPECT_EQ (y, x);

    float frame[] = { 0.25f, -0.5f };
    node.processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.25f);
    EXPECT_EQ (frame[1], -0.5f);
    EXPECT_FALSE (node.getObject().isReady());

    const auto file = boundedTaps (2, 90);
    rig.load (node.getObject(), rig.write ("first.wav", file));
    const auto* set = node.getObject().getFilterSet();
    ASSERT_NE (set, nullptr);

    // Half the signal, then the file replaced by an empty one, then the rest: one continuous
    // filtering, as if nothing had happened.
    auto first = noise (2, 512, 8), second = noise (2, 512, 9);
    auto whole = first;

    for (int c = 0; c < 2; ++c)
        whole[(size_t) c].insert (whole[(size_t) c].end(), second[(size_t) c].begin(), second[(size_t) c].end());

    rig.render (first, 64);
    rig.load (node.getObject(), "");
    EXPECT_EQ (node.getObject().getFilterSet(), set) << "the same filters";
    rig.render (second, 64);

    const auto expected = expectedOutput (whole, file, 2);

    for (int c = 0; c < 2; ++c)
    {
        const std::vector<float> tail (expected[(size_t) c].begin() + 512, expected[(size_t) c].end());
        EXPECT_LT (largestDifference (second[(size_t) c], tail), 1.0e-6) << "channel " << c;
    }

    // A prepare without a file keeps the coefficients and starts the histories again.
    rig.network->prepareToPlay (44100.0, 64);
    EXPECT_TRUE (node.getObject().isReady());
    auto again = x;
    rig.render (again, 64);
    const auto fresh = expectedOutput (x, file, 2);

    for (int c = 0; c < 2; ++c)
        EXPECT_LT (largestDifference (again[(size_t) c], fresh[(size_t) c]), 1.0e-6) << "channel " << c;
}

TEST (FirNode, APolyphonicResetClearsEveryVoiceFromTheMessageThreadAndOnlyTheRenderedVoiceInside)
{
    Rig rig (true);
    auto& node = rig.addAs<PolyFir> ("filters.fir");
    ASSERT_TRUE (node.isPolyphonic());
    rig.network->prepareToPlay (44100.0, 64);
    rig.load (node.getObject(), rig.write ("poly.wav", decayingImpulse (2, 128)));

    const int voices[] = { 0, 3, 5, 255 };

    // What a voice gives for silence after its histories were filled with noise: its taps' tail.
    auto fill = [&]
    {
        for (int v : voices)
        {
            auto x = noise (2, 64, v + 1);
            rig.renderVoice (x, 64, v);
        }
    };

    auto tailAfter = [&] (int voice)
    {
        Signal silence (2, std::vector<float> (64, 0.0f));
        rig.renderVoice (silence, 64, voice);
        return juce::jmax (peakOf (silence[0]), peakOf (silence[1]));
    };

    fill();
    for (int v : voices)
        EXPECT_GT (tailAfter (v), 0.01) << "voice " << v << " keeps its history";

    fill();
    node.reset(); // the message thread
    for (int v : voices)
        EXPECT_EQ (tailAfter (v), 0.0) << "voice " << v;

    fill();
    rig.audio.call ([&] { rig.network->resetVoice (3); });
    for (int v : voices)
    {
        if (v == 3)
        {
            EXPECT_EQ (tailAfter (v), 0.0);
        }
        else
        {
            EXPECT_GT (tailAfter (v), 0.01) << "voice " << v;
        }
    }
}
} // namespace FirNodeTest
