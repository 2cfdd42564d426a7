/*
 * Runs complex FFTs between two buffers that are allocated in init and stay in place until the
 * next init or destruction. The implementation type chooses between a pair of FFTW plans, one for
 * each direction, and a single juce::dsp::FFT that serves both. The caller fills the input, calls
 * forward or inverse, and reads the output; both calls go through run, which does nothing while
 * size is 0.
 */
#include "dsp/fft/ComplexFFT.h"

#include "dsp/fft/AudioFFT.h"
#include "dsp/fft/IppFourierTransform.h"

#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>

#include <cstring>

namespace audiofft
{

struct ComplexFFT::Backend
{
    ~Backend()
    {
        if (forwardPlan != nullptr || inversePlan != nullptr)
        {
            // Destroying a plan is not thread-safe in FFTW, hence the process-wide lock. A backend
            // that holds only juceFft skips it.
            const std::lock_guard<std::mutex> sl (ovra::fftwPlannerLock());

            if (forwardPlan != nullptr)
                fftwf_destroy_plan (forwardPlan);

            if (inversePlan != nullptr)
                fftwf_destroy_plan (inversePlan);
        }
    }

    fftwf_plan forwardPlan = nullptr, inversePlan = nullptr;
    std::unique_ptr<juce::dsp::FFT> juceFft;
};

ComplexFFT::ComplexFFT (int typeToUse) : implementationType (typeToUse) {}

ComplexFFT::~ComplexFFT()
{
    release();
}

void ComplexFFT::release()
{
    // The plans refer to the buffers, so they go first.
    backend.reset();
    fftwf_free (input);
    fftwf_free (output);
    input = output = nullptr;
    size = 0;
}

bool ComplexFFT::init (size_t newSize)
{
    release();

    // Zero needs its own test because 0 & x is 0 for every x. For 12, 12 & 11 is 8, so it is
    // refused; for 16, 16 & 15 is 0, so it passes.
    if (newSize == 0 || newSize > 32768 || (newSize & (newSize - 1)) != 0)
        return false;

    input = static_cast<float*> (fftwf_malloc (sizeof (float) * 2 * newSize));
    output = static_cast<float*> (fftwf_malloc (sizeof (float) * 2 * newSize));

    if (input == nullptr || output == nullptr)
    {
        release();
        return false;
    }

    // Planning with FFTW_ESTIMATE does not touch the arrays, so these zeros last until the caller
    // writes.
    std::memset (input, 0, sizeof (float) * 2 * newSize);
    std::memset (output, 0, sizeof (float) * 2 * newSize);
    backend = std::make_unique<Backend>();

    if (AudioFFT::getBackendFor (implementationType) == AudioFFT::Backend::fftw)
    {
        auto* in = reinterpret_cast<fftwf_complex*> (input);
        auto* out = reinterpret_cast<fftwf_complex*> (output);
        const std::lock_guard<std::mutex> sl (ovra::fftwPlannerLock());
        backend->forwardPlan = fftwf_plan_dft_1d ((int) newSize, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        backend->inversePlan = fftwf_plan_dft_1d ((int) newSize, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);

        if (backend->forwardPlan == nullptr || backend->inversePlan == nullptr)
        {
            release();
            return false;
        }
    }
    else
    {
        backend->juceFft = std::make_unique<juce::dsp::FFT> (ovra::IppFourierTransform::getOrder ((int) newSize));
    }

    // Set last, because run checks only size before it dereferences backend.
    size = newSize;
    return true;
}

float ComplexFFT::getInverseGain() const noexcept
{
    // This is the gain already present in the output. At size 1024 it is 1 / 1024 on JUCE and 1 on
    // FFTW, where the caller still has to divide by 1024.
    return backend != nullptr && backend->juceFft != nullptr && size > 1 ? 1.0f / (float) size : 1.0f;
}

void ComplexFFT::forward() noexcept
{
    run (false);
}

void ComplexFFT::inverse() noexcept
{
    run (true);
}

void ComplexFFT::run (bool inverse) noexcept
{
    if (size == 0)
        return;

    // fftwf_execute takes no arrays: it uses the ones given at planning, so new buffers need new
    // plans.
    if (backend->juceFft != nullptr)
        backend->juceFft->perform (reinterpret_cast<const juce::dsp::Complex<float>*> (input),
                                   reinterpret_cast<juce::dsp::Complex<float>*> (output), inverse);
    else
        fftwf_execute (inverse ? backend->inversePlan : backend->forwardPlan);
}

} // namespace audiofft
