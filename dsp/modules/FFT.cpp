/*
 * Replaces a block in place with its spectrum: processBlock multiplies a channel by the chosen
 * window, transforms it into scratch arrays and writes back bins or magnitudes. rebuild creates
 * the transforms, scratch arrays and window table that this relies on, so it has to follow a
 * change of size, channel count or implementation. The same lock covers rebuild and processBlock,
 * which keeps these tables from being replaced while a block is using them.
 */
#include "dsp/modules/FFT.h"

#include "dsp/modules/ModuleConstants.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
// Indexed by the Parameters values and then the Constants values, so the order here must match
// both enums: Raw is 6 and FlatTop is 12.
const char* const fftNames[] = { "ImplementationType", "Domain", "Window", "Inverse", "Normalise", "NumChannels", "Raw",
                                 "Magnitude", "Phase", "Rectangle", "Hann", "BlackmanHarris", "FlatTop" };

/** A symmetric cosine-sum window over the full length: w(n) = sum of (-1)^k a_k cos (2 pi k n / (N - 1)),
    so the first and last samples are the window's end values. */
void fillCosineWindow (float* w, int size, std::initializer_list<double> terms) noexcept
{
    for (int n = 0; n < size; ++n)
    {
        // Dividing by size - 1 makes the window symmetric. With the terms 0.5 and 0.5 the first
        // sample is 0.5 - 0.5 = 0, and the values rise towards 1 in the middle.
        const auto x = size > 1 ? juce::MathConstants<double>::twoPi * n / (size - 1) : 0.0;
        double sum = 0.0;
        double sign = 1.0;
        int k = 0;

        for (auto a : terms)
        {
            sum += sign * a * std::cos (k * x);
            sign = -sign;
            ++k;
        }

        w[n] = (float) sum;
    }
}

// Limits before casting because a float beyond the int range has no defined int value. Fractions
// are cut, so 7.9 becomes 7; NaN and infinities give the fallback.
int toInt (float value, int fallback) noexcept
{
    return std::isfinite (value) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, value) : fallback;
}
} // namespace

FFT::FFT()
{
    rebuild();
}

FFT::~FFT() = default;

void FFT::prepareToPlay (double, int blockSize)
{
    // A block size of 500 gives a transform of 512, and processBlock then accepts only blocks of
    // exactly 512 samples.
    const auto size = blockSize > 0 ? juce::nextPowerOfTwo (blockSize) : 0;

    {
        const juce::ScopedLock sl (lock);

        // Sizes the transforms cannot take leave the module unprepared: every block is a mismatch.
        fftSize = size >= 2 && size <= maxSize ? size : -1;
    }

    rebuild();
}

void FFT::rebuild()
{
    // setParameter may already hold this lock when it calls here; a juce::CriticalSection is
    // re-entrant, so the same thread does not block itself.
    const juce::ScopedLock sl (lock);

    transforms.clear();

    for (int c = 0; c < numChannels; ++c)
    {
        auto t = std::make_unique<audiofft::AudioFFT> (implementationType);

        if (fftSize > 0)
            t->init ((size_t) fftSize);

        transforms.push_back (std::move (t));
    }

    const auto complexSize = fftSize > 0 ? (int) audiofft::AudioFFT::ComplexSize ((size_t) fftSize) : 0;
    realParts.setSize (numChannels, complexSize);
    imaginaryParts.setSize (numChannels, complexSize);
    realParts.clear();
    imaginaryParts.clear();

    // The windows depend on the size alone, so a change of channel count or implementation keeps
    // the table.
    if (fftSize > 0 && windows.getNumSamples() != fftSize)
    {
        windows.setSize (4, fftSize);
        // Rows follow the enum order from Rectangle to FlatTop, because processBlock finds the row
        // by subtraction: Hann is 10 - 9 = row 1.
        juce::FloatVectorOperations::fill (windows.getWritePointer (0), 1.0f, fftSize);
        fillCosineWindow (windows.getWritePointer (1), fftSize, { 0.5, 0.5 });
        fillCosineWindow (windows.getWritePointer (2), fftSize, { 0.42, 0.5, 0.08 });
        fillCosineWindow (windows.getWritePointer (3), fftSize, { 0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368 });
    }
}

void FFT::processBlock (float** data, int numDataChannels, int numSamples)
{
    const juce::ScopedTryLock sl (lock);

    // A rebuild in progress on another thread: this block passes rather than wait for it.
    if (! sl.isLocked())
        return;

    if (numDataChannels != numChannels || numSamples != fftSize || fftSize <= 0 || data == nullptr)
        throw juce::String ("config mismatch for FFT");

    // A window outside the table is held at the nearest row.
    const auto* w = windows.getReadPointer (juce::jlimit (0, 3, window - Rectangle));
    const auto half = fftSize / 2;
    // An unscaled transform gives a sine of amplitude 1, centred on a bin, a magnitude of half the
    // size; at 512 that is 256 x 2 / 512 = 1 with the rectangle window.
    const auto scale = 2.0f / (float) fftSize;

    for (int c = 0; c < numChannels; ++c)
    {
        float* const x = data[c];
        float* const re = realParts.getWritePointer (c);
        float* const im = imaginaryParts.getWritePointer (c);

        juce::FloatVectorOperations::multiply (x, w, fftSize);
        transforms[(size_t) c]->fft (x, re, im);

        if (domain == Raw)
        {
            for (int k = 0; k < half; ++k)
            {
                // The pairs fill the block exactly: at size 512, bins 0 to 255 take 512 floats,
                // which leaves no room for the bin at half the sample rate. These values are not
                // scaled.
                x[2 * k] = re[k];
                x[2 * k + 1] = im[k];
            }
        }
        else if (domain == Magnitude)
        {
            for (int k = 0; k < half; ++k)
                x[k] = std::sqrt (re[k] * re[k] + im[k] * im[k]) * scale;

            // The upper half still holds windowed input, so it is cleared.
            juce::FloatVectorOperations::clear (x + half, fftSize - half);
        }
    }
}

float FFT::getParameter (int index) const
{
    switch (index)
    {
        case ImplementationType: return (float) implementationType;
        case Domain: return (float) domain;
        case Window: return (float) window;
        case Inverse: return inverse ? 1.0f : 0.0f;
        case Normalise: return 0.0f;
        case NumChannels: return (float) numChannels;
        default: return -1.0f;
    }
}

void FFT::setParameter (int index, float newValue)
{
    switch (index)
    {
        case ImplementationType:
            implementationType = toInt (newValue, 0);
            rebuild();
            break;
        case Domain: domain = toInt (newValue, Magnitude); break;
        case Window: window = juce::jlimit ((int) Rectangle, (int) FlatTop, toInt (newValue, Rectangle)); break;
        case Inverse: inverse = isOn (newValue); break;
        case NumChannels:
        {
            const auto n = juce::jlimit (1, maxChannels, toInt (newValue, 1));
            const juce::ScopedLock sl (lock);
            // The count and the rebuild share one lock. Otherwise a block could see a count of 2
            // while only one transform exists, and index past the end.
            numChannels = n;
            rebuild();
            break;
        }
        default: break; // "Normalise" is accepted and ignored
    }
}

void FFT::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (fftNames, numConstants, index, name, size);
}

bool FFT::getIntConstant (int index, int& value)
{
    // The inherited version stops at the parameter count of 6, which would leave Raw to FlatTop
    // without a value.
    if (index < 0 || index >= numConstants)
        return false;

    value = index;
    return true;
}

} // namespace ovra::ScriptingDsp
