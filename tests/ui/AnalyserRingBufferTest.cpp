// The analyser ring buffer: pushes that wrap, resizes that wait for the ring to be free, the
// goniometer points read from it, clearing while a reader is inside, and the colours the
// analyser displays paint with.

#include "ui/analyser/AnalyserRingBuffer.h"
#include "ui/analyser/AudioAnalyserComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace analyserRingBufferTest
{

using namespace ovra;

/** Channel 0 counts up from first, channel 1 holds the negated values. */
juce::AudioBuffer<float> ramp (int numSamples, float first)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        b.setSample (0, i, first + (float) i);
        b.setSample (1, i, -(first + (float) i));
    }
    return b;
}

void resize (AnalyserRingBuffer& ring, int size)
{
    ring.setRequestedSize (size);
    ring.handleAsyncUpdate();
}

TEST (AnalyserRingBuffer, AClearWhileSomeoneIsInsideWaitsForTheNextPush)
{
    AnalyserRingBuffer ring;
    resize (ring, 1024);
    ring.pushSamples (ramp (700, 1.0f), 0, 700);

    auto sum = [&ring]
    {
        const AnalyserRingBuffer::ScopedReader r (ring);
        double s = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < r.getSize(); ++i)
                s += std::abs (r.getBuffer().getSample (c, i));

        return s;
    };

    {
        // A reader inside: the clear cannot touch the samples now.
        const AnalyserRingBuffer::ScopedReader r (ring);
        ASSERT_TRUE (r.canRead());
        ring.clear();
        EXPECT_EQ (r.getWriteIndex(), 700);
        EXPECT_EQ (r.getBuffer().getSample (0, 699), 700.0f);
    }

    // The next push clears first, then writes from 0.
    ring.pushSamples (ramp (10, 1.0f), 0, 10);
    {
        const AnalyserRingBuffer::ScopedReader r (ring);
        EXPECT_EQ (r.getWriteIndex(), 10);
        EXPECT_EQ (r.getBuffer().getSample (0, 9), 10.0f);
        EXPECT_EQ (r.getBuffer().getSample (0, 10), 0.0f);
    }
    EXPECT_EQ (sum(), 2.0 * 55.0);

    // With nobody inside the clear is at once.
    ring.clear();
    EXPECT_EQ (sum(), 0.0);
    ring.pushSamples (ramp (3, 1.0f), 0, 3);
    const AnalyserRingBuffer::ScopedReader r (ring);
    EXPECT_EQ (r.getWriteIndex(), 3);
}

TEST (AnalyserRingBuffer, PushesWrapAtTheEndAndKeepTheFirstSamplesOfALongBlock)
{
    struct Case
    {
        int writeIndexBefore, pushLength;
        int expectedWriteIndex;
        int firstPosition;   // where sample 0 of the push lands
        int storedSamples;
    };

    const Case cases[] = {
        { 8000, 400, 208, 8000, 400 },  // 192 at the end, 208 at the start
        { 0, 10000, 0, 0, 8192 },       // only the block's first 8192
        { 100, 64, 164, 100, 64 },
        { 0, 8192, 0, 0, 8192 },
    };

    for (const auto& c : cases)
    {
        AnalyserRingBuffer ring;
        resize (ring, 8192);

        if (c.writeIndexBefore > 0)
            ring.pushSamples (ramp (c.writeIndexBefore, -100000.0f), 0, c.writeIndexBefore);

        ring.pushSamples (ramp (c.pushLength, 1.0f), 0, c.pushLength);

        AnalyserRingBuffer::ScopedReader reader (ring);
        ASSERT_TRUE (reader.canRead());
        EXPECT_EQ (reader.getWriteIndex(), c.expectedWriteIndex) << c.pushLength;

        for (int i = 0; i < c.storedSamples; i += 37)
        {
            const int pos = (c.firstPosition + i) % 8192;
            ASSERT_EQ (reader.getBuffer().getSample (0, pos), 1.0f + (float) i) << c.pushLength << " " << i;
            ASSERT_EQ (reader.getBuffer().getSample (1, pos), -(1.0f + (float) i));
        }
    }
}

TEST (AnalyserRingBuffer, ASizeOfZeroSwitchesTheRingOff)
{
    AnalyserRingBuffer ring;
    EXPECT_EQ (ring.getCurrentSize(), -1);
    ring.pushSamples (ramp (64, 1.0f), 0, 64); // never resized: nothing happens

    resize (ring, 0);
    EXPECT_EQ (ring.getCurrentSize(), 0);
    ring.pushSamples (ramp (64, 1.0f), 0, 64);

    AnalyserRingBuffer::ScopedReader reader (ring);
    EXPECT_EQ (reader.getSize(), 0);
    EXPECT_EQ (reader.getWriteIndex(), 0);
}

TEST (AnalyserRingBuffer, AResizeMetByAReaderIsRetriedAndThenEmptiesTheRing)
{
    AnalyserRingBuffer ring;
    resize (ring, 1024);
    ring.pushSamples (ramp (100, 1.0f), 0, 100);

    {
        AnalyserRingBuffer::ScopedReader reader (ring);
        ASSERT_TRUE (reader.canRead());

        resize (ring, 2048);
        EXPECT_EQ (ring.getCurrentSize(), 1024); // the old length stays in use
        EXPECT_TRUE (ring.isUpdatePending());
        EXPECT_FALSE (ring.isLocked());

        // While the reader is inside, a push drops its block rather than write under it.
        ring.pushSamples (ramp (8, 500.0f), 0, 8);
        EXPECT_EQ (reader.getWriteIndex(), 100);
    }

    ring.handleUpdateNowIfNeeded();
    EXPECT_EQ (ring.getCurrentSize(), 2048);

    AnalyserRingBuffer::ScopedReader reader (ring);
    ASSERT_TRUE (reader.canRead());
    EXPECT_EQ (reader.getWriteIndex(), 0);
    EXPECT_EQ (reader.getBuffer().getNumSamples(), 2048);
    EXPECT_EQ (reader.getBuffer().getMagnitude (0, 2048), 0.0f);
}

// Under ThreadSanitizer this shows that a resize never overlaps a push or a read: an audio thread
// pushes, a display thread reads, and the message thread resizes all the time.
TEST (AnalyserRingBuffer, PushesReadsAndResizesFromThreeThreadsNeverOverlap)
{
    AnalyserRingBuffer ring;
    resize (ring, 4096);
    std::atomic<bool> done { false };
    std::atomic<int> framesRead { 0 }, blocksPushed { 0 };

    std::thread audio ([&] {
        auto block = ramp (512, 0.0f);
        while (! done.load())
        {
            ring.pushSamples (block, 0, 512);
            blocksPushed.fetch_add (1);
        }
    });

    std::thread display ([&] {
        while (! done.load())
        {
            AnalyserRingBuffer::ScopedReader reader (ring);
            if (! reader.canRead())
                continue;

            float sum = 0.0f;
            const int n = reader.getSize();
            for (int i = 0; i < n; i += 16)
                sum += reader.getBuffer().getSample (0, i);
            juce::ignoreUnused (sum);
            framesRead.fetch_add (1);
        }
    });

    // At least 400 resizes, and until both other threads have been at work for a while (a loaded
    // machine may start them late); at most about ten seconds.
    const auto until = juce::Time::getMillisecondCounter() + 10000;

    for (int i = 0; i < 400 || ((framesRead.load() < 20 || blocksPushed.load() < 20) && juce::Time::getMillisecondCounter() < until); ++i)
    {
        ring.setRequestedSize (i % 2 == 0 ? 1024 : 8192);
        if (i >= 400)
            ring.setRequestedSize (8192);
        ring.handleAsyncUpdate();
        ring.handleUpdateNowIfNeeded();
        std::this_thread::yield();
    }

    // The last request is applied once nobody is inside.
    done.store (true);
    audio.join();
    display.join();
    ring.handleUpdateNowIfNeeded();
    EXPECT_EQ (ring.getCurrentSize(), 8192);
    EXPECT_GT (framesRead.load(), 0);
}

TEST (AnalyserRingBuffer, GoniometerPointsComeFromEvery64thPositionOfAnEightThousandRing)
{
    AnalyserRingBuffer ring;
    resize (ring, 8192);

    // Position p holds L = R = 0.25 at the points' positions and a marker elsewhere, so a
    // point from any other position lands somewhere else.
    juce::AudioBuffer<float> b (2, 8192);
    for (int i = 0; i < 8192; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, i % 64 == 0 ? 0.25f : -0.81f);

    ring.pushSamples (b, 0, 3000); // the write position does not matter
    ring.pushSamples (b, 3000, 5192);
    ring.pushSamples (b, 0, 100);

    const juce::Rectangle<float> area (10.0f, 20.0f, 200.0f, 200.0f);
    juce::RectangleList<float> points;
    ASSERT_TRUE (AudioAnalyserComponent::createGoniometerPoints (ring, area, points));
    ASSERT_EQ (points.getNumRectangles(), 128);

    for (int k = 0; k < 128; ++k)
    {
        const auto r = points.getRectangle (k);
        EXPECT_FLOAT_EQ (r.getX(), 10.0f + 0.5f * 200.0f) << k;
        EXPECT_FLOAT_EQ (r.getY(), 20.0f + 0.25f * 200.0f) << k;
        EXPECT_FLOAT_EQ (r.getWidth(), 0.3f);
        EXPECT_FLOAT_EQ (r.getHeight(), 50.0f);
    }

    // R = -L lies on the horizontal centre line; a locked or empty ring gives no points.
    const auto side = AudioAnalyserComponent::getGoniometerPosition (0.25f, -0.25f, area);
    EXPECT_FLOAT_EQ (side.y, 20.0f + 100.0f);

    AnalyserRingBuffer empty;
    juce::RectangleList<float> none;
    EXPECT_FALSE (AudioAnalyserComponent::createGoniometerPoints (empty, area, none));
    EXPECT_TRUE (none.isEmpty());
}

class FakeAnalyserPanel : public juce::Component,
                          public AudioAnalyserComponent::StyleSource
{
public:
    juce::Colour getStyleColour (int which) const override
    {
        switch (which)
        {
            case bgColourId: return juce::Colour (0xff101010);
            case itemColour1Id: return juce::Colour (0xff202020);
            case itemColour2Id: return juce::Colour (0xff303030);
            default: return juce::Colour (0xffffffff);
        }
    }
};

TEST (AudioAnalyserComponent, DisplayColoursComeFromTheEnclosingPanelOrTheDefaults)
{
    AudioAnalyserComponent display;
    display.setColour (12, juce::Colour (0xff123456));

    juce::Component plainParent;
    plainParent.setColour (13, juce::Colour (0xffabcdef));
    plainParent.addAndMakeVisible (display);

    EXPECT_EQ (display.getDisplayColour (12), juce::Colour (0xff123456));
    EXPECT_EQ (display.getDisplayColour (13), juce::Colour (0xff555555)); // not inherited
    EXPECT_EQ (display.getDisplayColour (14), juce::Colour (0xff555555));
    EXPECT_EQ (display.getDisplayColour (11), juce::Colour (0x00000000));

    FakeAnalyserPanel panel;
    juce::Component inner;
    panel.addAndMakeVisible (inner);
    inner.addAndMakeVisible (display);

    EXPECT_EQ (display.getDisplayColour (12), juce::Colour (0xff101010));
    EXPECT_EQ (display.getDisplayColour (13), juce::Colour (0xff202020));
    EXPECT_EQ (display.getDisplayColour (14), juce::Colour (0xff303030));
    EXPECT_EQ (display.getDisplayColour (15), juce::Colour (0x00000000));

    EXPECT_EQ (display.getAnalyser(), nullptr); // nothing connected
}

} // namespace analyserRingBufferTest
