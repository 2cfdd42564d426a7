#include "vq_modules/synthesisers/oscillators/PolyBlepOscillator.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Ramp fraction of each slope of the fixed trapezoid (a triangle of twice the height, clipped). */
constexpr double fixedTrapezoidRamp = 0.25;

/** Below this a pulse width or ramp is treated as zero: the corrections of its edges would be
    divided by it. */
constexpr double minimumWidth = 1.0e-6;

inline double wrap (double t) noexcept
{
    return t - std::floor (t);
}

// The corrections are the differences between an edge smoothed by a cubic B-spline (four samples
// wide) and the naive edge. Against the two-sample form they halve the aliasing in dB, for a gentle
// roll-off of the top octave.

/** Residual of a unit upward step, a samples after it (0 <= a < 2); before the step it is the
    negative of the same polynomial at the distance. */
inline double stepResidual (double a) noexcept
{
    if (a < 1.0)
        return (a * a - 2.0) * (3.0 * a * a - 8.0 * a + 6.0) / 24.0;

    const auto b = 2.0 - a;
    return -(b * b) * (b * b) / 24.0;
}

/** Residual of a slope that rises by one per sample, a samples from the corner on either side. */
inline double rampResidual (double a) noexcept
{
    if (a < 1.0)
        return (((3.0 * a - 10.0) * a * a * a) + 40.0 * a * a - 60.0 * a + 28.0) / 120.0;

    const auto b = 2.0 - a;
    return b * b * b * b * b / 120.0;
}

/** Band-limited minus naive for a unit upward step at phase 0, t the phase (0 .. 1). */
inline double blep (double t, double dt) noexcept
{
    const auto after = t / dt;
    const auto before = (1.0 - t) / dt;
    double r = 0.0;

    if (after < 2.0)
        r += stepResidual (after);

    if (before < 2.0)
        r -= stepResidual (before);

    return r;
}

/** Band-limited minus naive for a slope that rises by one per sample at phase 0. A slope change
    of k per cycle is corrected by k * dt * blamp. */
inline double blamp (double t, double dt) noexcept
{
    const auto after = t / dt;
    const auto before = (1.0 - t) / dt;
    double r = 0.0;

    if (after < 2.0)
        r += rampResidual (after);

    if (before < 2.0)
        r += rampResidual (before);

    return r;
}

/** A step of the given height at phase edge. */
inline double stepAt (double t, double edge, double height, double dt) noexcept
{
    return height * blep (wrap (t - edge), dt);
}

/** A slope change of the given amount (per cycle) at phase edge. */
inline double cornerAt (double t, double edge, double slopeChange, double dt) noexcept
{
    return slopeChange * dt * blamp (wrap (t - edge), dt);
}

double trapezoid (double t, double ramp, double dt) noexcept
{
    if (ramp < minimumWidth)
    {
        const auto naive = t < 0.5 ? 1.0 : -1.0;
        return naive + stepAt (t, 0.0, 2.0, dt) + stepAt (t, 0.5, -2.0, dt);
    }

    double naive;

    if (t < ramp)
        naive = -1.0 + 2.0 * t / ramp;
    else if (t < 0.5)
        naive = 1.0;
    else if (t < 0.5 + ramp)
        naive = 1.0 - 2.0 * (t - 0.5) / ramp;
    else
        naive = -1.0;

    const auto k = 2.0 / ramp;
    return naive + cornerAt (t, 0.0, k, dt) + cornerAt (t, ramp, -k, dt) + cornerAt (t, 0.5, -k, dt)
           + cornerAt (t, 0.5 + ramp, k, dt);
}
} // namespace

PolyBlepOscillator::PolyBlepOscillator (double rate, double frequencyHz)
    : sampleRate (rate), baseIncrement (frequencyHz / rate), increment (baseIncrement)
{
    juce::Random seeder;
    setNoiseSeed ((std::uint64_t) seeder.nextInt64());
}

void PolyBlepOscillator::setFrequency (double frequencyHz) noexcept
{
    baseIncrement = frequencyHz / sampleRate;
    increment = baseIncrement;
}

void PolyBlepOscillator::setNoiseSeed (std::uint64_t seed) noexcept
{
    noiseState = seed & 0xffffffffffffULL;
}

double PolyBlepOscillator::nextNoise (std::uint64_t& state) noexcept
{
    state = (state * 25214903917ULL + 11ULL) & 0xffffffffffffULL;
    const auto upper = (std::int32_t) (std::uint32_t) (state >> 16);
    return (double) upper / 2147483648.0;
}

double PolyBlepOscillator::getSample() noexcept
{
    const auto t = phase;

    if (baseIncrement >= 0.25)
        return amplitude * std::sin (twoPi * t);

    // The corrections span two increments on either side of an edge; a negative increment (a
    // reversed pitch) has the same width. Modulation beyond a quarter cycle per sample would let
    // the two sides of an edge overlap.
    const auto dt = juce::jlimit (1.0e-9, 0.25, std::abs (increment));
    const auto w = juce::jlimit (0.0, 1.0, pulseWidth);
    double v;

    switch (shape)
    {
        case Triangle:
            v = (t < 0.5 ? -1.0 + 4.0 * t : 3.0 - 4.0 * t) + cornerAt (t, 0.0, 8.0, dt) + cornerAt (t, 0.5, -8.0, dt);
            break;

        case Sawtooth:
            v = 2.0 * t - 1.0 + stepAt (t, 0.0, -2.0, dt);
            break;

        case Rectangle:
            v = (t < w ? 1.0 : -1.0) + stepAt (t, 0.0, 2.0, dt) + stepAt (t, w, -2.0, dt);
            break;

        case WhiteNoise:
            v = nextNoise (noiseState);
            break;

        case TriangularPulse:
            if (w < minimumWidth)
            {
                v = -1.0;
                break;
            }

            if (t < 0.5 * w)
                v = -1.0 + 4.0 * t / w;
            else if (t < w)
                v = -1.0 + 4.0 * (w - t) / w;
            else
                v = -1.0;

            v += cornerAt (t, 0.0, 4.0 / w, dt) + cornerAt (t, 0.5 * w, -8.0 / w, dt) + cornerAt (t, w, 4.0 / w, dt);
            break;

        case ModifiedSquare:
        {
            // Three levels: +1 for the first w/2 of each half's width, then 0; the second half
            // mirrors the first. Width 1 is a plain square, smaller widths thin the pulses.
            const auto h = 0.5 * w;

            if (t < h)
                v = 1.0;
            else if (t < 0.5)
                v = 0.0;
            else if (t < 0.5 + h)
                v = -1.0;
            else
                v = 0.0;

            v += stepAt (t, 0.0, 1.0, dt) + stepAt (t, h, -1.0, dt) + stepAt (t, 0.5, -1.0, dt)
                 + stepAt (t, 0.5 + h, 1.0, dt);
            break;
        }

        case FixedTrapezoid:
            v = trapezoid (t, fixedTrapezoidRamp, dt);
            break;

        case VariableTrapezoid:
            v = trapezoid (t, 0.5 * w, dt);
            break;

        case Sine:
        default:
            v = std::sin (twoPi * t);
            break;
    }

    return amplitude * v;
}

} // namespace ovra
