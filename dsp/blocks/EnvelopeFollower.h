#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace ovra::EnvelopeFollower
{

/** A one-pole follower with separate attack and release times: after the given time 1 % of a step
    remains. A time of 0 follows at once. Not thread-safe: one owner sets and processes. */
struct AttackRelease
{
    AttackRelease (float attackMs, float releaseMs) noexcept : attack (attackMs), release (releaseMs) {}

    void calculateCoefficients() noexcept
    {
        if (sampleRate == -1.0)
            return;

        attackCoefficient = coefficient (attack);
        releaseCoefficient = coefficient (release);
    }

    void setAttack (float ms) noexcept
    {
        attack = ms;
        calculateCoefficients();
    }

    void setRelease (float ms) noexcept
    {
        release = ms;
        calculateCoefficients();
    }

    void setSampleRate (double rate) noexcept
    {
        sampleRate = rate;
        calculateCoefficients();
    }

    float process (float x) noexcept
    {
        // Both steps, then the one the level's direction asks for: a choice without a branch,
        // which a signal that rises and falls every few samples would keep mispredicting.
        const double in = x;
        const double attacked = (envelope - in) * attackCoefficient + in;
        const double released = (envelope - in) * releaseCoefficient + in;
        envelope = in > envelope ? attacked : released;
        return (float) envelope;
    }

    float attack, release;
    double sampleRate = -1.0;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double envelope = 0.0;

private:
    double coefficient (float ms) const noexcept
    {
        const double samples = (double) ms * sampleRate * 0.001;
        return samples > 0.0 ? std::exp (std::log (0.01) / samples) : 0.0;
    }
};

/** Collects a window of magnitudes, then ramps linearly towards the window's peak over the next
    window. Each cycle takes length + 1 calls: the call after a full window stores nothing and
    takes the peak. */
struct MagnitudeRamp
{
    /** Resizes the window (keeping what it holds) and restarts the ramp. Allocates. */
    void setRampLength (int newLength)
    {
        length = juce::jmax (0, newLength);
        window.resize ((size_t) length);
        target = 0.0f;
        slope = 0.0f;
        current = 0.0f;
        ramping = false;
        filled = 0;
    }

    float process (float x) noexcept
    {
        if (filled < length)
        {
            window[(size_t) filled++] = x;
        }
        else if (filled == length)
        {
            filled = 0;
            float peak = 0.0f;

            for (auto v : window)
                peak = juce::jmax (peak, std::abs (v));

            target = peak;
            // An empty window (length 0) keeps the ramp where it is instead of dividing by 0.
            slope = length > 0 ? (target - current) / (float) length : 0.0f;
        }

        current += slope;
        ramping = std::abs (target - current) > 0.001f;
        return current;
    }

    int length = 0;
    std::vector<float> window;
    int filled = 0;
    float current = 0.0f, target = 0.0f, slope = 0.0f;
    bool ramping = false;
};

} // namespace ovra::EnvelopeFollower
