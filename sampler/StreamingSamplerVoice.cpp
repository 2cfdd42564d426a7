#include "sampler/StreamingSamplerVoice.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include <emmintrin.h>
#include <immintrin.h>
#include <xmmintrin.h>

namespace ovra
{
namespace
{
/** 16-bit full scale: the single-precision value nearest to 1/32767. */
constexpr float int16Scale = 1.0f / 32767.0f;

/** Interpolated samples written as they are, from the block's first output sample (the right
    channel may be missing). */
struct WriteSamples
{
    float* left;
    float* right;

    bool hasRight() const noexcept { return right != nullptr; }

    void put (int i, float l, float r) const noexcept
    {
        left[i] = l;

        if (right != nullptr)
            right[i] = r;
    }

    void put4 (int i, __m128 l, __m128 r) const noexcept
    {
        _mm_storeu_ps (left + i, l);

        if (right != nullptr)
            _mm_storeu_ps (right + i, r);
    }

    __attribute__ ((target ("avx2"))) void put8 (int i, __m256 l, __m256 r) const noexcept
    {
        _mm256_storeu_ps (left + i, l);

        if (right != nullptr)
            _mm256_storeu_ps (right + i, r);
    }

    /** Late data: the block plays silent. */
    void silence (int numSamples) const noexcept
    {
        juce::FloatVectorOperations::clear (left, numSamples);

        if (right != nullptr)
            juce::FloatVectorOperations::clear (right, numSamples);
    }
};

/** Interpolated samples added to both channels of a sum, each first multiplied by its channel's
    gain, then by the volume, where those are not 1: the same operations in the same order as a
    block written out, scaled in place and added, so the sum is the same to the bit. Without
    scaled, every factor is 1 and the samples are added as they are. */
template <bool scaledSum>
struct AddSamples
{
    float* left;
    float* right;
    float leftGain, rightGain, volume;

    bool hasRight() const noexcept { return true; }

    float scaled (float x, float gain) const noexcept
    {
        if constexpr (! scaledSum)
            return x;

        if (gain != 1.0f)
            x *= gain;

        if (volume != 1.0f)
            x *= volume;

        return x;
    }

    __m128 scaled4 (__m128 x, float gain) const noexcept
    {
        if constexpr (! scaledSum)
            return x;

        if (gain != 1.0f)
            x = _mm_mul_ps (x, _mm_set1_ps (gain));

        if (volume != 1.0f)
            x = _mm_mul_ps (x, _mm_set1_ps (volume));

        return x;
    }

    void put (int i, float l, float r) const noexcept
    {
        left[i] += scaled (l, leftGain);
        right[i] += scaled (r, rightGain);
    }

    __attribute__ ((target ("avx2"))) __m256 scaled8 (__m256 x, float gain) const noexcept
    {
        if constexpr (! scaledSum)
            return x;

        if (gain != 1.0f)
            x = _mm256_mul_ps (x, _mm256_set1_ps (gain));

        if (volume != 1.0f)
            x = _mm256_mul_ps (x, _mm256_set1_ps (volume));

        return x;
    }

    void put4 (int i, __m128 l, __m128 r) const noexcept
    {
        _mm_storeu_ps (left + i, _mm_add_ps (_mm_loadu_ps (left + i), scaled4 (l, leftGain)));
        _mm_storeu_ps (right + i, _mm_add_ps (_mm_loadu_ps (right + i), scaled4 (r, rightGain)));
    }

    __attribute__ ((target ("avx2"))) void put8 (int i, __m256 l, __m256 r) const noexcept
    {
        _mm256_storeu_ps (left + i, _mm256_add_ps (_mm256_loadu_ps (left + i), scaled8 (l, leftGain)));
        _mm256_storeu_ps (right + i, _mm256_add_ps (_mm256_loadu_ps (right + i), scaled8 (r, rightGain)));
    }

    /** Never reached: the owner adds only while no request is pending, so the block cannot meet
        late data (only the voice itself makes a request pending). */
    void silence (int) const noexcept { jassertfalse; }
};

/** Linear interpolation from the source positions [base, end), held from src[0], into
    out[i, numSamples). The position p is carried in double precision: in single precision its
    error grows with the distance from the block's start, so the output would depend on the host's
    block size. It stops before reading outside [base, end), so that both neighbours of every
    output sample exist. Returns the index of the first sample it did not produce. With scaled,
    the source holds 16-bit values (as floats or not) and the result is brought to full scale
    after the interpolation. */
template <typename SampleType, typename Output, bool scaled = std::is_same_v<SampleType, int16_t>>
int interpolate (const SampleType* left, const SampleType* right, int base, int end, double& p, int i, int numSamples,
                 const float* pitch, double delta, const Output& out) noexcept
{
    for (; i < numSamples; ++i)
    {
        const int idx = (int) p;

        if (idx < base || idx + 1 >= end)
            break;

        const int k = idx - base;
        const auto f = (float) (p - (double) idx);
        float l = (1.0f - f) * (float) left[k] + f * (float) left[k + 1];
        float r = (1.0f - f) * (float) right[k] + f * (float) right[k + 1];

        if constexpr (scaled)
        {
            l *= int16Scale;
            r *= int16Scale;
        }

        out.put (i, l, r);
        p += pitch != nullptr ? (double) pitch[i] : delta;
    }

    return i;
}

/** Whether interpolateConstant takes this ratio and start: a positive, finite ratio and a start
    inside the source. */
inline bool canInterpolateConstant (double delta, double start, int base, int end) noexcept
{
    return delta > 0.0 && delta < 1.0e9 && start >= (double) base && start < (double) end;
}

/** Whether the processor has the 256-bit vectors of interpolateEight. Read once, when the library
    loads, so that the audio thread only reads a flag; the build itself stays for any x86-64. */
const bool hasEightWideVectors = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

/** The left and right neighbours of eight positions (indexes k from src): both in one 32-bit
    load per position, split in halves. Plain loads: on the processors we measured, a gather of
    the same lanes costs more than it saves. */
__attribute__ ((target ("avx2"))) inline void loadNeighbours (const int16_t* src, const int32_t* k, __m256& a, __m256& b) noexcept
{
    int32_t w[8];

    for (int lane = 0; lane < 8; ++lane)
        std::memcpy (w + lane, src + k[lane], 4);

    const __m256i v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (w));
    a = _mm256_cvtepi32_ps (_mm256_srai_epi32 (_mm256_slli_epi32 (v, 16), 16));
    b = _mm256_cvtepi32_ps (_mm256_srai_epi32 (v, 16));
}

/** As loadNeighbours, where the neighbours of lanes 0-3 lie within the 8 values from src[k0] and
    those of lanes 4-7 within the 8 from src[k4]: two loads and one byte shuffle (control, which
    puts each lane's pair of values where the 32-bit load would), instead of a load per position
    and a store of each into a vector that has to be read back. */
__attribute__ ((target ("avx2"))) inline void loadNearNeighbours (const int16_t* src, int k0, int k4, __m256i control, __m256& a,
                                                                  __m256& b) noexcept
{
    const __m256i w = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + k0))),
                                               _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + k4)), 1);
    const __m256i v = _mm256_shuffle_epi8 (w, control);
    a = _mm256_cvtepi32_ps (_mm256_srai_epi32 (_mm256_slli_epi32 (v, 16), 16));
    b = _mm256_cvtepi32_ps (_mm256_srai_epi32 (v, 16));
}

/** g * a + f * b, brought to full scale after the interpolation where the values are 16-bit. */
template <bool scaled>
__attribute__ ((target ("avx2"))) inline void interpolateLanes (__m256 a, __m256 b, __m256 g, __m256 f, __m256& x) noexcept
{
    x = _mm256_add_ps (_mm256_mul_ps (g, a), _mm256_mul_ps (f, b));

    if constexpr (scaled)
        x = _mm256_mul_ps (x, _mm256_set1_ps (int16Scale));
}

/** Outputs [0, n) of interpolateConstant eight at a time from 16-bit values, where the processor
    allows: each lane does the same operations in the same order as the four-wide loop (no fused
    multiply-add), so every sample keeps its bits, with half the position arithmetic and half the
    float operations per output. Up to a ratio of 1.9 the neighbours of four lanes lie within 8
    values, taken with one load where those exist in the source (limit values from src[0]).
    Returns the first output it did not produce (a multiple of 8). */
template <typename Output, bool scaled>
__attribute__ ((target ("avx2"))) int interpolateEight (const int16_t* left, const int16_t* right, int base, int limit, int i, int n,
                                                        double start, double delta, const Output& out) noexcept
{
    // A copy the vector stores cannot be taken to change: its pointers stay in registers.
    const Output o = out;

    // Four lanes at most 1.9 apart end fewer than 7 values after the first one: the last lane's
    // pair starts at most 6 values in.
    const bool near = delta <= 1.9;
    const __m256i firstLaneOfHalf = _mm256_setr_epi32 (0, 0, 0, 0, 4, 4, 4, 4);
    const __m256i lowByteOfLane = _mm256_setr_epi8 (0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8,
                                                    12, 12, 12, 12);
    const __m256i bytesOfPair = _mm256_setr_epi8 (0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1,
                                                  2, 3);
    const __m256d origin = _mm256_set1_pd (start);
    const __m256d step = _mm256_set1_pd (delta);
    const __m256d eight = _mm256_set1_pd (8.0);
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256i origin32 = _mm256_set1_epi32 (base);
    const bool stereo = o.hasRight();

    __m256d j0 = _mm256_setr_pd (0.0, 1.0, 2.0, 3.0);
    __m256d j4 = _mm256_setr_pd (4.0, 5.0, 6.0, 7.0);
    int j = 0;

    for (; j + 8 <= n; j += 8, j0 = _mm256_add_pd (j0, eight), j4 = _mm256_add_pd (j4, eight))
    {
        const __m256d p0 = _mm256_add_pd (origin, _mm256_mul_pd (j0, step));
        const __m256d p4 = _mm256_add_pd (origin, _mm256_mul_pd (j4, step));

        const __m128i i0 = _mm256_cvttpd_epi32 (p0);
        const __m128i i4 = _mm256_cvttpd_epi32 (p4);
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (p4, _mm256_cvtepi32_pd (i4))),
                                          _mm256_cvtpd_ps (_mm256_sub_pd (p0, _mm256_cvtepi32_pd (i0))));
        const __m256 g = _mm256_sub_ps (one, f);
        const __m256i kv = _mm256_sub_epi32 (_mm256_set_m128i (i4, i0), origin32);
        const int k4 = _mm_cvtsi128_si32 (i4) - base;

        __m256 a, b, l, r;

        if (near && k4 + 8 <= limit)
        {
            // Each lane's byte offset from its half's first lane, spread over its four bytes.
            const __m256i offsets = _mm256_slli_epi32 (_mm256_sub_epi32 (kv, _mm256_permutevar8x32_epi32 (kv, firstLaneOfHalf)), 1);
            const __m256i control = _mm256_add_epi8 (_mm256_shuffle_epi8 (offsets, lowByteOfLane), bytesOfPair);
            const int k0 = _mm_cvtsi128_si32 (i0) - base;

            loadNearNeighbours (left, k0, k4, control, a, b);
            interpolateLanes<scaled> (a, b, g, f, l);
            r = l;

            if (stereo)
            {
                loadNearNeighbours (right, k0, k4, control, a, b);
                interpolateLanes<scaled> (a, b, g, f, r);
            }
        }
        else
        {
            alignas (32) int32_t k[8];
            _mm256_store_si256 (reinterpret_cast<__m256i*> (k), kv);

            loadNeighbours (left, k, a, b);
            interpolateLanes<scaled> (a, b, g, f, l);
            r = l;

            if (stereo)
            {
                loadNeighbours (right, k, a, b);
                interpolateLanes<scaled> (a, b, g, f, r);
            }
        }

        o.put8 (i + j, l, r);
    }

    return j;
}

/** The constant-ratio case of interpolate, four outputs at a time. The position of output j is
    start + j * delta (the same double operations in the vector and in the bound below), so the
    lanes need no serial sum; it differs from a running sum only by the rounding of that sum. The
    count is fixed before the loop from the last position that still has both neighbours in
    [base, end), which the positions only ever grow towards. Returns the index of the first sample
    it did not produce and leaves p there; a ratio that is not positive and finite, or a start
    before base, is left to the scalar loop. */
template <typename SampleType, typename Output, bool scaled = std::is_same_v<SampleType, int16_t>>
int interpolateConstant (const SampleType* left, const SampleType* right, int base, int end, double& p, int i, int numSamples,
                         double delta, const Output& out) noexcept
{
    const double start = p;

    if (! canInterpolateConstant (delta, start, base, end) || i >= numSamples)
        return i;

    auto positionOf = [&] (int j) noexcept { return start + (double) j * delta; };
    const auto fits = [&] (int j) noexcept { return (int) positionOf (j) + 1 < end; };

    // The first output whose right neighbour lies at or beyond end, found from the closed form and
    // put right against the exact test (the division may round either way). The positions only
    // grow, so when the last output fits they all do: the usual case, a block well inside the
    // data, needs neither the division nor the search.
    const int remaining = numSamples - i;
    int n = remaining;

    if (! fits (remaining - 1))
    {
        const double bound = ((double) (end - 1) - start) / delta;
        n = bound <= 0.0 ? 0 : (bound >= (double) remaining ? remaining : (int) bound);

        while (n > 0 && ! fits (n - 1))
            --n;

        while (n < remaining && fits (n))
            ++n;
    }

    const __m128d origin = _mm_set1_pd (start);
    const __m128d step = _mm_set1_pd (delta);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 scale = _mm_set1_ps (int16Scale);
    const bool stereo = out.hasRight();

    auto pair = [] (const SampleType* src, int k0, int k1, int k2, int k3, __m128& a, __m128& b) noexcept
    {
        if constexpr (std::is_same_v<SampleType, int16_t>)
        {
            // Both neighbours of a position are adjacent: one 32-bit load each, split in halves.
            int32_t w[4];
            std::memcpy (w + 0, src + k0, 4);
            std::memcpy (w + 1, src + k1, 4);
            std::memcpy (w + 2, src + k2, 4);
            std::memcpy (w + 3, src + k3, 4);
            const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (w));
            a = _mm_cvtepi32_ps (_mm_srai_epi32 (_mm_slli_epi32 (v, 16), 16));
            b = _mm_cvtepi32_ps (_mm_srai_epi32 (v, 16));
        }
        else
        {
            a = _mm_setr_ps (src[k0], src[k1], src[k2], src[k3]);
            b = _mm_setr_ps (src[k0 + 1], src[k1 + 1], src[k2 + 1], src[k3 + 1]);
        }
    };

    int j = 0;

    if constexpr (std::is_same_v<SampleType, int16_t>)
        if (hasEightWideVectors)
            j = interpolateEight<Output, scaled> (left, right, base, end - base, i, n, start, delta, out);

    // What the eight-wide loop left (nothing, at the usual block sizes), four at a time and then
    // one by one.
    if (j < n)
    {
        // The lanes' output indexes as doubles, counted up by 4 (exact: they are small integers), so
        // that no integer is converted per lane.
        const __m128d four = _mm_set1_pd (4.0);
        __m128d j01 = _mm_setr_pd ((double) j, (double) j + 1.0);
        __m128d j23 = _mm_setr_pd ((double) j + 2.0, (double) j + 3.0);

        for (; j + 4 <= n; j += 4, j01 = _mm_add_pd (j01, four), j23 = _mm_add_pd (j23, four))
        {
            // Exact lane positions: start + j * delta for each lane, as the bound was computed.
            const __m128d p01 = _mm_add_pd (origin, _mm_mul_pd (j01, step));
            const __m128d p23 = _mm_add_pd (origin, _mm_mul_pd (j23, step));

            const __m128i i01 = _mm_cvttpd_epi32 (p01);
            const __m128i i23 = _mm_cvttpd_epi32 (p23);
            const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                            _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
            const __m128 g = _mm_sub_ps (one, f);

            const int k0 = _mm_cvtsi128_si32 (i01) - base;
            const int k1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, 1)) - base;
            const int k2 = _mm_cvtsi128_si32 (i23) - base;
            const int k3 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, 1)) - base;

            __m128 a, b;
            pair (left, k0, k1, k2, k3, a, b);
            __m128 l = _mm_add_ps (_mm_mul_ps (g, a), _mm_mul_ps (f, b));

            if constexpr (scaled)
                l = _mm_mul_ps (l, scale);

            __m128 r = l;

            if (stereo)
            {
                pair (right, k0, k1, k2, k3, a, b);
                r = _mm_add_ps (_mm_mul_ps (g, a), _mm_mul_ps (f, b));

                if constexpr (scaled)
                    r = _mm_mul_ps (r, scale);
            }

            out.put4 (i + j, l, r);
        }

        for (; j < n; ++j)
        {
            const double q = positionOf (j);
            const int idx = (int) q;
            const int k = idx - base;
            const auto f = (float) (q - (double) idx);
            float l = (1.0f - f) * (float) left[k] + f * (float) left[k + 1];
            float r = (1.0f - f) * (float) right[k] + f * (float) right[k + 1];

            if constexpr (scaled)
            {
                l *= int16Scale;
                r *= int16Scale;
            }

            out.put (i + j, l, r);
        }
    }

    p = positionOf (n);
    return i + n;
}
} // namespace

StreamingSamplerVoice::StreamingSamplerVoice (SampleThreadPool* pool) : loader (pool)
{
    setCurrentPlaybackSampleRate (44100.0);
    sizeScratch (512);
}

StreamingSamplerVoice::~StreamingSamplerVoice() = default;

void StreamingSamplerVoice::sizeScratch (int blockSize)
{
    const int size = juce::jmax (8 * blockSize, SampleLoader::defaultMinimumBufferSize) + 16;

    if (scratch.getNumSamples() < size)
        scratch.setSize (2, size);
}

void StreamingSamplerVoice::reserveTempMap()
{
    // Joining a block copies the normalisation of at most the temporary buffer's length from two
    // buffers; with this room the audio thread never grows the map.
    if (tempVoiceBuffer != nullptr)
        tempVoiceBuffer->getNormalisationMap().ensureCapacity (tempVoiceBuffer->getNumSamples() / 1024 + 16);
}

void StreamingSamplerVoice::prepareToPlay (double sampleRate, int blockSize)
{
    if (sampleRate == -1.0)
        return;

    loader.setBlockBufferSize (8 * blockSize);
    setCurrentPlaybackSampleRate (sampleRate);
    sizeScratch (blockSize);
    reserveTempMap();
}

void StreamingSamplerVoice::setLoaderBufferSize (int numSamples)
{
    const juce::ScopedLock sl (loader.getLock());
    loader.setMinimumBufferSize (numSamples);
}

void StreamingSamplerVoice::setTempVoiceBuffer (zorv::CodecSampleBuffer* buffer)
{
    tempVoiceBuffer = buffer;
    reserveTempMap();
}

void StreamingSamplerVoice::setPitchFactor (int noteNumber, int rootNote, const StreamingSamplerSound* sound, double globalPitchFactor) noexcept
{
    uptimeDelta = globalPitchFactor;

    if (noteNumber != rootNote)
        uptimeDelta *= std::pow (2.0, (double) (noteNumber - rootNote) / 12.0);

    if (sound == nullptr || ! sound->isEntireSampleLoaded())
        uptimeDelta = juce::jmin (uptimeDelta, maxStreamingPitchRatio);
}

//==============================================================================
void StreamingSamplerVoice::startNote (int, float, juce::SynthesiserSound* sound, int)
{
    auto* s = dynamic_cast<StreamingSamplerSound*> (sound);

    if (s == nullptr || s->getSampleLength() < 1 || ! loader.startNote (s, sampleStartModValue))
    {
        resetVoice();
        return;
    }

    s->touchPageAtSampleStart();
    hintBuffer = nullptr;
    voiceUptime = (double) sampleStartModValue;
    uptimeDelta = s->getSampleRate() / getSampleRate() * uptimeDelta;

    if (! s->isEntireSampleLoaded())
        uptimeDelta = juce::jmin (uptimeDelta, maxStreamingPitchRatio);

    isActive = true;
}

void StreamingSamplerVoice::stopNote (float, bool)
{
    clearCurrentNote();
    loader.reset();
}

void StreamingSamplerVoice::resetVoice() noexcept
{
    hintBuffer = nullptr;
    voiceUptime = 0.0;
    uptimeDelta = 0.0;
    isActive = false;
    loader.reset();
    clearCurrentNote();
}

//==============================================================================
template <typename Output>
int StreamingSamplerVoice::renderNormalised (const zorv::CodecSampleBuffer& block, int offset, int available, double frac,
                                             int startSample, int numSamples, const Output& out) noexcept
{
    // The block's samples are turned into floats (its normalisation applied) one window of the
    // preallocated scratch buffer at a time, so no ratio needs more memory than was prepared.
    const bool twoChannels = block.getNumChannels() == 2 && ! block.isMonoBuffer();
    const int window = scratch.getNumSamples();
    const int needed = juce::jmin (available, (int) std::ceil (frac + blockAdvance) + 1);
    const float* pitch = pitchData != nullptr ? pitchData + startSample : nullptr;

    double p = frac;
    int i = 0, windowStart = 0;

    while (i < numSamples)
    {
        const int windowLength = juce::jmin (window, needed - windowStart);

        if (windowLength < 2)
            break;

        float* dst[2] = { scratch.getWritePointer (0), scratch.getWritePointer (1) };
        block.convertToFloat (dst, twoChannels ? 2 : 1, offset + windowStart, windowLength);

        const float* r = twoChannels ? dst[1] : dst[0];

        if (pitch == nullptr && canInterpolateConstant (uptimeDelta, p, 0, windowLength))
            i = interpolateConstant<float> (dst[0], r, 0, windowLength, p, i, numSamples, uptimeDelta, out);
        else
            i = interpolate<float> (dst[0], r, 0, windowLength, p, i, numSamples, pitch, uptimeDelta, out);

        const int idx = (int) p;

        if (i >= numSamples || windowStart + windowLength >= needed || idx <= 0)
            break;

        // Slide the window so that the next sample's left neighbour is its first sample.
        windowStart += idx;
        p -= (double) idx;
    }

    return i;
}

template <typename Output>
int StreamingSamplerVoice::renderInt16 (const zorv::CodecSampleBuffer& block, int offset, int available, double frac,
                                        int startSample, int numSamples, const Output& out) noexcept
{
    // The values are turned into floats as they are (exactly) a window at a time, so that the
    // interpolation runs on floats: a scalar conversion per neighbour costs more than the
    // interpolation itself, a vector one a fraction of it. The position stays absolute and the
    // full scale is applied after the interpolation, as on the 16-bit values themselves, so the
    // output is the same to the bit; the windows go on to the block's end as a direct loop would.
    // Channel 1 of a one-channel or mono-marked 16-bit block reads the left channel.
    const auto* l16 = static_cast<const int16_t*> (block.getReadPointer (0, offset));
    const auto* r16 = static_cast<const int16_t*> (block.getReadPointer (1, offset));
    const bool twoChannels = r16 != nullptr && r16 != l16;
    const float* pitch = pitchData != nullptr ? pitchData + startSample : nullptr;

    // At a constant ratio the values are read where they lie, four outputs at a time.
    if (pitch == nullptr && canInterpolateConstant (uptimeDelta, frac, 0, available))
    {
        double p = frac;
        return interpolateConstant<int16_t> (l16, twoChannels ? r16 : l16, 0, available, p, 0, numSamples, uptimeDelta, out);
    }

    const int window = scratch.getNumSamples();
    float* dst[2] = { scratch.getWritePointer (0), scratch.getWritePointer (1) };

    // The first window holds what the block is expected to read; a NaN expectation takes it all.
    const double expected = std::ceil (frac + blockAdvance) + 2.0;
    int wanted = expected < (double) window ? juce::jmax (2, (int) expected) : window;

    double p = frac;
    int i = 0, base = 0;

    for (;;)
    {
        const int length = juce::jmin (wanted, available - base);

        for (int k = 0; k < length; ++k)
            dst[0][k] = (float) l16[base + k];

        if (twoChannels)
            for (int k = 0; k < length; ++k)
                dst[1][k] = (float) r16[base + k];

        i = interpolate<float, Output, true> (dst[0], twoChannels ? dst[1] : dst[0], base, base + length, p, i, numSamples, pitch,
                                              uptimeDelta, out);

        const int idx = (int) p;

        if (i >= numSamples || idx < 0 || idx + 1 >= available)
            break;

        // The window ran out before the block did: the next one starts at the left neighbour.
        base = idx;
        wanted = juce::jmin (window, juce::jmax (64, 2 * wanted));
    }

    return i;
}

void StreamingSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (output.getNumChannels() == 0)
    {
        numRendered = 0;
        resetVoice();
        return;
    }

    renderBlock (WriteSamples { output.getWritePointer (0, startSample),
                                output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr },
                 startSample, numSamples);
}

bool StreamingSamplerVoice::addNextBlock (float* left, float* right, float leftGain, float rightGain, float volume, int startSample,
                                          int numSamples) noexcept
{
    if (loader.isRequestPending())
        return false;

    left += startSample;
    right += startSample;

    if (leftGain == 1.0f && rightGain == 1.0f && volume == 1.0f)
        renderBlock (AddSamples<false> { left, right, 1.0f, 1.0f, 1.0f }, startSample, numSamples);
    else
        renderBlock (AddSamples<true> { left, right, leftGain, rightGain, volume }, startSample, numSamples);

    return true;
}

template <typename Output>
void StreamingSamplerVoice::renderBlock (const Output& out, int startSample, int numSamples) noexcept
{
    auto* s = loader.getLoadedSound();
    numRendered = 0;

    if (s == nullptr || tempVoiceBuffer == nullptr)
    {
        resetVoice();
        return;
    }

    // The fraction as fmod gives it (exact either way), without fmod's library call per voice
    // and block.
    const double frac = voiceUptime - std::trunc (voiceUptime);
    const auto block = loader.getNextAudioBlock (*tempVoiceBuffer, frac + blockAdvance);
    const auto& b = *block.buffer;
    const int available = b.getNumSamples() - block.offset;

    const float* pitch = pitchData != nullptr ? pitchData + startSample : nullptr;
    const double delta = uptimeDelta;
    double p = frac;

    if (available >= 2 && b.getNumChannels() > 0)
    {
        if (b.isFloatingPointBuffer())
        {
            // A one-channel block feeds both outputs.
            const auto* l = static_cast<const float*> (b.getReadPointer (0, block.offset));
            const auto* r = static_cast<const float*> (b.getReadPointer (b.getNumChannels() > 1 ? 1 : 0, block.offset));
            if (pitch == nullptr && canInterpolateConstant (delta, p, 0, available))
                numRendered = interpolateConstant<float> (l, r, 0, available, p, 0, numSamples, delta, out);
            else
                numRendered = interpolate<float> (l, r, 0, available, p, 0, numSamples, pitch, delta, out);
        }
        else if (b.getNormalisationMap().getNumEntries() > 0)
        {
            numRendered = renderNormalised (b, block.offset, available, frac, startSample, numSamples, out);
        }
        else
        {
            numRendered = renderInt16 (b, block.offset, available, frac, startSample, numSamples, out);
        }
    }

    voiceUptime += blockAdvance;

    if (! loader.advance (voiceUptime))
    {
        // Late data: this block is silent and the voice ends.
        out.silence (numSamples);
        numRendered = numSamples;

        resetVoice();
        return;
    }

    const bool loops = s->isLoopEnabled() && s->getLoopLength() != 0;

    if (! loops && (int) voiceUptime >= s->getSampleLength())
    {
        resetVoice();
        return;
    }

    if (prefetchAhead)
        prefetchNextBlock();
}

namespace
{
/** Asks for the cache lines of count samples from first in every channel of a buffer (a mono or
    one-channel buffer has one), at most maxLines lines each. */
void prefetchSamples (const zorv::CodecSampleBuffer& buffer, int first, int count, int maxLines) noexcept
{
    constexpr int lineBytes = 64;

    if (count <= 0)
        return;

    const int bytes = count * (buffer.isFloatingPointBuffer() ? 4 : 2);
    const int lines = juce::jmin (maxLines, bytes / lineBytes + 1);

    const auto* left = static_cast<const char*> (buffer.getReadPointer (0, first));
    const auto* right = buffer.getNumChannels() > 1 ? static_cast<const char*> (buffer.getReadPointer (1, first)) : nullptr;

    for (const auto* data : { left, right == left ? nullptr : right })
        if (data != nullptr)
            for (int line = 0; line < lines; ++line)
                _mm_prefetch (data + line * lineBytes, _MM_HINT_T0);
}
} // namespace

int StreamingSamplerVoice::getNextBlockData (int numSamples, const void*& left, const void*& right) const noexcept
{
    // The read buffer and position as the next render finds them, the length from the ratio
    // (per-sample pitch values may read a little more or less). A block that reaches past the
    // read buffer is given the part inside it.
    left = right = nullptr;
    const auto* b = loader.getReadBuffer();
    const double start = loader.getPositionInBuffer();
    const double length = (double) numSamples * uptimeDelta;

    if (! isActive || b == nullptr || b->getNumChannels() <= 0 || ! (start >= 0.0) || ! (start < (double) b->getNumSamples())
        || ! (length >= 0.0) || ! (length < 1.0e6))
        return 0;

    constexpr int lineBytes = 64;
    constexpr int maxLines = 16;
    const int first = (int) start;
    const int count = juce::jmin ((int) length + 3, b->getNumSamples() - first);

    if (b != hintBuffer)
    {
        hintBuffer = b;
        hintChannels[0] = static_cast<const char*> (b->getReadPointer (0));
        hintChannels[1] = b->getNumChannels() > 1 ? static_cast<const char*> (b->getReadPointer (1)) : nullptr;

        if (hintChannels[1] == hintChannels[0])
            hintChannels[1] = nullptr;
    }

    const int sampleBytes = b->isFloatingPointBuffer() ? 4 : 2;
    left = hintChannels[0] != nullptr ? hintChannels[0] + first * sampleBytes : nullptr;
    right = hintChannels[1] != nullptr ? hintChannels[1] + first * sampleBytes : nullptr;

    // The first line may start anywhere in a line: one more covers the end.
    return juce::jmin (maxLines, count * sampleBytes / lineBytes + 2);
}

void StreamingSamplerVoice::prefetchNextBlock() const noexcept
{
    // A sampler renders its voices one after the other, so by the time this voice comes round
    // again every other voice has gone through the caches. Ask for the lines of the next two
    // blocks now, so they arrive while other work runs.
    //
    // Not in the loader's buffers: those lines were written last by the loading thread's core (or
    // by this thread, reading inline). Asked for in a burst of a block's lines, they came from
    // that core slower than the block's own loads, which the processor streams in ahead by itself:
    // a streamed note's blocks took longer with this hint than without it.
    const auto* b = loader.getReadBuffer();

    if (b == nullptr || b == &loader.getBufferA() || b == &loader.getBufferB())
        return;

    const double start = loader.getPositionInBuffer();

    if (! (start >= 0.0) || ! (start < (double) b->getNumSamples()) || ! (blockAdvance >= 0.0) || ! (blockAdvance < 1.0e6))
        return;

    constexpr int maxLines = 64; // beyond this a block streams well enough on its own

    const int first = (int) start;
    const int wanted = (int) (2.0 * blockAdvance) + 3;
    prefetchSamples (*b, first, juce::jmin (wanted, b->getNumSamples() - first), maxLines);
}

} // namespace ovra
