#pragma once

#include <cstddef>
#include <memory>

namespace audiofft
{

/** Complex single-precision transforms of one power-of-two size (1 to 32768), out of place, on
    buffers the object owns: interleaved (re, im) pairs in getInput, results in getOutput. The
    back end follows the implementation type as for AudioFFT (0, 1, 2: FFTW; every other value:
    juce::dsp::FFT).

    forward is unscaled. inverse multiplies the unscaled inverse by getInverseGain (1 on FFTW,
    1 / size on JUCE), so callers that fold the scaling into other data do it once.

    init allocates and plans (under the process-wide FFTW planner lock); forward and inverse
    neither allocate nor lock. One thread at a time per object. */
class ComplexFFT
{
public:
    explicit ComplexFFT (int implementationType = 0);
    ~ComplexFFT();

    /** False, leaving the object unprepared (its transforms do nothing), for a size that is not a
        power of two from 1 to 32768. */
    bool init (size_t size);

    size_t getSize() const noexcept { return size; }
    float getInverseGain() const noexcept;

    float* getInput() noexcept { return input; }
    const float* getOutput() const noexcept { return output; }

    void forward() noexcept;
    void inverse() noexcept;

private:
    struct Backend;

    void release();
    void run (bool inverse) noexcept;

    const int implementationType;
    std::unique_ptr<Backend> backend;
    size_t size = 0;
    float* input = nullptr;
    float* output = nullptr;

    ComplexFFT (const ComplexFFT&) = delete;
    ComplexFFT& operator= (const ComplexFFT&) = delete;
};

} // namespace audiofft
