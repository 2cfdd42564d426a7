#include "dsp/fft/IppFourierTransform.h"

#include <fftw3.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define OVRA_FFT_SSE2 1
#endif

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
/** Turns the complex transform z (m values) of the samples taken in pairs as complex values into
    the real transform of the 2m samples, in place, in the packed layout: DC and Nyquist in the
    first pair, bins 1 to m - 1 after. twiddles holds -i e^(-i pi k / m) / 2 for k below m / 2.

    With A = z[k], B = conj (z[m - k]), S = (A + B) / 2 and D = A - B, bin k is S + t D and bin
    m - k is conj (S - t D). FFTW's own real transforms end with the same step, written for
    complex output of m + 1 values; done here it lands in the caller's m values directly, so the
    copy out of a longer scratch array goes away. */
void packRealSpectrum (float* z, const float* twiddles, int m) noexcept
{
    const float re0 = z[0], im0 = z[1];
    z[0] = re0 + im0;
    z[1] = re0 - im0;

    if (m < 2)
        return;

    const int quarter = m / 2;
    int k = 1;

#if OVRA_FFT_SSE2
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 conjugate = _mm_castsi128_ps (_mm_set_epi32 ((int) 0x80000000, 0, (int) 0x80000000, 0));
    const __m128 negateReal = _mm_castsi128_ps (_mm_set_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));

    // Bins k and k + 1 with their mirrors m - k - 1 and m - k, one pair of complex values each.
    for (; k + 1 < quarter; k += 2)
    {
        float* low = z + 2 * k;
        float* high = z + 2 * (m - k - 1);
        const __m128 a = _mm_loadu_ps (low);
        const __m128 mirrored = _mm_loadu_ps (high);
        const __m128 b = _mm_xor_ps (_mm_shuffle_ps (mirrored, mirrored, _MM_SHUFFLE (1, 0, 3, 2)), conjugate);
        const __m128 sum = _mm_mul_ps (_mm_add_ps (a, b), half);
        const __m128 d = _mm_sub_ps (a, b);
        const __m128 t = _mm_loadu_ps (twiddles + 2 * k);
        const __m128 tRe = _mm_shuffle_ps (t, t, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 tIm = _mm_shuffle_ps (t, t, _MM_SHUFFLE (3, 3, 1, 1));
        const __m128 dSwapped = _mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1));
        const __m128 td = _mm_add_ps (_mm_mul_ps (tRe, d), _mm_xor_ps (_mm_mul_ps (tIm, dSwapped), negateReal));
        const __m128 upper = _mm_xor_ps (_mm_sub_ps (sum, td), conjugate);
        _mm_storeu_ps (low, _mm_add_ps (sum, td));
        _mm_storeu_ps (high, _mm_shuffle_ps (upper, upper, _MM_SHUFFLE (1, 0, 3, 2)));
    }
#endif

    for (; k < quarter; ++k)
    {
        float* low = z + 2 * k;
        float* high = z + 2 * (m - k);
        const float aRe = low[0], aIm = low[1], bRe = high[0], bIm = -high[1];
        const float sRe = (aRe + bRe) * 0.5f, sIm = (aIm + bIm) * 0.5f;
        const float dRe = aRe - bRe, dIm = aIm - bIm;
        const float tRe = twiddles[2 * k], tIm = twiddles[2 * k + 1];
        const float pRe = tRe * dRe - tIm * dIm, pIm = tRe * dIm + tIm * dRe;
        low[0] = sRe + pRe;
        low[1] = sIm + pIm;
        high[0] = sRe - pRe;
        high[1] = -(sIm - pIm);
    }

    // Bin m / 2 is its own mirror: the conjugate of z there.
    z[2 * quarter + 1] = -z[2 * quarter + 1];
}
} // namespace

/** The plans of one size and the aligned scratch they run on (fftwf_malloc, zero-filled). The
    forward is FFTW's complex transform of the samples taken in pairs, finished by
    packRealSpectrum; the inverse is FFTW's complex-to-real transform. */
struct IppFourierTransform::Order
{
    explicit Order (int sizeToUse) : size (sizeToUse)
    {
        real = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) size));
        packed = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) size));
        complex = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) (size / 2 + 1)));
        twiddles = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) (size / 2 + 2)));

        if (real == nullptr || packed == nullptr || complex == nullptr || twiddles == nullptr)
            return;

        std::memset (real, 0, sizeof (float) * (size_t) size);
        std::memset (packed, 0, sizeof (float) * (size_t) size);
        std::memset (complex, 0, sizeof (fftwf_complex) * (size_t) (size / 2 + 1));
        std::memset (twiddles, 0, sizeof (float) * (size_t) (size / 2 + 2));

        // Computed in double precision and rounded once, so every run and build has the same table.
        const int m = size / 2;

        for (int k = 0; k < m / 2; ++k)
        {
            const double angle = 3.14159265358979323846 * (double) k / (double) m;
            twiddles[2 * k] = (float) (-0.5 * std::sin (angle));
            twiddles[2 * k + 1] = (float) (-0.5 * std::cos (angle));
        }

        alignment = fftwAlignment();
        realAlignment = alignmentOf (real, alignment);
        packedAlignment = alignmentOf (packed, alignment);
    }

    /** Planner lock held. Takes the stored plan of each direction when FFTW has one for it, else
        FFTW's estimate; true when both are stored ones. */
    bool plan() noexcept
    {
        if (real == nullptr || packed == nullptr || complex == nullptr || twiddles == nullptr)
            return false;

        // The estimate flag never lets the planner touch the arrays; with the wisdom-only flag it
        // answers only from the stored plans and gives nothing for a size they do not hold.
        constexpr unsigned int storedOnly = FFTW_ESTIMATE | FFTW_WISDOM_ONLY;
        auto* pairs = reinterpret_cast<fftwf_complex*> (real);
        auto* spectrum = reinterpret_cast<fftwf_complex*> (packed);
        forwardPlan = fftwf_plan_dft_1d (size / 2, pairs, spectrum, FFTW_FORWARD, storedOnly);
        inversePlan = fftwf_plan_dft_c2r_1d (size, complex, real, storedOnly);
        const bool stored = forwardPlan != nullptr && inversePlan != nullptr;

        if (forwardPlan == nullptr)
            forwardPlan = fftwf_plan_dft_1d (size / 2, pairs, spectrum, FFTW_FORWARD, FFTW_ESTIMATE);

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
        fftwf_free (packed);
        fftwf_free (complex);
        fftwf_free (twiddles);
    }

    bool isUsable() const noexcept { return forwardPlan != nullptr && inversePlan != nullptr; }

    /** source (size reals) -> destination (size packed values); source may equal destination. */
    void runForward (const float* source, float* destination) noexcept
    {
        // The plan reads the caller's samples where they lie and writes the caller's array when
        // they are aligned as its own arrays are (the same codelets then run, so the spectrum is the
        // same to the bit); other alignments go through the scratch arrays. The plan is out of place,
        // so arrays that overlap are copied first. The transform never writes its input.
        const size_t bytes = sizeof (float) * (size_t) size;
        const float* input = source;
        const bool overlapping = source < destination + size && destination < source + size;

        if (overlapping || alignmentOf (source, alignment) != realAlignment)
        {
            std::memcpy (real, source, bytes);
            input = real;
        }

        const bool direct = alignmentOf (destination, alignment) == packedAlignment;
        float* output = direct ? destination : packed;
        fftwf_execute_dft (forwardPlan, reinterpret_cast<fftwf_complex*> (const_cast<float*> (input)),
                           reinterpret_cast<fftwf_complex*> (output));
        packRealSpectrum (output, twiddles, size / 2);

        if (! direct)
            std::memcpy (destination, packed, bytes);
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
    std::uintptr_t alignment = 16, realAlignment = 0, packedAlignment = 0;
    float* real = nullptr;
    float* packed = nullptr;
    float* twiddles = nullptr;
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
