/*
 * Applies one fixed maths function in place to audio, either to a block, channel by channel, or to
 * a single frame. Block versions go through forEachChannel, which passes each channel to a JUCE
 * vector call; functions without a vector form use forEachSample, a plain loop built on top of it.
 * The frame versions here go through forEachValue. No state is kept between calls, so blocks and
 * frames can follow each other in any order.
 */
#include "vq_modules/nodes/math/MathOperations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vennet::math::Operations
{
namespace
{
using FVO = juce::FloatVectorOperations;

/** f (channel, numSamples) for every channel of the block. */
template <typename F>
void forEachChannel (ProcessBlockData& d, F&& f) noexcept
{
    for (int c = 0; c < d.numChannels; ++c)
        f (d.data[c], d.numSamples);
}

/** Sample by sample through a library function, for the operations that have no vector form. */
template <typename F>
void forEachSample (ProcessBlockData& d, F&& f) noexcept
{
    forEachChannel (d, [&f] (float* x, int n)
                    {
                        for (int i = 0; i < n; ++i)
                            x[i] = f (x[i]);
                    });
}

// A frame holds one sample per channel, so the index runs over channels, not over time.
template <typename F>
void forEachValue (float* frame, int numChannels, F&& f) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        frame[c] = f (frame[c]);
}

// Negative values and NaN fail the comparison too and give 0: 4 becomes 0.25, while 0 and -2 both
// become 0.
float reciprocalOrZero (float v) noexcept
{
    return v > 0.0f ? 1.0f / v : 0.0f;
}
} // namespace

static_assert (pi::factor == 3.1415927f, "the float nearest to pi");

void mul::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    forEachChannel (d, [v] (float* x, int n) { FVO::multiply (x, v, n); });
}

void add::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    forEachChannel (d, [v] (float* x, int n) { FVO::add (x, v, n); });
}

void sub::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    // s + (-v) is s - v exactly.
    forEachChannel (d, [v] (float* x, int n) { FVO::add (x, -v, n); });
}

void div::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    // Taken once per block, so each sample costs a multiplication; the result can differ from a
    // true division in the last bit.
    const float factor = reciprocalOrZero (v);
    forEachChannel (d, [factor] (float* x, int n) { FVO::multiply (x, factor, n); });
}

void div::applyToFrame (float* frame, int numChannels, float v) noexcept
{
    const float factor = reciprocalOrZero (v);
    forEachValue (frame, numChannels, [factor] (float s) { return s * factor; });
}

void tanh::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    // The operand scales the sample before the curve, so the output stays within -1 and 1 whatever
    // v is. The std:: is needed because plain tanh names the struct here.
    forEachSample (d, [v] (float s) { return std::tanh (v * s); });
}

void tanh::applyToFrame (float* frame, int numChannels, float v) noexcept
{
    forEachValue (frame, numChannels, [v] (float s) { return std::tanh (v * s); });
}

void clip::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    forEachChannel (d, [v] (float* x, int n)
                    {
                        // With v = 0.5, a sample of 0.8 becomes 0.5 here, and -2 passes through to
                        // be raised to -0.5 by the next call. The order matters for a negative v:
                        // the maximum comes last, so every ordinary sample ends at -v.
                        FVO::min (x, x, v, n);
                        FVO::max (x, x, -v, n);
                    });
}

// The operand is unused but stays in the signature, so that OpNode can call every operation the
// same way.
void clear::applyToBlock (ProcessBlockData& d, float) noexcept
{
    forEachChannel (d, [] (float* x, int n) { FVO::clear (x, n); });
}

void sin::applyToBlock (ProcessBlockData& d, float) noexcept
{
    forEachSample (d, [] (float s) { return std::sin (s); });
}

void sin::applyToFrame (float* frame, int numChannels, float) noexcept
{
    forEachValue (frame, numChannels, [] (float s) { return std::sin (s); });
}

void pi::applyToBlock (ProcessBlockData& d, float) noexcept
{
    forEachChannel (d, [] (float* x, int n) { FVO::multiply (x, factor, n); });
}

void pi::applyToFrame (float* frame, int numChannels, float) noexcept
{
    forEachValue (frame, numChannels, [] (float s) { return s * factor; });
}

void sig2mod::applyToBlock (ProcessBlockData& d, float) noexcept
{
    forEachChannel (d, [] (float* x, int n)
                    {
                        // Scaling has to come before the offset: -1 goes to -0.5 and then 0, and 1
                        // goes to 0.5 and then 1.
                        FVO::multiply (x, 0.5f, n);
                        FVO::add (x, 0.5f, n);
                    });
}

void abs::applyToBlock (ProcessBlockData& d, float) noexcept
{
    forEachChannel (d, [] (float* x, int n) { FVO::abs (x, x, n); });
}

void abs::applyToFrame (float* frame, int numChannels, float) noexcept
{
    // Zero takes the second branch, so +0 comes out as -0, which still compares equal to 0.
    forEachValue (frame, numChannels, [] (float s) { return s > 0.0f ? s : -s; });
}

void square::applyToBlock (ProcessBlockData& d, float) noexcept
{
    // Source and destination are the same channel, so each sample is multiplied by itself.
    forEachChannel (d, [] (float* x, int n) { FVO::multiply (x, x, n); });
}

void square::applyToFrame (float* frame, int numChannels, float) noexcept
{
    forEachValue (frame, numChannels, [] (float s) { return s * s; });
}

void sqrt::applyToBlock (ProcessBlockData& d, float) noexcept
{
    // A NaN from a negative sample stays in the buffer here; OpNode replaces it after this call
    // returns.
    forEachSample (d, [] (float s) { return std::sqrt (s); });
}

void sqrt::applyToFrame (float* frame, int numChannels, float) noexcept
{
    forEachValue (frame, numChannels, [] (float s) { return std::sqrt (s); });
}

// std::pow (s, 1.0f) is s for every float but a NaN (checked over all 2^32 of them), and the node
// plays a NaN as 0 either way: the exponent 1, the default, costs nothing.
void pow::applyToBlock (ProcessBlockData& d, float v) noexcept
{
    if (v != 1.0f)
        forEachSample (d, [v] (float s) { return std::pow (s, v); });
}
} // namespace vennet::math::Operations
