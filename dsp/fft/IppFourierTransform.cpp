#include "dsp/fft/IppFourierTransform.h"

#include <fftw3.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace ovra
{

std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}

namespace
{
/** The plans FFTW measured for these transforms (dsp/fft/plans/remeasure), as FFTW wisdom. */
constexpr const char* storedPlanText =
#include "dsp/fft/plans/StoredPlans.inc"
    ;

/** While it lives (planner lock held), FFTW's wisdom holds the stored plans and nothing else.

    Planning by estimate alone would give slower plans at most sizes, and measuring at run time
    takes seconds and may choose other plans on another run (other plans round differently). The
    stored plans are the same on every run. Wisdom is process-wide and other code in the process
    (another plug-in in the same host) may hold some of its own; that wisdom would change the plans
    made here, so it is set aside while they are made and put back afterwards. */
struct StoredPlans
{
    StoredPlans()
    {
        foreign = fftwf_export_wisdom_to_string();
        fftwf_forget_wisdom();
        fftwf_import_wisdom_from_string (storedPlanText);
    }

    ~StoredPlans()
    {
        fftwf_forget_wisdom();

        if (foreign != nullptr)
        {
            fftwf_import_wisdom_from_string (foreign);
            std::free (foreign);
        }
    }

    char* foreign = nullptr;
};
/** The alignment in bytes that FFTW's new-array execute calls compare (a build constant of the
    library, 16 with SSE and AVX), found once: asking FFTW on every transform costs a call into the
    library, which is a few percent of the smallest transforms. FFTW only does arithmetic on the
    address it is given. */
std::uintptr_t fftwAlignment() noexcept
{
    static const std::uintptr_t bytes = [] {
        for (std::uintptr_t m = sizeof (float); m < 4096; m *= 2)
            if (fftwf_alignment_of (reinterpret_cast<float*> (m)) == 0)
                return m;

        return std::uintptr_t { 4096 };
    }();

    return bytes;
}

std::uintptr_t alignmentOf (const float* p, std::uintptr_t alignment) noexcept
{
    return reinterpret_cast<std::uintptr_t> (p) & (alignment - 1);
}
} // namespace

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
        alignment = fftwAlignment();
        realAlignment = alignmentOf (real, alignment);
    }

    /** Planner lock held. Takes the stored plan of each direction when FFTW has one for it, else
        FFTW's estimate; true when both are stored ones. */
    bool plan() noexcept
    {
        if (real == nullptr || complex == nullptr)
            return false;

        // The estimate flag never lets the planner touch the arrays; with the wisdom-only flag it
        // answers only from the stored plans and gives nothing for a size they do not hold.
        constexpr unsigned int storedOnly = FFTW_ESTIMATE | FFTW_WISDOM_ONLY;
        forwardPlan = fftwf_plan_dft_r2c_1d (size, real, complex, storedOnly);
        inversePlan = fftwf_plan_dft_c2r_1d (size, complex, real, storedOnly);
        const bool stored = forwardPlan != nullptr && inversePlan != nullptr;

        if (forwardPlan == nullptr)
            forwardPlan = fftwf_plan_dft_r2c_1d (size, real, complex, FFTW_ESTIMATE);

        if (inversePlan == nullptr)
            inversePlan = fftwf_plan_dft_c2r_1d (size, complex, real, FFTW_ESTIMATE);

        return stored && isUsable();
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

        if (alignmentOf (source, alignment) != realAlignment)
        {
            std::memcpy (real, source, sizeof (float) * (size_t) size);
            input = real;
        }

        fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (input), complex);

        // Bins 0 to half - 1 already lie in the packed order (real, imaginary); the DC bin's
        // imaginary part, always 0, gives its place to the Nyquist value. The copy starts where
        // the transform's own stores start, so its loads line up with them (from the second bin
        // on, every load would straddle two of the transform's stores, which costs more than the
        // two floats it saves at small sizes).
        const float nyquist = complex[size / 2][0];
        std::memcpy (destination, &complex[0][0], sizeof (float) * (size_t) size);
        destination[1] = nyquist;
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
        if (alignmentOf (destination, alignment) == realAlignment)
        {
            fftwf_execute_dft_c2r (inversePlan, complex, destination);
            return;
        }

        fftwf_execute_dft_c2r (inversePlan, complex, real);
        std::memcpy (destination, real, sizeof (float) * (size_t) size);
    }

    const int size;
    std::uintptr_t alignment = 16, realAlignment = 0;
    float* real = nullptr;
    fftwf_complex* complex = nullptr;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

IppFourierTransform::IppFourierTransform()
{
    std::array<std::unique_ptr<Order>, maximumOrder> prepared;

    for (int order = 1; order < maximumOrder; ++order)
        prepared[(size_t) order] = std::make_unique<Order> (1 << order);

    {
        const std::lock_guard<std::mutex> sl (fftwPlannerLock());
        const StoredPlans storedPlans;

        for (int order = 1; order < maximumOrder; ++order)
            numStoredOrders += prepared[(size_t) order]->plan() ? 1 : 0;
    }

    // A failed preparation leaves that order unprepared: its transforms then do nothing.
    for (int order = 1; order < maximumOrder; ++order)
        if (prepared[(size_t) order]->isUsable())
            orders[(size_t) order] = prepared[(size_t) order].release();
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

    const int order = juce::findHighestSetBit ((juce::uint32) size);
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
