/*
 * Runs real FFTs of one size through a back end picked once at construction, over either
 * ovra::IppFourierTransform or juce::dsp::FFT. Both back ends convert their library's layout to
 * the same split arrays, with DC at index 0 and Nyquist at size / 2. A successful init must come
 * before the transforms; without it they return at once and leave the output arrays untouched.
 */
#include "dsp/fft/AudioFFT.h"

#include <algorithm>

namespace audiofft
{

void IPP_FFT::init (size_t newSize)
{
    size = newSize;

    if (size == 0)
    {
        transform.reset();
        packed = {};
        return;
    }

    // The constructor plans a whole range of orders, not just this size, so each non-zero init
    // pays that cost even when the size is unchanged.
    transform = std::make_unique<ovra::IppFourierTransform>();
    packed.assign (size, 0.0f);
}

void IPP_FFT::fft (const float* data, float* re, float* im) noexcept
{
    if (transform == nullptr)
        return;

    const auto n = (int) size;
    transform->forward (data, packed.data(), n);

    const size_t half = size / 2;
    re[0] = packed[0];
    im[0] = 0.0f;
    // The first packed pair holds the two purely real bins. For size 8, packed[1] goes to re[4],
    // and bins 1 to 3 come from packed[2] to packed[7].
    re[half] = packed[1];
    im[half] = 0.0f;

    for (size_t k = 1; k < half; ++k)
    {
        re[k] = packed[2 * k];
        im[k] = packed[2 * k + 1];
    }
}

void IPP_FFT::ifft (float* data, const float* re, const float* im) noexcept
{
    if (transform == nullptr)
        return;

    const size_t half = size / 2;
    packed[0] = re[0];
    packed[1] = re[half];

    for (size_t k = 1; k < half; ++k)
    {
        packed[2 * k] = re[k];
        packed[2 * k + 1] = im[k];
    }

    transform->inverse (packed.data(), data, (int) size);

    // The transform itself is unscaled: eight ones give a DC of 8, which comes back as 8 per
    // sample until multiplied by 1 / 8.
    const float scale = 1.0f / (float) size;

    for (size_t i = 0; i < size; ++i)
        data[i] *= scale;
}

void JuceFFT::init (size_t newSize)
{
    size = newSize;

    if (size == 0)
    {
        transform.reset();
        work = {};
        return;
    }

    transform = std::make_unique<juce::dsp::FFT> (ovra::IppFourierTransform::getOrder ((int) size));
    work.assign (2 * size, 0.0f);
}

void JuceFFT::fft (const float* data, float* re, float* im) noexcept
{
    if (transform == nullptr)
        return;

    std::copy (data, data + size, work.begin());
    std::fill (work.begin() + (std::ptrdiff_t) size, work.end(), 0.0f);
    transform->performRealOnlyForwardTransform (work.data(), true);

    for (size_t k = 0; k <= size / 2; ++k)
    {
        re[k] = work[2 * k];
        im[k] = work[2 * k + 1];
    }

    // Both bins are real for real input, and exact zeros match what IPP_FFT writes.
    im[0] = 0.0f;
    im[size / 2] = 0.0f;
}

void JuceFFT::ifft (float* data, const float* re, const float* im) noexcept
{
    if (transform == nullptr)
        return;

    // JUCE's real inverse mirrors the lower half itself and scales by 1 / size.
    std::fill (work.begin(), work.end(), 0.0f);

    for (size_t k = 0; k <= size / 2; ++k)
    {
        work[2 * k] = re[k];
        work[2 * k + 1] = im[k];
    }

    transform->performRealOnlyInverseTransform (work.data());
    std::copy (work.begin(), work.begin() + (std::ptrdiff_t) size, data);
}

AudioFFT::AudioFFT (int implementationType) : backend (getBackendFor (implementationType))
{
    if (backend == Backend::fftw)
        impl = std::make_unique<IPP_FFT>();
    else
        impl = std::make_unique<JuceFFT>();
}

bool AudioFFT::init (size_t newSize)
{
    // The bound is tested before the cast, so a huge size cannot wrap to a valid int. Size 1 gives
    // order 0 and 12 gives -1, so both are refused.
    const int order = newSize <= 32768 ? ovra::IppFourierTransform::getOrder ((int) newSize) : -1;

    if (order < 1)
    {
        size = 0;
        impl->init (0);
        return false;
    }

    size = newSize;
    impl->init (size);
    return true;
}

void AudioFFT::fft (const float* data, float* re, float* im) noexcept
{
    if (size != 0)
        impl->fft (data, re, im);
}

void AudioFFT::ifft (float* data, const float* re, const float* im) noexcept
{
    if (size != 0)
        impl->ifft (data, re, im);
}

} // namespace audiofft
