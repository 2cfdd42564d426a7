#pragma once

#include "dsp/blocks/AllpassDelay.h"
#include "vq_modules/nodes/core/ModValue.h"
#include "vq_modules/nodes/core/OscData.h"

namespace vennet::voice
{
// The updates a polyphonic node applies to its per-voice elements when a parameter changes or a
// voice is reset. Each one captures its value when the change is made and is handed to
// PerVoiceData::forCurrentOrAll (the voice being rendered, or every voice outside voice rendering)
// or forEachSlot, so the same step serves one voice and all 256. None of them allocates or locks.

/** The phase increment per sample of a voice (before the multiplier). */
struct SetIncrement
{
    double v;
    void operator() (OscData& d) const noexcept { d.increment = v; }
};

/** The frequency multiplier of a voice. */
struct SetMultiplier
{
    double v;
    void operator() (OscData& d) const noexcept { d.multiplier = v; }
};

/** Restarts a voice's phase, or a voice's read position kept as a double. */
struct ResetPhase
{
    void operator() (OscData& d) const noexcept { d.phase = 0.0; }
    void operator() (double& position) const noexcept { position = 0.0; }
};

/** Replaces a voice's plain value (a gain, a position, a coefficient, a length). */
template <typename T>
struct SetValue
{
    T v;
    void operator() (T& x) const noexcept { x = v; }
};

/** Gives a voice a modulation value to send at its next poll. */
struct MarkModValue
{
    double v;
    void operator() (ModValue& m) const noexcept { m.setModValue (v); }
};

/** Forgets an all-pass stage's state; its coefficient stays. */
struct ClearAllpassState
{
    void operator() (ovra::AllpassDelay& a) const noexcept { a.clear(); }
};

/** A linear ramp's length in steps: a running ramp ends at its target. */
struct SetRampSteps
{
    int steps;

    template <class Smoothed>
    void operator() (Smoothed& s) const noexcept { s.reset (steps); }
};

/** A linear ramp towards a new target over its length (at once without one). */
struct SetRampTarget
{
    float v;

    template <class Smoothed>
    void operator() (Smoothed& s) const noexcept { s.setTargetValue (v); }
};

/** A linear ramp standing at a value, with nothing left to ramp. */
struct SnapRamp
{
    float v;

    template <class Smoothed>
    void operator() (Smoothed& s) const noexcept { s.setCurrentAndTargetValue (v); }
};

/** A one-pole smoother moving to a value over the captured time (0: there at once). */
struct SetSmootherValue
{
    float value;
    float milliseconds;

    template <class Smoother>
    void operator() (Smoother& s) const noexcept { s.resetToValue (value, milliseconds); }
};

/** A one-pole smoother's smoothing time. */
struct SetSmoothingTime
{
    float milliseconds;

    template <class Smoother>
    void operator() (Smoother& s) const noexcept { s.setSmoothingTime (milliseconds); }
};

/** A one-pole smoother at a new sample rate with its smoothing time. */
struct PrepareSmoother
{
    double sampleRate;
    float milliseconds;

    template <class Smoother>
    void operator() (Smoother& s) const noexcept { s.prepare (sampleRate, milliseconds); }
};

/** A sample-and-hold voice's hold length in samples. */
struct SetHoldLength
{
    int samples;

    template <class Hold>
    void operator() (Hold& h) const noexcept { h.holdFactor = samples; }
};

/** A sample-and-hold voice that holds nothing: its next sample is sampled. */
struct ClearHold
{
    int numChannels;

    template <class Hold>
    void operator() (Hold& h) const noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            h.values[c] = 0.0f;

        h.countdown = 0;
    }
};

/** A timer voice's samples between ticks. */
struct SetTimerInterval
{
    int samples;

    template <class Timer>
    void operator() (Timer& t) const noexcept { t.samplesBetweenTicks = samples; }
};

/** A timer voice switched on or off, counting a whole interval from now. */
struct SetTimerActive
{
    bool active;

    template <class Timer>
    void operator() (Timer& t) const noexcept
    {
        t.active = active;
        t.samplesLeft = t.samplesBetweenTicks;
    }
};

/** A delay line at a new sample rate: its delay changes jump from now on, with no crossfade. */
struct PrepareLine
{
    double sampleRate;

    template <class Line>
    void operator() (Line& l) const noexcept
    {
        l.setSampleRate (sampleRate);
        l.setFadeTimeSamples (0);
    }
};

/** A delay line's delay in seconds, reached over the captured crossfade length. */
struct SetLineDelay
{
    double seconds;
    int fadeLength;

    template <class Line>
    void operator() (Line& l) const noexcept
    {
        l.setFadeTimeSamples (fadeLength);
        l.setDelayTimeSeconds (seconds);
    }
};

/** A delay line without delay, reached over the captured crossfade length. */
struct SetLineDelayToZero
{
    int fadeLength;

    template <class Line>
    void operator() (Line& l) const noexcept
    {
        l.setFadeTimeSamples (fadeLength);
        l.setDelayTimeSamples (0);
    }
};

/** Empties a delay line (its next delay-many outputs are silence). */
struct ClearLine
{
    template <class Line>
    void operator() (Line& l) const noexcept { l.clear(); }
};
} // namespace vennet::voice
