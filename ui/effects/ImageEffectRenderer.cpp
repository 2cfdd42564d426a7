/*
 * Changes an image's pixels in place with a mask, two blurs, desaturation and noise. The
 * constructor opens the whole image once, and the effects read and write through that one bitmap.
 * The mask and the blurs take their storage from the caller's pool by a running index, so the same
 * sequence of effects meets the same buffers in the next paint, provided the pool holds enough of
 * them.
 */
#include "ui/effects/ImageEffectRenderer.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace
{
/** The effects work on 4-byte pixels: other formats are converted first. */
juce::Image& asArgb (juce::Image& image)
{
    // The image is held by reference, so this replaces the caller's image and the effects write
    // into the converted copy.
    if (image.isValid() && image.getFormat() != juce::Image::ARGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    return image;
}

juce::uint8 clampToByte (int v) noexcept
{
    return (juce::uint8) juce::jlimit (0, 255, v);
}

/** The source index of position i in 0 ... n - 1 with the edge repeated beyond it. */
int replicated (int i, int n) noexcept
{
    return juce::jlimit (0, n - 1, i);
}
} // namespace

ImageEffectRenderer::ImageEffectRenderer (ScratchPool& p, juce::Image& image) : pool (p)
{
    // An image without pixels has no bitmap to open: every effect then leaves it alone.
    if (asArgb (image).isValid() && image.getWidth() > 0 && image.getHeight() > 0)
    {
        bitmap.emplace (image, 0, 0, image.getWidth(), image.getHeight(), juce::Image::BitmapData::readWrite);
        width = bitmap->width;
        height = bitmap->height;

        // Zero sizes make hasPixels false and let the plain pixel loops run no times, so no effect
        // reaches for the absent data.
        if (bitmap->data == nullptr)
            width = height = 0;
    }
}

int ImageEffectRenderer::limitKernelSize (int size, int w, int h) noexcept
{
    const int side = juce::jmax (w, h, 1);
    // The comparison comes first because doubling a very large side would overflow an int. A 100 x
    // 50 image gives 2 * 100 - 1 = 199.
    const int limit = side > (std::numeric_limits<int>::max() / 2) ? std::numeric_limits<int>::max() : 2 * side - 1;
    return juce::jmin (size, limit);
}

void ImageEffectRenderer::reserveScratchBuffers (ScratchPool& pool, int n)
{
    while (pool.size() < n)
        pool.add (new ScratchBuffer());
}

ImageEffectRenderer::ScratchBuffer& ImageEffectRenderer::getNextScratchBuffer()
{
    // The index does not move here, so the next call hands out this same buffer as number 0.
    if (pool.isEmpty())
        return *pool.add (new ScratchBuffer());

    if (nextIndex < pool.size())
        return *pool[nextIndex++];

    // Two Gaussian blurs of different kernel sizes that share the last buffer rebuild its set-up
    // each time.
    return *pool.getLast();
}

void ImageEffectRenderer::boxBlur (int size)
{
    // Taken before the early return, so that a blur with nothing to do still uses up its turn and
    // later effects keep their usual buffers.
    auto& scratch = getNextScratchBuffer();
    const int w = width, h = height;

    if (size < 2 || ! hasPixels())
        return;

    size = limitKernelSize (size, w, h);

    // Separable running sums: horizontal sums per channel into the work buffer, then the vertical
    // sums of those, divided by the area with rounding. The window of size s covers
    // [i - s / 2, i - s / 2 + s - 1].
    const int before = size / 2, after = size - 1 - before;
    const auto needed = (size_t) w * (size_t) h * 4;

    if (scratch.work.size() < needed)
        scratch.work.resize (needed);

    int* sums = scratch.work.data();

    for (int y = 0; y < h; ++y)
    {
        int* row = sums + (size_t) y * (size_t) w * 4;

        for (int c = 0; c < 4; ++c)
        {
            // The first window is summed in full. Size 4 covers positions -2 to 1, which is three
            // times pixel 0 plus pixel 1.
            int sum = 0;
            for (int k = -before; k <= after; ++k)
                sum += pixel (replicated (k, w), y)[c];

            for (int x = 0; x < w; ++x)
            {
                row[x * 4 + c] = sum;
                // Slides the window one pixel to the right: one value enters, one leaves, so the
                // cost per pixel does not grow with the size. The image is still unchanged, as
                // this pass writes to the sums.
                sum += pixel (replicated (x + 1 + after, w), y)[c] - pixel (replicated (x - before, w), y)[c];
            }
        }
    }

    // The vertical sums reach 255 x size x size, beyond an int for the largest sizes.
    const juce::int64 area = (juce::int64) size * size;

    for (int x = 0; x < w; ++x)
    {
        for (int c = 0; c < 4; ++c)
        {
            auto at = [&] (int y) { return (juce::int64) sums[((size_t) replicated (y, h) * (size_t) w + (size_t) x) * 4 + (size_t) c]; };

            juce::int64 sum = 0;
            for (int k = -before; k <= after; ++k)
                sum += at (k);

            for (int y = 0; y < h; ++y)
            {
                // Half the area is added to round to the nearest value: size 2 has area 4, and a
                // sum of 10 gives (10 + 2) / 4 = 3. Writing to the image is possible now because
                // this pass reads the sums alone.
                pixel (x, y)[c] = clampToByte ((int) ((sum + area / 2) / area));
                sum += at (y + 1 + after) - at (y - before);
            }
        }
    }
}

void ImageEffectRenderer::gaussianBlur (int radius)
{
    auto& scratch = getNextScratchBuffer();
    const int w = width, h = height;

    if (! hasPixels())
        return;

    const int kernelSize = limitKernelSize (getGaussianKernelSize (radius), w, h);
    const float sigma = getGaussianSigma (radius);
    const int numPixels = w * h;

    if (scratch.numPixels != numPixels || scratch.kernelSize != kernelSize)
    {
        scratch.numPixels = numPixels;
        scratch.kernelSize = kernelSize;
        scratch.rgb.assign ((size_t) numPixels * 3, 0.0f);
        scratch.kernel.assign ((size_t) kernelSize, 1.0f);

        const int half = kernelSize / 2;
        float total = 0.0f;

        for (int i = 0; i < kernelSize; ++i)
        {
            const float d = (float) (i - half);
            // Radius 4 gives 5 taps and sigma 2, with weights of about 0.61, 0.88, 1, 0.88 and
            // 0.61 before they are divided by their total. A sigma of 0 would divide by zero,
            // hence the plain 1.
            scratch.kernel[(size_t) i] = sigma > 0.0f ? std::exp (-(d * d) / (2.0f * sigma * sigma)) : 1.0f;
            total += scratch.kernel[(size_t) i];
        }

        for (auto& k : scratch.kernel)
            k /= total;

        ++scratch.numGaussianSetups;
    }

    // Radius 0 or 1, or an image of one pixel, leaves a single weight of 1, which would change
    // nothing.
    if (kernelSize == 1)
        return;

    const int half = kernelSize / 2;
    const float* kernel = scratch.kernel.data();
    float* rgb = scratch.rgb.data();

    // Horizontal pass from the image into the buffer, vertical pass from the buffer back.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float v = 0.0f;
                for (int k = 0; k < kernelSize; ++k)
                    v += kernel[k] * (float) pixel (replicated (x + k - half, w), y)[c];

                // Kept as a float, so that rounding to a byte happens once, after both passes.
                rgb[((size_t) y * (size_t) w + (size_t) x) * 3 + (size_t) c] = v;
            }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float v = 0.0f;
                for (int k = 0; k < kernelSize; ++k)
                    v += kernel[k] * rgb[((size_t) replicated (y + k - half, h) * (size_t) w + (size_t) x) * 3 + (size_t) c];

                pixel (x, y)[c] = clampToByte ((int) std::lround (v));
            }
}

void ImageEffectRenderer::applyMask (const juce::Path& path, bool invert)
{
    auto& scratch = getNextScratchBuffer();

    if (! hasPixels())
        return;

    // A reused mask must be wiped, or the shape of the last paint would still be in it; a new one
    // is created cleared.
    if (scratch.mask.isValid() && scratch.mask.getWidth() == width && scratch.mask.getHeight() == height)
        scratch.mask.clear (scratch.mask.getBounds());
    else
        scratch.mask = juce::Image (juce::Image::SingleChannel, width, height, true);

    if (! path.isEmpty())
    {
        // The inner scope ends the graphics context before the mask's pixels are read, so the
        // drawing is complete by then.
        juce::Graphics g (scratch.mask);
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }

    const juce::Image::BitmapData m (scratch.mask, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const float coverage = (float) *m.getPixelPointer (x, y) / 255.0f;
            const float factor = invert ? 1.0f - coverage : coverage;
            auto* p = pixel (x, y);

            // Alpha is scaled along with the colours because ARGB pixels are premultiplied. A byte
            // of 200 under mask value 128 becomes 100, and 99 when inverted.
            for (int c = 0; c < 4; ++c)
                p[c] = clampToByte ((int) ((float) p[c] * factor));
        }
    }
}

void ImageEffectRenderer::desaturate()
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            auto* p = pixel (x, y);
            // Values of 100, 101 and 102 give 33 + 33 + 34 = 100.
            const auto grey = (juce::uint8) (p[0] / 3 + p[1] / 3 + p[2] / 3);
            p[0] = p[1] = p[2] = grey;
        }
    }
}

void ImageEffectRenderer::addNoise (float amount)
{
    juce::Random r;
    r.setSeedRandomly();

    // An infinite or NaN amount could make the product NaN, which has no defined conversion to
    // int.
    if (! std::isfinite (amount))
        return;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Offsets beyond a byte's range all clamp alike; limiting first keeps the conversion defined.
            const auto offset = (int) std::nearbyint (juce::jlimit (-256.0f, 256.0f, (r.nextFloat() * 2.0f - 1.0f) * amount * 128.0f));
            auto* p = pixel (x, y);

            for (int c = 0; c < 3; ++c)
                p[c] = clampToByte (p[c] + offset);
        }
    }
}
} // namespace ovra
