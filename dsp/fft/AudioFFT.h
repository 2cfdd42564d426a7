#pragma once

#include "dsp/fft/IppFourierTransform.h"

#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace audiofft
{

/** One FFT back end of the front object: real transforms of one power-of-two size into split
    real and imaginary arrays of size / 2 + 1 values each (DC to Nyquist). */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares the size (allocates); 0 releases everything. */
    virtual void init (size_t size) = 0;

    /** Forward, unscaled. */
    virtual void fft (const float* data, float* re, float* im) noexcept = 0;

    /** Inverse, scaled by 1 / size, so that fft then ifft returns the input. */
    virtual void ifft (float* data, const float* re, const float* im) noexcept = 0;
};

/** The back end over ovra::IppFourierTransform (FFTW). */
class IPP_FFT final : public AudioFFTImpl
{
public:
    void init (size_t size) override;
    void fft (const float* data, float* re, float* im) noexcept override;
    void ifft (float* data, const float* re, const float* im) noexcept override;

private:
    size_t size = 0;
    std::unique_ptr<ovra::IppFourierTransform> transform;
    std::vector<float> packed;
};

/** The second back end, over juce::dsp::FFT. */
class JuceFFT final : public AudioFFTImpl
{
public:
    void init (size_t size) override;
    void fft (const float* data, float* re, float* im) noexcept override;
    void ifft (float* data, const float* re, const float* im) noexcept override;

private:
    size_t size = 0;
    std::unique_ptr<juce::dsp::FFT> transform;
    std::vector<float> work; // 2 x size floats, interleaved complex
};

/** The front object: real FFTs of one size over the back end its implementation type selects.
    Types 0, 1 and 2 select IPP_FFT, every other value (compared as unsigned, so negative values
    too) selects JuceFFT. init allocates; fft and ifft do not. */
class AudioFFT
{
public:
    enum class Backend
    {
        fftw,
        juce
    };

    explicit AudioFFT (int implementationType = 0);

    static Backend getBackendFor (int implementationType) noexcept
    {
        return static_cast<unsigned int> (implementationType) <= 2u ? Backend::fftw : Backend::juce;
    }

    Backend getBackend() const noexcept { return backend; }

    /** The number of values of each of the real and imaginary arrays for a size. */
    static constexpr size_t ComplexSize (size_t size) noexcept { return size / 2 + 1; }

    /** Prepares a power-of-two size of at least 2 and at most 32768; other sizes leave the
        object unprepared (its transforms then do nothing) and return false. */
    bool init (size_t size);

    size_t getSize() const noexcept { return size; }

    void fft (const float* data, float* re, float* im) noexcept;
    void ifft (float* data, const float* re, const float* im) noexcept;

private:
    const Backend backend;
    std::unique_ptr<AudioFFTImpl> impl;
    size_t size = 0;
};

} // namespace audiofft
