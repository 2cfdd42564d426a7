// Mask, box blur, Gaussian blur, desaturation and noise on real ARGB images, checked pixel by
// pixel, and the limits that keep script-sized blurs and empty images harmless.
#include <gtest/gtest.h>

#include "ui/effects/ImageEffectRenderer.h"

#include <limits>

namespace ImageEffectRendererTest
{
using ovra::ImageEffectRenderer;

// Each test paints a small ARGB image, runs an effect on it through an ImageEffectRenderer and
// reads the pixels back from the same image, since the effects work in place. The ScratchPool is
// passed in from outside and outlives the renderers, which are often temporaries: scratch buffers,
// the Gaussian set-up and the mask image stay in it from one effect to the next. Several tests
// look into the pool to see what was reused. Expected values are worked out in whole numbers, with
// the same rounding as the effects.
juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

/** The bytes of one pixel in memory order: blue, green, red, alpha. */
std::array<int, 4> bytesAt (const juce::Image& image, int x, int y)
{
    // These are the stored bytes, which JUCE keeps premultiplied by alpha. getPixelAt would divide
    // the alpha out again and hide colour left in a pixel whose alpha is 0.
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

    // The 4 is half of the 9 pixels and rounds the division to the nearest: 259 / 9 gives 28, for
    // 255 / 9 = 28.3.
    const int share = (255 + 4) / 9;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
        {
            // The 3 x 3 square of a pixel contains the dot only if the pixel is at most one step
            // away in both directions; all others must stay exactly 0.
            const bool near = std::abs (x - 3) <= 1 && std::abs (y - 3) <= 1;
            EXPECT_EQ (bytesAt (image, x, y)[2], near ? share : 0) << x << "," << y;
            EXPECT_EQ (bytesAt (image, x, y)[3], 255) << "opaque stays opaque";
        }

    // A dot in the corner: the repeated edge counts it four times in the corner's own square.
    auto corner = filled (4, 4, juce::Colours::black);
    corner.setPixelAt (0, 0, juce::Colours::white);
    ImageEffectRenderer (pool, corner).boxBlur (3);
    // The square around (0, 0) covers -1 to 1 both ways, and -1 is read as 0, so four of its nine
    // places hit the dot: 1024 / 9 gives 113. The square around (1, 1) needs no repeated edge and
    // meets the dot once.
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

    // A box of one pixel is the pixel itself, and zero or negative sizes must be treated the same
    // way rather than reach a division or a buffer size.
    for (int size : { -3, 0, 1 })
    {
        auto image = filled (6, 6, juce::Colours::black);
        image.setPixelAt (2, 2, juce::Colours::white);
        ImageEffectRenderer (pool, image).boxBlur (size);
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::white) << size;
        EXPECT_EQ (image.getPixelAt (3, 2), juce::Colours::black) << size;
    }

    const auto grey = juce::Colour (0xff406080);
    // Even sizes and one far larger than the 9 x 5 image are included. Weights that don't add up
    // to one, or a division that always rounds down, would darken the grey, most visibly at the
    // corners, where the edge is repeated.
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
    // The cases follow whole-number halves: sigma is radius / 2, and the kernel is twice that plus
    // 1, so it is always odd and has a centre. Radius 5 gives 2 and 5, radius 6 gives 3 and 7, and
    // radius 1 gives 0 and 1, which is no blur.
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
    // The values must fall from the centre outwards and still be above 0 two pixels away. Column 9
    // is four away from the dot, one beyond the kernel's reach.
    EXPECT_LT (centre[2], 255);
    EXPECT_GT (centre[2], bytesAt (image, 6, 5)[2]);
    EXPECT_GT (bytesAt (image, 6, 5)[2], bytesAt (image, 7, 5)[2]);
    EXPECT_GT (bytesAt (image, 7, 5)[2], 0);
    EXPECT_EQ (bytesAt (image, 9, 5)[2], 0) << "kernel 7 reaches three pixels";
    EXPECT_EQ (bytesAt (image, 4, 5), bytesAt (image, 6, 5));
    EXPECT_EQ (bytesAt (image, 5, 4), bytesAt (image, 5, 6));
    EXPECT_EQ (centre[3], 255) << "alpha is left alone";
    // The red byte here is above 0 while the alpha stays 0, so colour has spread into a pixel that
    // is still transparent.
    EXPECT_EQ (bytesAt (image, 6, 5)[3], 0);

    ASSERT_EQ (pool.size(), 1);
    EXPECT_EQ (pool[0]->numGaussianSetups, 1);

    // Same radius, same size: the set-up is kept; another size makes a new one.
    auto again = filled (11, 11, juce::Colours::black);
    // Radius 7 halves to 3 just as 6 does, so kernel and sigma are the same and the set-up still
    // fits. The renderer is a new one: the set-up is found in the pool.
    ImageEffectRenderer (pool, again).gaussianBlur (7);
    EXPECT_EQ (pool[0]->numGaussianSetups, 1);
    auto other = filled (12, 11, juce::Colours::black);
    // One column more is enough to need a new set-up, even with the same kernel.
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
            // An amount of 0.25 may move a value by at most 0.25 * 128 = 32, so 128 stays between
            // 96 and 160.
            ASSERT_LE (std::abs (b[0] - 128), 32);
            ASSERT_EQ (b[3], 255);
            changed += b[0] != 128 ? 1 : 0;
        }
    // More than 512 of the 1024 pixels must move, so noise that reaches only part of the image
    // fails.
    EXPECT_GT (changed, 32 * 32 / 2);

    // Large amounts clamp; each call draws a new pattern.
    auto loud = filled (32, 32, grey), loud2 = filled (32, 32, grey);
    // By the same measure an amount of 4 can move a value by up to 512, far outside a byte.
    // Clamped values pile up at 0 and 255; wrapped ones would be spread over the whole range.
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
    // Addresses are compared, since the question is which buffer is handed out and not what it
    // holds.
    auto* first = &empty.getNextScratchBuffer();
    EXPECT_EQ (pool.size(), 1) << "an empty pool gets one buffer";
    EXPECT_EQ (&empty.getNextScratchBuffer(), first);

    ImageEffectRenderer::reserveScratchBuffers (pool, 2);
    ASSERT_EQ (pool.size(), 2);
    // The position in the pool belongs to the renderer, not to the pool: this new one starts at
    // the first buffer again although another has already drawn from it.
    ImageEffectRenderer r (pool, image);
    EXPECT_EQ (&r.getNextScratchBuffer(), pool[0]);
    EXPECT_EQ (&r.getNextScratchBuffer(), pool[1]);
    // A third request finds only two buffers and gets the last one again. The pool must not grow
    // here, as the size check below shows.
    EXPECT_EQ (&r.getNextScratchBuffer(), pool[1]);
    EXPECT_EQ (pool.size(), 2);
}
TEST (ImageEffectRenderer, MaskKeepsWhatThePathCoversAndInvertedTheRest)
{
    ImageEffectRenderer::ScratchPool pool;
    const auto red = juce::Colour (0xffff0000);

    juce::Path left;
    left.addRectangle (0.0f, 0.0f, 4.0f, 8.0f);

    auto image = filled (8, 8, red);
    ImageEffectRenderer (pool, image).applyMask (left, false);
    EXPECT_EQ (image.getPixelAt (1, 1), red);
    EXPECT_EQ (bytesAt (image, 6, 1), (std::array<int, 4> { 0, 0, 0, 0 })) << "all four bytes go";

    auto inverted = filled (8, 8, red);
    ImageEffectRenderer (pool, inverted).applyMask (left, true);
    EXPECT_EQ (bytesAt (inverted, 1, 1), (std::array<int, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (inverted.getPixelAt (6, 1), red);

    // Half a pixel covered: half of every byte, truncated.
    juce::Path half;
    half.addRectangle (0.0f, 0.0f, 0.5f, 8.0f);
    // Alpha is 0xc8 = 200, so half coverage leaves about 100, with 2 to spare for the rounding of
    // the path's edge. The colour bytes are only compared with each other: premultiplied they
    // start near 200 * 200 / 255 = 157, not at 200.
    auto edge = filled (8, 8, juce::Colour (0xc8c8c8c8));
    ImageEffectRenderer (pool, edge).applyMask (half, false);
    const auto b = bytesAt (edge, 0, 3);
    EXPECT_NEAR (b[3], 0xc8 / 2, 2);
    EXPECT_EQ (b[0], b[1]);

    // An empty path: cleared, or inverted unchanged. The mask image is kept for the same size.
    auto cleared = filled (8, 8, red), kept = filled (8, 8, red);
    ImageEffectRenderer (pool, cleared).applyMask ({}, false);
    // The identity of the mask's pixel data is noted so that the second effect can be seen to draw
    // into the same image instead of a new one.
    auto* maskData = pool[0]->mask.getPixelData();
    ImageEffectRenderer (pool, kept).applyMask ({}, true);
    EXPECT_EQ (pool[0]->mask.getPixelData(), maskData);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            ASSERT_EQ (cleared.getPixelAt (x, y).getARGB(), 0u);
            ASSERT_EQ (kept.getPixelAt (x, y), red);
        }
}

TEST (ImageEffectRenderer, DesaturateSumsTheRoundedDownThirdsAndKeepsAlpha)
{
    ImageEffectRenderer::ScratchPool pool;

    // Each channel is divided by 3 and rounded down before the sum. 0x010101 therefore gives 0 and
    // not 1, and 0x102030 gives 5 + 10 + 16 = 31, where the plain mean would be 32. White loses
    // nothing, as 255 / 3 is exactly 85.
    struct Case { juce::uint32 argb; int grey; };
    for (const auto& c : { Case { 0xffff0000, 85 }, Case { 0xffffffff, 255 }, Case { 0xff010101, 0 }, Case { 0xff00ff00, 85 },
                           Case { 0xff102030, 16 / 3 + 32 / 3 + 48 / 3 } })
    {
        auto image = filled (3, 2, juce::Colour (c.argb));
        ImageEffectRenderer (pool, image).desaturate();
        // The last pixel of the last row is checked, so a loop that stops short is noticed.
        EXPECT_EQ (bytesAt (image, 2, 1), (std::array<int, 4> { c.grey, c.grey, c.grey, 255 })) << std::hex << c.argb;
    }
}

TEST (ImageEffectRenderer, ScriptSizedBlursAreLimitedToTwiceTheImageAndEmptyImagesAreLeftAlone)
{
    EXPECT_EQ (ImageEffectRenderer::limitKernelSize (101, 60, 40), 101);
    // The limit for 6 x 4 is 2 * 6 - 1 = 11, taken from the longer side. Such a kernel reaches
    // five pixels each way, from the first column to the last; 60 x 40 allows 119, so 101 passes
    // unchanged.
    EXPECT_EQ (ImageEffectRenderer::limitKernelSize (1000000001, 6, 4), 11);
    EXPECT_EQ (ImageEffectRenderer::limitKernelSize (13, 6, 4), 11);
    EXPECT_EQ (ImageEffectRenderer::limitKernelSize (11, 6, 4), 11);

    // A radius of a billion makes the same picture as the limited kernel, and finishes: its
    // buffers are those of an 11-tap kernel.
    ImageEffectRenderer::ScratchPool pool, limitedPool;
    auto huge = filled (6, 4, juce::Colours::black), limited = filled (6, 4, juce::Colours::black);
    huge.setPixelAt (1, 1, juce::Colours::white);
    limited.setPixelAt (1, 1, juce::Colours::white);
    ImageEffectRenderer (pool, huge).gaussianBlur (1000000000);
    EXPECT_EQ (pool[0]->kernelSize, 11);
    EXPECT_EQ (pool[0]->kernel.size(), 11u);
    // The far corner is four columns and two rows from the dot, within the five pixels that the
    // limited kernel reaches.
    EXPECT_GT (bytesAt (huge, 5, 3)[2], 0) << "the blur reaches the far corner";

    auto boxed = filled (6, 4, juce::Colours::black);
    boxed.setPixelAt (1, 1, juce::Colours::white);
    // Adding 1 to the largest int would overflow, so the size has to be limited before anything is
    // computed from it. The result must equal that of a box of 11, pixel for pixel.
    ImageEffectRenderer (pool, boxed).boxBlur (std::numeric_limits<int>::max());
    ImageEffectRenderer (limitedPool, limited).boxBlur (11);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ (bytesAt (boxed, x, y), bytesAt (limited, x, y)) << x << "," << y;

    // An invalid image has no pixels: every effect leaves it alone, and buffers are still
    // handed out in order.
    ImageEffectRenderer::ScratchPool emptyPool;
    juce::Image none;
    ImageEffectRenderer r (emptyPool, none);
    juce::Path p;
    p.addRectangle (0, 0, 4, 4);
    r.applyMask (p, false);
    r.boxBlur (5);
    r.gaussianBlur (5);
    r.desaturate();
    r.addNoise (1.0f);
    EXPECT_FALSE (none.isValid());
    // All the effects together leave one buffer in the pool, and its mask image was never made,
    // because there was no size to make it for.
    EXPECT_EQ (emptyPool.size(), 1);
    EXPECT_FALSE (emptyPool[0]->mask.isValid());

    // Hostile noise amounts keep the conversion defined.
    auto grey = filled (4, 4, juce::Colour (0xff808080));
    ImageEffectRenderer noise (pool, grey);
    // Converting a float that doesn't fit an int is undefined in C++, so the amount has to be
    // bounded before the conversion.
    noise.addNoise (1.0e30f);
    // NaN compares false with everything, so it can slip through a clamp made of plain
    // comparisons. Only alpha is checked afterwards; the test sets no rule for the colours that
    // such amounts give.
    noise.addNoise (std::numeric_limits<float>::quiet_NaN());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ (bytesAt (grey, x, y)[3], 255);
}
} // namespace ImageEffectRendererTest
