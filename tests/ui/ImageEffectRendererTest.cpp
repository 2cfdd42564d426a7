// Box blur, Gaussian blur and noise on real ARGB images, checked pixel by pixel.
#include <gtest/gtest.h>

#include "ui/effects/ImageEffectRenderer.h"

namespace ImageEffectRendererTest
{
using ovra::ImageEffectRenderer;

juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

/** The bytes of one pixel in memory order: blue, green, red, alpha. */
std::array<int, 4> bytesAt (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
    const auto* p = d.getPixelPointer (x, y);
    return { p[0], p[1], p[2], p[3] };
}

TEST (ImageEffectRenderer, BoxBlurAveragesEveryChannelOverTheSquareWithTheEdgeRepeated)
{
    ImageEffectRenderer::ScratchPool pool;

    // One white dot in an opaque black 7 x 7 image: a 3 x 3 box spreads it to its neighbours.
    auto image = filled (7, 7, juce::Colours::black);
    image.setPixelAt (3, 3, juce::Colours::white);
    ImageEffectRenderer (pool, image).boxBlur (3);

    const int share = (255 + 4) / 9;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
        {
            const bool near = std::abs (x - 3) <= 1 && std::abs (y - 3) <= 1;
            EXPECT_EQ (bytesAt (image, x, y)[2], near ? share : 0) << x << "," << y;
            EXPECT_EQ (bytesAt (image, x, y)[3], 255) << "opaque stays opaque";
        }

    // A dot in the corner: the repeated edge counts it four times in the corner's own square.
    auto corner = filled (4, 4, juce::Colours::black);
    corner.setPixelAt (0, 0, juce::Colours::white);
    ImageEffectRenderer (pool, corner).boxBlur (3);
    EXPECT_EQ (bytesAt (corner, 0, 0)[0], (4 * 255 + 4) / 9);
    EXPECT_EQ (bytesAt (corner, 1, 1)[0], (255 + 4) / 9);

    // Alpha is blurred too.
    auto dot = filled (5, 5, juce::Colours::transparentBlack);
    dot.setPixelAt (2, 2, juce::Colours::white);
    ImageEffectRenderer (pool, dot).boxBlur (3);
    EXPECT_EQ (bytesAt (dot, 1, 1)[3], share);
}

TEST (ImageEffectRenderer, BoxBlursBelowTwoAndBlursOfAUniformImageChangeNothing)
{
    ImageEffectRenderer::ScratchPool pool;

    for (int size : { -3, 0, 1 })
    {
        auto image = filled (6, 6, juce::Colours::black);
        image.setPixelAt (2, 2, juce::Colours::white);
        ImageEffectRenderer (pool, image).boxBlur (size);
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::white) << size;
        EXPECT_EQ (image.getPixelAt (3, 2), juce::Colours::black) << size;
    }

    const auto grey = juce::Colour (0xff406080);
    for (int size : { 2, 5, 10, 40 })
    {
        auto image = filled (9, 5, grey);
        ImageEffectRenderer r (pool, image);
        r.boxBlur (size);
        r.gaussianBlur (size);
        EXPECT_EQ (image.getPixelAt (0, 0), grey) << size;
        EXPECT_EQ (image.getPixelAt (8, 4), grey) << size;
    }
}

TEST (ImageEffectRenderer, GaussianKernelSizeAndSigmaFollowTheRadius)
{
    struct Case { int radius, kernel; float sigma; };
    for (const auto& c : { Case { 5, 5, 2.0f }, Case { 4, 5, 2.0f }, Case { 6, 7, 3.0f }, Case { 1, 1, 0.0f }, Case { 0, 1, 0.0f } })
    {
        EXPECT_EQ (ImageEffectRenderer::getGaussianKernelSize (c.radius), c.kernel) << c.radius;
        EXPECT_EQ (ImageEffectRenderer::getGaussianSigma (c.radius), c.sigma) << c.radius;
    }
}

TEST (ImageEffectRenderer, GaussianBlurSpreadsColourSymmetricallyLeavesAlphaAndReusesItsSetUp)
{
    ImageEffectRenderer::ScratchPool pool;

    auto image = filled (11, 11, juce::Colours::transparentBlack);
    image.setPixelAt (5, 5, juce::Colours::white);
    ImageEffectRenderer (pool, image).gaussianBlur (6);

    const auto centre = bytesAt (image, 5, 5);
    EXPECT_LT (centre[2], 255);
    EXPECT_GT (centre[2], bytesAt (image, 6, 5)[2]);
    EXPECT_GT (bytesAt (image, 6, 5)[2], bytesAt (image, 7, 5)[2]);
    EXPECT_GT (bytesAt (image, 7, 5)[2], 0);
    EXPECT_EQ (bytesAt (image, 9, 5)[2], 0) << "kernel 7 reaches three pixels";
    EXPECT_EQ (bytesAt (image, 4, 5), bytesAt (image, 6, 5));
    EXPECT_EQ (bytesAt (image, 5, 4), bytesAt (image, 5, 6));
    EXPECT_EQ (centre[3], 255) << "alpha is left alone";
    EXPECT_EQ (bytesAt (image, 6, 5)[3], 0);

    ASSERT_EQ (pool.size(), 1);
    EXPECT_EQ (pool[0]->numGaussianSetups, 1);

    // Same radius, same size: the set-up is kept; another size makes a new one.
    auto again = filled (11, 11, juce::Colours::black);
    ImageEffectRenderer (pool, again).gaussianBlur (7);
    EXPECT_EQ (pool[0]->numGaussianSetups, 1);
    auto other = filled (12, 11, juce::Colours::black);
    ImageEffectRenderer (pool, other).gaussianBlur (7);
    EXPECT_EQ (pool[0]->numGaussianSetups, 2);
}

TEST (ImageEffectRenderer, NoiseMovesTheThreeColoursTogetherWithinItsAmountAndKeepsAlpha)
{
    ImageEffectRenderer::ScratchPool pool;
    const auto grey = juce::Colour (0xff808080);

    auto still = filled (16, 16, grey);
    ImageEffectRenderer (pool, still).addNoise (0.0f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ (still.getPixelAt (x, y), grey);

    auto noisy = filled (32, 32, grey);
    ImageEffectRenderer (pool, noisy).addNoise (0.25f);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const auto b = bytesAt (noisy, x, y);
            ASSERT_EQ (b[0], b[1]);
            ASSERT_EQ (b[1], b[2]);
            ASSERT_LE (std::abs (b[0] - 128), 32);
            ASSERT_EQ (b[3], 255);
            changed += b[0] != 128 ? 1 : 0;
        }
    EXPECT_GT (changed, 32 * 32 / 2);

    // Large amounts clamp; each call draws a new pattern.
    auto loud = filled (32, 32, grey), loud2 = filled (32, 32, grey);
    ImageEffectRenderer (pool, loud).addNoise (4.0f);
    ImageEffectRenderer (pool, loud2).addNoise (4.0f);
    int saturated = 0, differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const int v = bytesAt (loud, x, y)[0];
            saturated += (v == 0 || v == 255) ? 1 : 0;
            differing += v != bytesAt (loud2, x, y)[0] ? 1 : 0;
        }
    EXPECT_GT (saturated, 32 * 32 / 2);
    EXPECT_GT (differing, 0);
}

TEST (ImageEffectRenderer, EffectsTakeTheScratchBuffersInOrderAndShareTheLastBeyondThePool)
{
    ImageEffectRenderer::ScratchPool pool;
    auto image = filled (4, 4, juce::Colours::black);

    ImageEffectRenderer empty (pool, image);
    auto* first = &empty.getNextScratchBuffer();
    EXPECT_EQ (pool.size(), 1) << "an empty pool gets one buffer";
    EXPECT_EQ (&empty.getNextScratchBuffer(), first);

    ImageEffectRenderer::reserveScratchBuffers (pool, 2);
    ASSERT_EQ (pool.size(), 2);
    ImageEffectRenderer r (pool, image);
    EXPECT_EQ (&r.getNextScratchBuffer(), pool[0]);
    EXPECT_EQ (&r.getNextScratchBuffer(), pool[1]);
    EXPECT_EQ (&r.getNextScratchBuffer(), pool[1]);
    EXPECT_EQ (pool.size(), 2);
}
} // namespace ImageEffectRendererTest
