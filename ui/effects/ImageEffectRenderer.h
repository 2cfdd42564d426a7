#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace ovra
{
/** Pixel effects on an already rendered ARGB image, applied in place: a path mask, a box blur, a
    Gaussian blur, desaturation and noise. A renderer is short-lived (built for one paint); its scratch buffers live in a
    pool that the caller owns and keeps between paints, so that buffers and kernels are reused.
    Each effect that needs a buffer takes the next one of the pool, so the n-th effect of a paint
    always gets the n-th buffer.

    An invalid image (or one without pixels) is left alone by every effect. Blur sizes come from
    scripts: a kernel larger than twice the image's larger side is limited to that, which gives
    the same picture without huge buffers or loops.

    Runs on the thread that paints (the message thread); one pool serves one renderer at a time. */
class ImageEffectRenderer
{
public:
    /** Storage of one effect, reused from paint to paint. */
    struct ScratchBuffer
    {
        /** Per-channel sums of the box blur (grows only). */
        std::vector<int> work;
        /** Blue, green and red of every pixel while the Gaussian blur runs. */
        std::vector<float> rgb;
        /** The pixel count and kernel size the Gaussian set-up was made for. */
        int numPixels = 0;
        int kernelSize = 0;
        /** The normalised Gaussian kernel of kernelSize weights. */
        std::vector<float> kernel;
        /** How often the Gaussian set-up was (re)built. */
        int numGaussianSetups = 0;
        /** The single-channel mask of applyMask, reused while the image size stays. */
        juce::Image mask;
    };

    using ScratchPool = juce::OwnedArray<ScratchBuffer>;

    /** Works on the whole image (converted to ARGB when it is not), which must stay alive while the
        renderer does. */
    ImageEffectRenderer (ScratchPool& pool, juce::Image& image);

    /** Appends empty buffers until the pool holds at least n. */
    static void reserveScratchBuffers (ScratchPool& pool, int n);

    /** The buffer at the running index (which advances); an empty pool gets one new buffer; past
        the end of a non-empty pool the last buffer is handed out again. */
    ScratchBuffer& getNextScratchBuffer();

    /** Fills the path (identity transform, anti-aliased) in white into a single-channel mask of the
        image's size and multiplies all four bytes of every pixel by mask / 255, or by
        1 - mask / 255 when inverted (truncated). An empty path clears the image, or with invert
        keeps it. */
    void applyMask (const juce::Path& path, bool invert);

    /** Averages every channel (alpha included) over a size × size square, the edge pixels
        repeated beyond the border. A size below 2 leaves the image as it is. */
    void boxBlur (int size);

    /** Gaussian blur of blue, green and red (alpha untouched) with a kernel of radius / 2 × 2 + 1
        taps and sigma radius / 2, the edge pixels repeated beyond the border. */
    void gaussianBlur (int radius);

    /** Blue, green and red each become blue / 3 + green / 3 + red / 3 (each third rounded down, so
        white stays white); alpha is kept. */
    void desaturate();

    /** Adds one random offset per pixel, (uniform -1 ... 1) × amount × 128 rounded half to even,
        to blue, green and red, clamped to 0 ... 255; alpha is kept. The generator is seeded anew
        on each call, so the pattern changes from paint to paint. */
    void addNoise (float amount);

    /** The kernel size and sigma of a Gaussian blur of the given radius. */
    static int getGaussianKernelSize (int radius) noexcept { return (juce::jmax (0, radius) / 2) * 2 + 1; }
    static float getGaussianSigma (int radius) noexcept { return (float) (juce::jmax (0, radius) / 2); }

    /** A kernel (or box) size limited to the largest odd size not above twice the larger side of
        a width x height image; sizes within it stay. */
    static int limitKernelSize (int size, int width, int height) noexcept;

private:
    ScratchPool& pool;
    int nextIndex = 0;
    std::optional<juce::Image::BitmapData> bitmap;
    int width = 0, height = 0;

    bool hasPixels() const noexcept { return width > 0 && height > 0; }
    juce::uint8* pixel (int x, int y) const noexcept { return bitmap->getPixelPointer (x, y); }

    JUCE_DECLARE_NON_COPYABLE (ImageEffectRenderer)
};
} // namespace ovra
