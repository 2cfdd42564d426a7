#pragma once

#include <array>
#include <cstddef>
#include <mutex>

namespace ovra
{

/** FFTW's planner is not thread-safe: every plan of the process is made and destroyed under this
    lock. */
std::mutex& fftwPlannerLock();

/** Real single-precision FFTs of every power-of-two size from 2 to 32768, prepared once at
    construction and run afterwards without allocation (FFTW underneath).

    Spectra use the packed layout: element 0 holds the DC value, element 1 the Nyquist value, then
    the real and imaginary parts of bins 1 to size / 2 - 1 in pairs. Neither direction scales, so a
    forward transform followed by the inverse multiplies the signal by size.

    A size that is not a power of two, or whose order is 0 or not below maximumOrder, makes every
    transform do nothing: the caller's buffer is left as it was.

    The plans are the ones FFTW measured for these transforms, stored with the code
    (dsp/fft/plans/), so that every run and every object transforms alike; a size FFTW cannot take
    a stored plan for (another FFTW build, a processor without the instructions the plan uses) is
    planned by FFTW's estimate instead.

    Construction allocates (about a megabyte) and plans under the process-wide FFTW planner
    lock; build it outside the audio callback. Prepared state is read-only afterwards: transforms of
    different orders may run concurrently, two transforms of the same order share one scratch
    buffer and must not overlap. */
class IppFourierTransform
{
public:
    static constexpr int realFloatDataType = 2;
    static constexpr int maximumOrder = 16;

    IppFourierTransform();
    ~IppFourierTransform();

    /** log2 (size) for a power of two whose order is below maximumOrder (1 gives 0), else -1. */
    static int getOrder (int size) noexcept;

    /** Forward transform of size samples in place into the packed spectrum. */
    void realForwardInPlace (float* data, int size) const noexcept;

    /** Forward transform of size real samples into size packed spectrum values. */
    void forward (const float* source, float* destination, int size) const noexcept;

    /** Inverse transform of a packed spectrum of size values into size real samples, unscaled. */
    void inverse (const float* source, float* destination, int size) const noexcept;

    int getDataType() const noexcept { return dataType; }

    /** How many of the orders 1 to maximumOrder - 1 run stored plans in both directions. */
    int getNumStoredOrders() const noexcept { return numStoredOrders; }

private:
    struct Order;

    /** The prepared order of a size, or nullptr when the size is not transformed. */
    Order* getPrepared (int size) const noexcept;

    const int dataType = realFloatDataType;
    std::array<Order*, maximumOrder> orders {};
    int numStoredOrders = 0;

    IppFourierTransform (const IppFourierTransform&) = delete;
    IppFourierTransform& operator= (const IppFourierTransform&) = delete;
};

} // namespace ovra
