#include "sampler/StreamingSamplerVoice.h"

#include <cmath>
#include <type_traits>

namespace ovra
{
namespace
{
/** 16-bit full scale: the single-precision value nearest to 1/32767. */
constexpr float int16Scale = 1.0f / 32767.0f;

/** Linear interpolation from the source positions [base, end), held from src[0], into
    out[i, numSamples). The position p is carried in double precision: in single precision its
    error grows with the distance from the block's start, so the output would depend on the host's
    block size. It stops before reading outside [base, end), so that both neighbours of every
    output sample exist. Returns the index of the first sample it did not produce. With scaled,
    the source holds 16-bit values (as floats or not) and the result is brought to full scale
    after the interpolation. */
template <typename SampleType, bool scaled = std::is_same_v<SampleType, int16_t>>
int interpolate (const SampleType* left, const SampleType* right, int base, int end, double& p, int i, int numSamples,
                 const float* pitch, double delta, float* outLeft, float* outRight) noexcept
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

        outLeft[i] = l;

        if (outRight != nullptr)
            outRight[i] = r;

        p += pitch != nullptr ? (double) pitch[i] : delta;
    }

    return i;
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
    voiceUptime = 0.0;
    uptimeDelta = 0.0;
    isActive = false;
    loader.reset();
    clearCurrentNote();
}

//==============================================================================
int StreamingSamplerVoice::renderNormalised (const zorv::CodecSampleBuffer& block, int offset, int available, double frac,
                                             int startSample, int numSamples, float* left, float* right) noexcept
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

        i = interpolate<float> (dst[0], twoChannels ? dst[1] : dst[0], 0, windowLength, p, i, numSamples, pitch,
                                uptimeDelta, left, right);

        const int idx = (int) p;

        if (i >= numSamples || windowStart + windowLength >= needed || idx <= 0)
            break;

        // Slide the window so that the next sample's left neighbour is its first sample.
        windowStart += idx;
        p -= (double) idx;
    }

    return i;
}

int StreamingSamplerVoice::renderInt16 (const zorv::CodecSampleBuffer& block, int offset, int available, double frac,
                                        int startSample, int numSamples, float* left, float* right) noexcept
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

        i = interpolate<float, true> (dst[0], twoChannels ? dst[1] : dst[0], base, base + length, p, i, numSamples, pitch,
                                      uptimeDelta, left, right);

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
    auto* s = loader.getLoadedSound();

    if (s == nullptr || tempVoiceBuffer == nullptr || output.getNumChannels() == 0)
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

    float* left = output.getWritePointer (0, startSample);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;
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
            interpolate<float> (l, r, 0, available, p, 0, numSamples, pitch, delta, left, right);
        }
        else if (b.getNormalisationMap().getNumEntries() > 0)
        {
            renderNormalised (b, block.offset, available, frac, startSample, numSamples, left, right);
        }
        else
        {
            renderInt16 (b, block.offset, available, frac, startSample, numSamples, left, right);
        }
    }

    voiceUptime += blockAdvance;

    if (! loader.advance (voiceUptime))
    {
        // Late data: this block is silent and the voice ends.
        for (int c = 0; c < juce::jmin (2, output.getNumChannels()); ++c)
            output.clear (c, startSample, numSamples);

        resetVoice();
        return;
    }

    const bool loops = s->isLoopEnabled() && s->getLoopLength() != 0;

    if (! loops && (int) voiceUptime >= s->getSampleLength())
        resetVoice();
}
} // namespace ovra
