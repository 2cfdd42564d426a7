#pragma once

#include "nodegraph/core/ProcessData.h"

#include <cmath>

namespace vennet::math
{
/** The operations of the maths nodes: each applies one fixed function of the sample s and the
    operand v in place, to every sample of every channel of a block (applyToBlock) or to each
    value of one frame (applyToFrame; the plain arithmetic ones are defined here, so that the
    compiled networks that run them frame by frame inline them). Each carries its node id, the default of the node's
    "Value" and whether it reads v at all. Stateless; any thread, no allocation. All arithmetic
    is single precision. */
namespace Operations
{
/** s * v */
struct mul
{
    static constexpr const char* name = "mul";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = frame[c] * v;
    }
};

/** s + v */
struct add
{
    static constexpr const char* name = "add";
    static constexpr double defaultValue = 0.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = frame[c] + v;
    }
};

/** s - v */
struct sub
{
    static constexpr const char* name = "sub";
    static constexpr double defaultValue = 0.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = frame[c] - v;
    }
};

/** s * (1 / v) for v > 0; silence otherwise, so an operand of 0 never divides by zero. */
struct div
{
    static constexpr const char* name = "div";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** tanh (v * s) */
struct tanh
{
    static constexpr const char* name = "tanh";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** s limited to -v ... v. Blocks take min (s, v) and then the maximum with -v; frames take -v
    below -v and min (v, s) otherwise: the same for v >= 0. */
struct clip
{
    static constexpr const char* name = "clip";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const float s = frame[c];
            frame[c] = s < -v ? -v : (s < v ? s : v);
        }
    }
};

/** 0 */
struct clear
{
    static constexpr const char* name = "clear";
    static constexpr double defaultValue = 0.0;
    static constexpr bool usesValue = false;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = 0.0f;
    }
};

/** sin (s), s in radians. The default 2 lies outside the parameter's range; nothing reads it. */
struct sin
{
    static constexpr const char* name = "sin";
    static constexpr double defaultValue = 2.0;
    static constexpr bool usesValue = false;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** s * pi, pi as the float 3.1415927. The default 2 lies outside the parameter's range. */
struct pi
{
    static constexpr const char* name = "pi";
    static constexpr double defaultValue = 2.0;
    static constexpr bool usesValue = false;
    static constexpr float factor = 3.14159265358979323846f;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** s * 0.5 + 0.5: a bipolar signal to the modulation range 0 ... 1. */
struct sig2mod
{
    static constexpr const char* name = "sig2mod";
    static constexpr double defaultValue = 0.0;
    static constexpr bool usesValue = false;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = frame[c] * 0.5f + 0.5f;
    }
};

/** |s|. Blocks clear the sign bit (-0 becomes +0); frames take s for s > 0, else -s. */
struct abs
{
    static constexpr const char* name = "abs";
    static constexpr double defaultValue = 0.0;
    static constexpr bool usesValue = false;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** s * s */
struct square
{
    static constexpr const char* name = "square";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = false;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** sqrt (s): NaN for a negative sample. */
struct sqrt
{
    static constexpr const char* name = "sqrt";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = false;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept;
};

/** s to the power v: 1 for v = 0, NaN for a negative s and a non-integer v. */
struct pow
{
    static constexpr const char* name = "pow";
    static constexpr double defaultValue = 1.0;
    static constexpr bool usesValue = true;

    static void applyToBlock (ProcessBlockData& d, float v) noexcept;
    static void applyToFrame (float* frame, int numChannels, float v) noexcept
    {
        if (v != 1.0f)
            for (int c = 0; c < numChannels; ++c)
                frame[c] = std::pow (frame[c], v);
    }
};
} // namespace Operations
} // namespace vennet::math
