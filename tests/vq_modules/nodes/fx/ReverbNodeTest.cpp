// The reverb node against a juce::Reverb with dry level 0 driven directly on the same input,
// sample for sample, mono and stereo, at every block size and in frame chains; channel counts it
// leaves alone, the tail and its reset, one parameter changing only its field, and values and
// samples that are not finite.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/fx/ReverbNode.h"

#include <limits>

namespace ReverbNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using ReverbNode = OvraDspNodeBase<fx::reverb>;

/** Zeros through the write pointers: a cleared buffer's flag would hide what is written into it
    through a block's pointers afterwards. */
void zero (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (b.getWritePointer (c), b.getNumSamples());
}

juce::ValueTree reverbTree (double size, double damping, double width)
{
    return withParameters (nodeTree ("r", "fx.reverb"),
                           { { "Size", size, 0.0, 1.0 }, { "Damping", damping, 0.0, 1.0 }, { "Width", width, 0.0, 1.0 } });
}

/** JUCE's reverb as the node sets it up: dry level 0, the three fields, then the rate. */
Signal reference (const Signal& x, double rate, float size, float damping, float width)
{
    juce::Reverb r;
    auto p = r.getParameters();
    p.dryLevel = 0.0f;
    p.roomSize = size;
    p.damping = damping;
    p.width = width;
    r.setParameters (p);
    r.setSampleRate (rate);
    auto y = x;

    if (y.size() == 2)
        r.processStereo (y[0].data(), y[1].data(), (int) y[0].size());
    else
        r.processMono (y[0].data(), (int) y[0].size());

    return y;
}

/** One channel: a mono network of the rig's kind cannot be had, so the node gets the mono block
    from a one-channel network of its own. */
Signal renderMono (const Signal& x, int blockSize, const juce::ValueTree& tree)
{
    Rig rig;
    rig.network.setNumChannels (1);
    auto* node = rig.add (tree.createCopy());
    EXPECT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, blockSize);
    return rig.render (x, blockSize);
}

TEST (ReverbNode, EqualsJuceReverbWithDryLevelZeroSampleForSample)
{
    auto impulses = zeros (2, 6000);
    impulses[0][3] = 1.0f;
    impulses[1][800] = -0.7f;
    auto music = testSignal (2, 6000);

    for (const auto* x : { &impulses, &music })
    {
        const auto stereo = reference (*x, sampleRate, 0.8f, 0.3f, 0.6f);
        const Signal monoInput { (*x)[0] };
        const auto mono = reference (monoInput, sampleRate, 0.8f, 0.3f, 0.6f);

        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE ("block " + juce::String (blockSize));
            EXPECT_EQ (renderNode (reverbTree (0.8, 0.3, 0.6), "", blockSize, *x), stereo);
            EXPECT_EQ (renderMono (monoInput, blockSize, reverbTree (0.8, 0.3, 0.6)), mono);
        }

        EXPECT_EQ (renderNode (reverbTree (0.8, 0.3, 0.6), "container.framex_block", 64, *x), stereo);
        EXPECT_EQ (renderNode (reverbTree (0.8, 0.3, 0.6), "container.frame2_block", 64, *x), stereo);
    }

    // The dry signal is absent: at the impulse the output holds no copy of it.
    const auto y = renderNode (reverbTree (0.8, 0.3, 0.6), "", 512, impulses);
    EXPECT_NE (y[0][3], 1.0f);
    EXPECT_LT (std::abs (y[0][3]), 0.5f);
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (y[0].data() + 1000, 5000), 0.0f) << "the impulse rings";
}

TEST (ReverbNode, OtherChannelCountsPassAndResetSilencesTheTail)
{
    // Networks of three and four channels pass their audio unchanged.
    for (const int numChannels : { 3, 4 })
    {
        Rig rig;
        rig.network.setNumChannels (numChannels);
        ASSERT_NE (rig.add (reverbTree (0.8, 0.3, 0.6)), nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        juce::AudioSampleBuffer b (numChannels, 256);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 256; ++i)
                b.setSample (c, i, (float) std::sin (0.07 * i + c));

        const juce::AudioSampleBuffer before (b);

        for (int start = 0; start < 256; start += 64)
        {
            juce::AudioSampleBuffer view (b.getArrayOfWritePointers(), numChannels, start, 64);
            EXPECT_TRUE (rig.network.process (view, nullptr));
        }

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (b.getSample (c, i), before.getSample (c, i)) << numChannels << " channels";
    }

    fx::reverb o;
    PrepareSpecs specs;
    specs.numChannels = 4;
    specs.sampleRate = sampleRate;
    o.prepare (specs);

    for (const int numChannels : { 3, 4, 0 })
    {
        juce::AudioSampleBuffer b (juce::jmax (1, numChannels), 64);

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < 64; ++i)
                b.setSample (c, i, (float) (c + 1) * 0.1f + (float) i * 0.001f);

        const juce::AudioSampleBuffer before (b);
        Block d (b);
        d.d.numChannels = numChannels;
        o.process (d.d);
        float frame[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
        o.processFrame (frame, numChannels);

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (b.getSample (c, i), before.getSample (c, i)) << numChannels;

        EXPECT_EQ (frame[2], 0.3f);
        EXPECT_EQ (frame[3], 0.4f);
    }

    // An impulse, a tail (the shortest comb is over 1000 samples long), then a reset: silence at
    // once.
    juce::AudioSampleBuffer b (2, 512);
    zero (b);
    b.setSample (0, 0, 1.0f);
    Block d (b);
    o.process (d.d);

    for (int i = 0; i < 4; ++i)
    {
        zero (b);
        o.process (d.d);
    }

    EXPECT_GT (b.getMagnitude (0, 512), 0.0f);
    o.reset();
    zero (b);
    o.process (d.d);
    EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
}

TEST (ReverbNode, EachParameterChangesOnlyItsFieldAndNonFiniteValuesAreRefused)
{
    Rig rig;
    auto* node = dynamic_cast<ReverbNode*> (rig.add (reverbTree (0.5, 0.2, 0.9)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    auto& o = node->getObject();
    EXPECT_EQ (o.getParameters().dryLevel, 0.0f);
    EXPECT_EQ (o.getParameters().wetLevel, 0.33f);

    node->getParameter (0)->storeVoiceValue (0.75);
    rig.render (zeros (2, 64), 64);
    EXPECT_EQ (o.getParameters().roomSize, 0.75f);
    EXPECT_EQ (o.getParameters().damping, 0.2f);
    EXPECT_EQ (o.getParameters().width, 0.9f);
    EXPECT_EQ (o.getParameters().dryLevel, 0.0f);

    for (const double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        o.setSize (v);
        o.setDamping (v);
        o.setWidth (v);
        EXPECT_EQ (o.getParameters().roomSize, 0.75f);
        EXPECT_EQ (o.getParameters().damping, 0.2f);
        EXPECT_EQ (o.getParameters().width, 0.9f);
    }

    o.setWidth (1e30);
    EXPECT_EQ (o.getParameters().width, 1.0f);
    o.setDamping (-3.0);
    EXPECT_EQ (o.getParameters().damping, 0.0f);

    // An infinite sample does not ring for ever: that block is silence, the next is finite.
    juce::AudioSampleBuffer b (2, 64);
    zero (b);
    b.setSample (1, 10, std::numeric_limits<float>::infinity());
    Block d (b);
    o.process (d.d);
    EXPECT_EQ (b.getMagnitude (0, 64), 0.0f);
    zero (b);
    b.setSample (0, 0, 0.5f);
    o.process (d.d);
    EXPECT_TRUE (std::isfinite (b.getMagnitude (0, 64)));
}
} // namespace ReverbNodeTest
