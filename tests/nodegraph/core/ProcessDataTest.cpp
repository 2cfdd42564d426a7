// The block operations of ProcessBlockData against values worked out by hand.
#include <gtest/gtest.h>

#include "nodegraph/core/ProcessData.h"

namespace ProcessDataTest
{
using namespace vennet;

/** A block over the buffer's channels. */
ProcessBlockData blockOf (juce::AudioBuffer<float>& b)
{
    ProcessBlockData d;
    // The block keeps the buffer's own channel pointers, so it is valid only while the buffer
    // lives and keeps its size. The cast drops the const on the pointer array, not on the samples.
    d.data = const_cast<float**> (b.getArrayOfWritePointers());
    d.numChannels = b.getNumChannels();
    d.numSamples = b.getNumSamples();
    return d;
}

TEST (ProcessBlockData, PeakIsTheLargestMagnitudeOfAnyChannel)
{
    juce::AudioBuffer<float> b (2, 4);

    for (int s = 0; s < 4; ++s)
    {
        // Channel 0 runs from -0.1 to -0.4, so the expected 0.4 comes from a negative sample; a
        // signed maximum would miss it.
        b.setSample (0, s, -0.1f * (float) (s + 1));
        b.setSample (1, s, -0.05f);
    }

    EXPECT_FLOAT_EQ ((float) blockOf (b).getPeak(), 0.4f);

    b.setSample (1, 2, 0.9f);
    EXPECT_FLOAT_EQ ((float) blockOf (b).getPeak(), 0.9f);
    EXPECT_EQ (ProcessBlockData().getPeak(), 0.0);
}

TEST (ProcessBlockData, ChannelGroupsOfAnUnevenBufferEndWithTheRemainingChannels)
{
    juce::AudioBuffer<float> source (2, 8);
    source.clear();

    for (int s = 0; s < 8; ++s)
    {
        // Channel 1 mirrors channel 0 with the sign turned: sample 5 is 6 and -6, sample 3 is 4
        // and -4. The checks below rest on these values.
        source.setSample (0, s, 1.0f + (float) s);
        source.setSample (1, s, -1.0f - (float) s);
    }

    auto block = blockOf (source);
    juce::AudioBuffer<float> five (5, 6);
    five.clear();

    struct Case
    {
        int group, channels, samples;
    };

    // A group is two channels wide. Of five channels, group 2 starts at channel 4 and has one
    // left; group 3 would start at 6, so it is empty, as is a negative group. The 6 samples are
    // the buffer's length, shorter than the block's 8.
    for (const auto& c : { Case { 0, 2, 6 }, Case { 1, 2, 6 }, Case { 2, 1, 6 }, Case { 3, 0, 0 }, Case { -1, 0, 0 } })
    {
        SCOPED_TRACE (c.group);
        const auto v = block.getChannelGroupView (five, c.group);
        EXPECT_EQ (v.numChannels, c.channels);
        EXPECT_EQ (v.numSamples, c.samples);
        EXPECT_FALSE (v.resetRequested || v.chainProcessed);

        if (c.channels > 0)
        {
            EXPECT_EQ (v.data[0], five.getWritePointer (c.group * 2));
        }
    }

    // Copying into the last group fills its one channel with the first channel of the block.
    const auto v = block.copyToChannelGroup (five, 2);
    EXPECT_EQ (v.numChannels, 1);
    EXPECT_EQ (five.getSample (4, 5), 6.0f);
    EXPECT_EQ (five.getSample (3, 5), 0.0f);

    // Adding one block to another, channel by channel.
    juce::AudioBuffer<float> sum (2, 8);
    sum.clear();
    auto s = blockOf (sum);
    s.add (block);
    s.add (block);
    // Two adds onto silence double the source: 8 becomes 16, and -4 becomes -8.
    EXPECT_EQ (sum.getSample (0, 7), 16.0f);
    EXPECT_EQ (sum.getSample (1, 3), -8.0f);
}

TEST (ProcessBlockData, AFrameCursorReadsAndWritesOneSampleOfEveryChannel)
{
    juce::AudioBuffer<float> b (3, 2);
    b.clear();
    auto cursor = blockOf (b).toFrameCursor();
    EXPECT_EQ (cursor.numChannels, 3);

    const float first[] = { 1.0f, 2.0f, 3.0f };
    cursor.write (first);
    float read[3] = {};
    cursor.read (read);
    EXPECT_EQ (read[0], 0.0f);
    cursor.advance();
    cursor.read (read);

    EXPECT_EQ (b.getSample (0, 0), 1.0f);
    EXPECT_EQ (b.getSample (2, 0), 3.0f);
    EXPECT_EQ (b.getSample (1, 1), 0.0f);
}
} // namespace ProcessDataTest
