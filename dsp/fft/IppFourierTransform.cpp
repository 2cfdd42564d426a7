#include "dsp/fft/IppFourierTransform.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

namespace ovra
{

std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}

/** The plans of one size and the aligned scratch they run on (fftwf_malloc, zero-filled). */
struct IppFourierTransform::Order
{
    explicit Order (int sizeToUse) : size (sizeToUse)
    {
        real = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) size));
        complex = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) (size / 2 + 1)));

        if (real == nullptr || complex == nullptr)
            return;

        std::memset (real, 0, sizeof (float) * (size_t) size);
        std::memset (complex, 0, sizeof (fftwf_complex) * (size_t) (size / 2 + 1));

        const std::lock_guard<std::mutex> sl (fftwPlannerLock());
        forwardPlan = fftwf_plan_dft_r2c_1d (size, real, complex, FFTW_ESTIMATE);
        inversePlan = fftwf_plan_dft_c2r_1d (size, complex, real, FFTW_ESTIMATE);
        realAlignment = fftwf_alignment_of (real);
    }

    ~Order()
    {
        {
            const std::lock_guard<std::mutex> sl (fftwPlannerLock());

            if (forwardPlan != nullptr)
                fftwf_destroy_plan (forwardPlan);

            if (inversePlan != nullptr)
                fftwf_destroy_plan (inversePlan);
        }

        fftwf_free (real);
        fftwf_free (complex);
    }

    bool isUsable() const noexcept { return forwardPlan != nullptr && inversePlan != nullptr; }

    /** source (size reals) -> destination (size packed values); source may equal destination. */
    void runForward (const float* source, float* destination) noexcept
    {
        // The plan reads the caller's samples where they lie when they are aligned as its own
        // array is (the same codelets then run, so the spectrum is the same to the bit); only
        // other alignments are copied first. The transform never writes its input.
        const float* input = source;

        if (fftwf_alignment_of (const_cast<float*> (source)) != realAlignment)
        {
            std::memcpy (real, source, sizeof (float) * (size_t) size);
            input = real;
        }

        fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (input), complex);

        // Bins 1 to half - 1 already lie in the packed order (real, imaginary) from element 2.
        const int half = size / 2;
        const float nyquist = complex[half][0];
        destination[0] = complex[0][0];
        destination[1] = nyquist;

        if (half > 1)
            std::memcpy (destination + 2, &complex[1][0], sizeof (float) * (size_t) (size - 2));
    }

    void runInverse (const float* source, float* destination) noexcept
    {
        // Bins 1 to half - 1 are in the transform's order already; DC and Nyquist are unpacked.
        // Both are read before anything is written, so source may equal destination.
        const int half = size / 2;
        const float dc = source[0], nyquist = source[1];

        if (half > 1)
            std::memcpy (&complex[1][0], source + 2, sizeof (float) * (size_t) (size - 2));

        complex[0][0] = dc;
        complex[0][1] = 0.0f;
        complex[half][0] = nyquist;
        complex[half][1] = 0.0f;

        // The complex-to-real execution overwrites its input; complex is scratch anyway. It
        // writes the caller's array directly when that is aligned as its own.
        if (fftwf_alignment_of (destination) == realAlignment)
        {
            fftwf_execute_dft_c2r (inversePlan, complex, destination);
            return;
        }

        fftwf_execute_dft_c2r (inversePlan, complex, real);
        std::memcpy (destination, real, sizeof (float) * (size_t) size);
    }

    const int size;
    int realAlignment = 0;
    float* real = nullptr;
    fftwf_complex* complex = nullptr;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

IppFourierTransform::IppFourierTransform()
{
    // A failed preparation leaves that order unprepared: its transforms then do nothing.
    for (int order = 1; order < maximumOrder; ++order)
    {
        auto* prepared = new Order (1 << order);

        if (prepared->isUsable())
            orders[(size_t) order] = prepared;
        else
            delete prepared;
    }
}

IppFourierTransform::~IppFourierTransform()
{
    for (auto*& order : orders)
    {
        delete order;
        order = nullptr;
    }
}

int IppFourierTransform::getOrder (int size) noexcept
{
    if (size <= 0 || (size & (size - 1)) != 0)
        return -1;

    int order = 0;

    while ((1 << order) < size)
        ++order;

    return order < maximumOrder ? order : -1;
}

IppFourierTransform::Order* IppFourierTransform::getPrepared (int size) const noexcept
{
    const int order = getOrder (size);
    return order > 0 ? orders[(size_t) order] : nullptr;
}

void IppFourierTransform::realForwardInPlace (float* data, int size) const noexcept
{
    if (auto* order = getPrepared (size))
        order->runForward (data, data);
}

void IppFourierTransform::forward (const float* source, float* destination, int size) const noexcept
{
    if (auto* order = getPrepared (size))
        order->runForward (source, destination);
}

void IppFourierTransform::inverse (const float* source, float* destination, int size) const noexcept
{
    if (auto* order = getPrepared (size))
        order->runInverse (source, destination);
}

} // namespace ovra
