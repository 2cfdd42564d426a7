// The "fft" and "oscilloscope" nodes in a real network: the audio passes bit for bit at several
// block sizes and frame by frame, the ring receives every sample in order once a display asked
// for a size (and nothing before), a reset silences it, the sample rate is 0 until prepared, and
// rendering allocates nothing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/analyse/AnalyserNodes.h"

#include <cstring>

namespace AnalyserNodesTest
{
using namespace vennet;
using namespace vennet::sourcetest;

constexpr double rate = 48000.0;
constexpr int ringSize = 4096;
constexpr int length = 3000;

/** A signal no two samples of which are equal, with distinct channels. */
Signal testSignal (int numChannels, int numSamples)
{
    auto x = zeros (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) c][(size_t) i] = std::sin (0.013f * (float) i + 0.7f * (float) c) * 0.9f + 1.0e-5f * (float) i;

    return x;
}

struct AnalyserRig : public Rig
{
    AnalyserRig (const char* type, bool frames)
    {
        monoOnAudioThread = true;
        NodeContainer* container = nullptr;

        if (frames)
            container = dynamic_cast<NodeContainer*> (add (nodeTree ("c", "container.framex_block")));

        node = add (nodeTree ("a", juce::String ("analyse.") + type), container);
        EXPECT_NE (node, nullptr);
        provider = dynamic_cast<analyse::Helpers::AnalyserDataProvider*> (objectOf (node));
    }

    static OvraDspBase* objectOf (NodeBase* n)
    {
        if (auto* f = dynamic_cast<OvraDspNodeBase<analyse::fft>*> (n))
            return &f->getObject();

        if (auto* o = dynamic_cast<OvraDspNodeBase<analyse::oscilloscope>*> (n))
            return &o->getObject();

        return nullptr;
    }

    /** What a display does when it opens. */
    void requestRing (int size)
    {
        provider->getRingBuffer().setRequestedSize (size);
        provider->getRingBuffer().handleAsyncUpdate();
    }

    /** Both ring channels, oldest first up to the write position, and the write position. */
    Signal readRing (int& writeIndex)
    {
        const ovra::AnalyserRingBuffer::ScopedReader r (provider->getRingBuffer());
        EXPECT_TRUE (r.canRead());
        writeIndex = r.getWriteIndex();
        Signal s = zeros (2, r.getSize());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < r.getSize(); ++i)
                s[(size_t) c][(size_t) i] = r.getBuffer().getSample (c, i);

        return s;
    }

    NodeBase* node = nullptr;
    analyse::Helpers::AnalyserDataProvider* provider = nullptr;
};

struct Case
{
    const char* type;
    int blockSize;
    int numChannels;
    bool frames;
};

TEST (AnalyserNodes, AudioPassesAndEverySampleReachesTheRingInOrder)
{
    const Case cases[] = {
        { "fft", 1, 2, false },          { "fft", 7, 2, false },          { "fft", 64, 2, false },
        { "fft", 512, 2, false },        { "oscilloscope", 1, 2, false }, { "oscilloscope", 7, 2, false },
        { "oscilloscope", 64, 2, false }, { "oscilloscope", 512, 2, false }, { "fft", 64, 1, false },
        { "oscilloscope", 512, 1, false }, { "fft", 64, 2, true },        { "oscilloscope", 7, 1, true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.type) + " block " + juce::String (k.blockSize) + " channels "
                      + juce::String (k.numChannels) + (k.frames ? " frames" : ""));
        AnalyserRig rig (k.type, k.frames);
        ASSERT_NE (rig.provider, nullptr);

        EXPECT_EQ (rig.provider->getSampleRate(), 0.0);
        rig.network.prepareToPlay (rate, 512);
        EXPECT_EQ (rig.provider->getSampleRate(), rate);

        const auto x = testSignal (k.numChannels, length);

        // No display has asked for a size: the ring stays off and empty.
        rig.render (x, k.blockSize);
        EXPECT_EQ (rig.provider->getRingBuffer().getCurrentSize(), -1);

        rig.requestRing (ringSize);
        const auto y = rig.render (x, k.blockSize);

        for (int c = 0; c < k.numChannels; ++c)
            EXPECT_EQ (std::memcmp (x[(size_t) c].data(), y[(size_t) c].data(), sizeof (float) * (size_t) length), 0);

        int w = -1;
        const auto ring = rig.readRing (w);
        EXPECT_EQ (w, length);

        int mismatches = 0;

        for (int c = 0; c < 2; ++c)
        {
            // One channel is shown in both lanes of the ring.
            const auto& source = x[(size_t) juce::jmin (c, k.numChannels - 1)];

            for (int i = 0; i < length; ++i)
                mismatches += ring[(size_t) c][(size_t) i] != source[(size_t) i] ? 1 : 0;

            for (int i = length; i < ringSize; ++i)
                mismatches += ring[(size_t) c][(size_t) i] != 0.0f ? 1 : 0;
        }

        EXPECT_EQ (mismatches, 0);

        // A reset silences the ring and starts it again at 0.
        rig.audio.call ([&] { rig.network.resetVoice (DspNetwork::keepVoice); });
        const auto cleared = rig.readRing (w);
        EXPECT_EQ (w, 0);
        int nonZero = 0;

        for (const auto& lane : cleared)
            for (float v : lane)
                nonZero += v != 0.0f ? 1 : 0;

        EXPECT_EQ (nonZero, 0);
    }
}

TEST (AnalyserNodes, TheRingWrapsKeepingTheNewestSamples)
{
    AnalyserRig rig ("oscilloscope", false);
    rig.network.prepareToPlay (rate, 512);
    rig.requestRing (1000);
    const auto x = testSignal (2, 2500);
    rig.render (x, 64);

    int w = -1;
    const auto ring = rig.readRing (w);
    EXPECT_EQ (w, 500);

    int mismatches = 0;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
        {
            // Slot s holds the newest sample written there: 2000 + s below the write position,
            // 1000 + s from it on.
            const int source = i < w ? 2000 + i : 1000 + i;
            mismatches += ring[(size_t) c][(size_t) i] != x[(size_t) c][(size_t) source] ? 1 : 0;
        }

    EXPECT_EQ (mismatches, 0);
}

TEST (AnalyserNodes, RenderingAllocatesNothing)
{
    for (const char* type : { "fft", "oscilloscope" })
    {
        SCOPED_TRACE (type);
        AnalyserRig rig (type, false);
        rig.network.prepareToPlay (rate, 512);
        rig.requestRing (ringSize);
        auto x = testSignal (2, 512);
        float* channels[2] = { x[0].data(), x[1].data() };
        int allocations = -1;

        rig.audio.call ([&]
                        {
                            juce::AudioSampleBuffer view (channels, 2, 512);
                            ovra::OvraEventBuffer events;
                            const ovra::test::ScopedAllocationCount count;

                            for (int i = 0; i < 20; ++i)
                                rig.network.process (view, &events);

                            rig.network.resetVoice (DspNetwork::keepVoice);
                            allocations = ovra::test::allocationCount.load();
                        });

        EXPECT_EQ (allocations, 0);
    }
}
} // namespace AnalyserNodesTest
