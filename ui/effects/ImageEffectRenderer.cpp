#include "ui/effects/ImageEffectRenderer.h"

#include <cmath>

namespace ovra
{
namespace
{
/** The effects work on 4-byte pixels: other formats are converted first. */
juce::Image& asArgb (juce::Image& image)
{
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

ImageEffectRenderer::ImageEffectRenderer (ScratchPool& p, juce::Image& image)
    : pool (p),
      data (asArgb (image), 0, 0, image.getWidth(), image.getHeight(), juce::Image::BitmapData::readWrite)
{
}

void ImageEffectRenderer::reserveScratchBuffers (ScratchPool& pool, int n)
{
    while (pool.size() < n)
        pool.add (new ScratchBuffer());
}

ImageEffectRenderer::ScratchBuffer& ImageEffectRenderer::getNextScratchBuffer()
{
    if (pool.isEmpty())
        return *pool.add (new ScratchBuffer());

    if (nextIndex < pool.size())
        return *pool[nextIndex++];

    return *pool.getLast();
}

void ImageEffectRenderer::boxBlur (int size)
{
    auto& scratch = getNextScratchBuffer();
    const int w = data.width, h = data.height;

    if (size < 2 || w <= 0 || h <= 0 || data.data == nullptr)
        return;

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
            int sum = 0;
            for (int k = -before; k <= after; ++k)
                sum += pixel (replicated (k, w), y)[c];

            for (int x = 0; x < w; ++x)
            {
                row[x * 4 + c] = sum;
                sum += pixel (replicated (x + 1 + after, w), y)[c] - pixel (replicated (x - before, w), y)[c];
            }
        }
    }

    const int area = size * size;

    for (int x = 0; x < w; ++x)
    {
        for (int c = 0; c < 4; ++c)
        {
            auto at = [&] (int y) { return sums[((size_t) replicated (y, h) * (size_t) w + (size_t) x) * 4 + (size_t) c]; };

            int sum = 0;
            for (int k = -before; k <= after; ++k)
                sum += at (k);

            for (int y = 0; y < h; ++y)
            {
                pixel (x, y)[c] = clampToByte ((sum + area / 2) / area);
                sum += at (y + 1 + after) - at (y - before);
            }
        }
    }
}

void ImageEffectRenderer::gaussianBlur (int radius)
{
    auto& scratch = getNextScratchBuffer();
    const int w = data.width, h = data.height;

    if (w <= 0 || h <= 0 || data.data == nullptr)
        return;

    const int kernelSize = getGaussianKernelSize (radius);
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
            scratch.kernel[(size_t) i] = sigma > 0.0f ? std::exp (-(d * d) / (2.0f * sigma * sigma)) : 1.0f;
            total += scratch.kernel[(size_t) i];
        }

        for (auto& k : scratch.kernel)
            k /= total;

        ++scratch.numGaussianSetups;
    }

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

void ImageEffectRenderer::addNoise (float amount)
{
    juce::Random r;
    r.setSeedRandomly();

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            const auto offset = (int) std::nearbyint ((r.nextFloat() * 2.0f - 1.0f) * amount * 128.0f);
            auto* p = pixel (x, y);

            for (int c = 0; c < 3; ++c)
                p[c] = clampToByte (p[c] + offset);
        }
    }
}
} // namespace ovra
