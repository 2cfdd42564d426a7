// The oscilloscope's envelope paths: empty and silent rings, a half-scale signal in the middle
// half of its channel, the step from the sample count and the width, and the oldest sample first.
#include "dsp/display/OscilloscopeBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace OscilloscopePathsTest
{
using namespace ovra;

struct Scope : OscilloscopeBase
{
    using OscilloscopeBase::OscilloscopeBase;
    juce::Colour getDisplayColour (int id) const override { return id == 12 ? juce::Colours::black : juce::Colours::white; }
};

bool painted (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness() > 0.5f;
}

bool anyPainted (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.05f)
                return true;
    return false;
}

/** A ring of the given size holding the block's last size samples, pushed in pieces of at most
    the ring's size. Both channels get the same samples unless right is given. */
void fill (AnalyserRingBuffer& ring, int size, const std::vector<float>& left, const std::vector<float>* right = nullptr)
{
    ring.setRequestedSize (size);
    ring.handleAsyncUpdate();

    juce::AudioBuffer<float> block (2, (int) left.size());
    for (int i = 0; i < (int) left.size(); ++i)
    {
        block.setSample (0, i, left[(size_t) i]);
        block.setSample (1, i, right != nullptr ? (*right)[(size_t) i] : left[(size_t) i]);
    }

    for (int start = 0; start < block.getNumSamples(); start += size)
        ring.pushSamples (block, start, juce::jmin (size, block.getNumSamples() - start));
}

juce::Image draw (Scope& scope, int w = 256, int h = 200)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    scope.drawWaveform (g, image.getBounds().toFloat());
    return image;
}

TEST (OscilloscopePaths, EmptyAndSilentRingsFillNothing)
{
    AnalyserRingBuffer empty;
    empty.setRequestedSize (0);
    empty.handleAsyncUpdate();
    Scope scope (&empty);
    auto image = draw (scope);
    EXPECT_TRUE (scope.getLeftPath().isEmpty());
    EXPECT_TRUE (scope.getRightPath().isEmpty());
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (juce::Colours::black)); // the background only
    EXPECT_FALSE (anyPainted (image));

    juce::Path path;
    path.addRectangle (0, 0, 5, 5);
    OscilloscopeBase::buildEnvelopePath (nullptr, 10, 100, path);
    EXPECT_TRUE (path.isEmpty());

    // Silence: a shape without area whose bounds still span -1..1.
    std::vector<float> silence (1024, 0.0f);
    OscilloscopeBase::buildEnvelopePath (silence.data(), 1024, 256, path);
    EXPECT_EQ (path.getBounds().getY(), -1.0f);
    EXPECT_EQ (path.getBounds().getBottom(), 1.0f);

    AnalyserRingBuffer silent;
    fill (silent, 1024, silence);
    Scope silentScope (&silent);
    EXPECT_FALSE (anyPainted (draw (silentScope)));

    // Non-finite samples stand at 0, and a zero width counts as one pixel.
    std::vector<float> hostile (64, std::numeric_limits<float>::infinity());
    hostile[3] = std::numeric_limits<float>::quiet_NaN();
    OscilloscopeBase::buildEnvelopePath (hostile.data(), 64, 0, path);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (0.0f, -1.0f, 63.0f, 2.0f));
}

TEST (OscilloscopePaths, AHalfScaleSignalFillsTheMiddleHalfOfItsChannel)
{
    std::vector<float> left (1024), right (1024);
    for (int i = 0; i < 1024; ++i)
    {
        left[(size_t) i] = (i % 2 == 0) ? 0.5f : -0.5f;
        right[(size_t) i] = (i % 2 == 0) ? 1.0f : -1.0f;
    }

    AnalyserRingBuffer ring;
    fill (ring, 1024, left, &right);
    Scope scope (&ring);
    auto image = draw (scope);

    // Left in the upper half (0..100): the middle half is 25..75. Right, full scale, fills 100..200.
    for (int x : { 20, 128, 240 })
    {
        EXPECT_TRUE (painted (image, x, 27)) << x;
        EXPECT_TRUE (painted (image, x, 73)) << x;
        EXPECT_FALSE (painted (image, x, 22)) << x;
        EXPECT_FALSE (painted (image, x, 78)) << x;
        EXPECT_TRUE (painted (image, x, 102)) << x;
        EXPECT_TRUE (painted (image, x, 197)) << x;
    }

    // Each envelope is stretched exactly onto its half.
    const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return std::abs (a.getX() - b.getX()) < 1e-3f && std::abs (a.getY() - b.getY()) < 1e-3f
               && std::abs (a.getRight() - b.getRight()) < 1e-3f && std::abs (a.getBottom() - b.getBottom()) < 1e-3f;
    };
    EXPECT_TRUE (near (scope.getLeftPath().getBounds(), { 0.0f, 0.0f, 256.0f, 100.0f }));
    EXPECT_TRUE (near (scope.getRightPath().getBounds(), { 0.0f, 100.0f, 256.0f, 100.0f }));
}

TEST (OscilloscopePaths, TheStepFollowsTheSamplesPerPixel)
{
    std::vector<float> d (1024, 0.25f);
    juce::Path path;

    struct Case
    {
        int samples, width, step;
    };

    for (const auto& c : { Case { 1024, 256, 8 }, Case { 1024, 1024, 2 }, Case { 100, 400, 1 }, Case { 1024, 100, 20 } })
    {
        OscilloscopeBase::buildEnvelopePath (d.data(), c.samples, c.width, path);

        std::vector<float> xs;
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo)
                xs.push_back (it.x1);

        // Three lines of the first column, then the upper edge from one step on.
        ASSERT_GE (xs.size(), 5u);
        EXPECT_EQ (xs[3], (float) c.step) << c.samples << " " << c.width;
        EXPECT_EQ (xs[4], (float) (2 * c.step)) << c.samples << " " << c.width;

        // The lower edge starts at the last sample and goes back one step at a time.
        const auto lastUpper = (float) (((c.samples - 1) / c.step) * c.step);
        const auto it = std::find (xs.begin() + 3, xs.end(), (float) (c.samples - 1));
        ASSERT_NE (it, xs.end());
        if (lastUpper == (float) (c.samples - 1))
            continue;
        ASSERT_NE (it + 1, xs.end());
        EXPECT_EQ (*(it + 1), (float) (c.samples - 1 - c.step));
    }
}

TEST (OscilloscopePaths, ThePictureStartsWithTheOldestSample)
{
    // 1,124 samples into a ring of 1,024: the write position is 100, so the oldest sample is
    // ring sample 100 (pushed 100th) and the newest ring sample 99 (pushed last).
    std::vector<float> pushed (1124, 0.0f);
    for (int i = 100; i < 164; ++i)
        pushed[(size_t) i] = 0.9f;
    for (int i = 1060; i < 1124; ++i)
        pushed[(size_t) i] = -0.9f;

    AnalyserRingBuffer ring;
    fill (ring, 1024, pushed);
    {
        const AnalyserRingBuffer::ScopedReader reader (ring);
        ASSERT_EQ (reader.getWriteIndex(), 100);
    }

    Scope scope (&ring);
    auto image = draw (scope);

    // Upper half (left channel): the loud start at the left edge reaches up, the end down.
    EXPECT_TRUE (painted (image, 6, 15));
    EXPECT_FALSE (painted (image, 128, 15));
    EXPECT_FALSE (painted (image, 250, 15));
    EXPECT_TRUE (painted (image, 250, 85));
    EXPECT_FALSE (painted (image, 6, 85));
    EXPECT_FALSE (painted (image, 128, 85));
}

} // namespace OscilloscopePathsTest
