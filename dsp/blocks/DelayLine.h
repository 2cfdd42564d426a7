#pragma once

#include "vq_core/util/FiniteCheck.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ovra
{

/** A ring-buffer delay of capacity N (a power of two) that crossfades from the old to the new read
    position whenever the delay changes, so delay changes never click.

    A change that arrives while a crossfade runs waits and starts when that crossfade ends (only the
    most recent one waits).

    LockType decides how setters and processing meet. The default spin lock makes each setter and
    each processed sample (each block for processBlock) atomic with respect to the other: setters
    on the message thread, processing on the audio thread. juce::DummyCriticalSection takes no lock,
    for an owner that only touches the line from the thread that renders it (the per-voice lines of
    a polyphonic node, which would otherwise pay one lock per voice and block). clear takes no lock:
    call it only while no audio runs through the line.
*/
template <int N, typename LockType = juce::SpinLock>
class DelayLine
{
    static_assert (N > 0 && (N & (N - 1)) == 0, "the capacity must be a power of two");

public:
    static constexpr int capacity = N;

    DelayLine() noexcept = default;

    void setSampleRate (double newSampleRate) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);
        sampleRate = newSampleRate;
    }

    /** The crossfade length in samples; 0 makes every change an immediate jump. */
    void setFadeTimeSamples (int newFadeTime) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);
        fadeTimeSamples = juce::jmax (0, newFadeTime);
    }

    /** Clamped to N - 1; a negative delay reads ahead of the write position modulo N. */
    void setDelayTimeSamples (int samples) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);
        setDelayUnlocked (samples);
    }

    /** Seconds times the sample rate, truncated toward zero. */
    void setDelayTimeSeconds (double seconds) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);
        const auto samples = seconds * sampleRate;
        const bool representable = samples > (double) INT_MIN - 1.0 && samples < (double) INT_MAX + 1.0;
        setDelayUnlocked (representable ? (int) samples : INT_MIN);
    }

    /** Audio thread: writes the input and returns the delayed value. */
    float processSample (float input) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);
        const auto y = processUnlocked<false> (input, 0.0f);

        if (! std::isfinite (y))
        {
            std::fill (buffer, buffer + N, 0.0f);
            return 0.0f;
        }

        return y;
    }

    /** Audio thread: replaces each sample by its delayed value, with one lock for the whole range. */
    void processBlock (float* data, int numSamples) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);

        for (int i = 0; i < numSamples; ++i)
            data[i] = processUnlocked<false> (data[i], 0.0f);

        recoverIfNotFinite (data, numSamples);
    }

    /** Audio thread: a feedback loop around the line, with one lock for the whole range. For each
        sample the line's output y is read first, then input + feedback x y goes in, so every
        repeat follows the one before by exactly the delay time. output receives y (it may be
        input). With a delay of 0 there is no loop: y is the input itself. */
    void processBlockWithFeedback (const float* input, float* output, int numSamples, float feedback) noexcept
    {
        const typename LockType::ScopedLockType sl (lock);

        for (int i = 0; i < numSamples; ++i)
            output[i] = processUnlocked<true> (input[i], feedback);

        recoverIfNotFinite (output, numSamples);
    }

    /** Empties the line while processing is stopped (no lock). A waiting change is applied. */
    void clear() noexcept
    {
        if (hasPendingDelay)
        {
            delay = pendingDelay;
            hasPendingDelay = false;
            pendingDelay = 0;
        }

        if (delay >= 0)
            std::fill (buffer, buffer + delay, 0.0f);
        else
            std::fill (buffer, buffer + N, 0.0f);

        writeIndex = wrap (delay);
        readIndex = 0;
        fadeCounter = -1;
    }

    int getDelayTimeSamples() const noexcept { return delay; }
    int getFadeTimeSamples() const noexcept { return fadeTimeSamples; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isFading() const noexcept { return fadeCounter >= 0 && fadeTimeSamples > 0; }

private:
    static int wrap (int index) noexcept { return (int) ((unsigned int) index & (unsigned int) (N - 1)); }
    static int wrapDifference (int a, int b) noexcept
    {
        return (int) (((unsigned int) a - (unsigned int) b) & (unsigned int) (N - 1));
    }

    void setDelayUnlocked (int samples) noexcept
    {
        samples = juce::jmin (samples, N - 1);

        if (fadeTimeSamples > 0 && fadeCounter > 0)
        {
            pendingDelay = samples;
            hasPendingDelay = true;
            return;
        }

        startChange (samples);
    }

    void startChange (int samples) noexcept
    {
        oldReadIndex = readIndex;
        pendingDelay = 0;
        hasPendingDelay = false;
        delay = samples;
        fadeCounter = 0;
        readIndex = wrapDifference (writeIndex, samples);
    }

    /** The value at a read position before the input is written: a read position on the write
        position (a delay of 0) sees the input itself. */
    float readBeforeWrite (int index, float input) const noexcept { return index == writeIndex ? input : buffer[index]; }

    /** A sample that is not finite left the line: it would come round again with every repeat,
        so the line is emptied and the block becomes silence. Off the normal path. */
    void recoverIfNotFinite (float* output, int numSamples) noexcept
    {
        if (allFinite (output, numSamples))
            return;

        std::fill (buffer, buffer + N, 0.0f);
        std::fill (output, output + numSamples, 0.0f);
    }

    /** Reads, then writes the input (with feedback: input + feedback x the value read). A plain
        delay writes the input alone, so a value read from the line never goes back into it. */
    /** Ends the running crossfade and starts a change that waited for it. */
    void endFade() noexcept
    {
        fadeCounter = -1;

        if (hasPendingDelay)
            startChange (juce::jmin (pendingDelay, N - 1));
    }

    template <bool withFeedback>
    float processUnlocked (float input, float feedback) noexcept
    {
        // A fade time lowered to the counter or below it (0 included) while a crossfade runs ends
        // that crossfade here, before a weight past 1 is used, and a waiting change starts.
        if (fadeCounter >= 0 && fadeCounter >= fadeTimeSamples)
            endFade();

        if (fadeTimeSamples == 0 || fadeCounter < 0)
        {
            const auto y = readBeforeWrite (readIndex, input);
            buffer[writeIndex] = withFeedback ? input + feedback * y : input;
            writeIndex = wrap (writeIndex + 1);
            readIndex = wrap (readIndex + 1);
            return y;
        }

        const auto a = readBeforeWrite (oldReadIndex, input);
        const auto b = readBeforeWrite (readIndex, input);
        const auto f = (float) fadeCounter / (float) fadeTimeSamples;
        const auto y = (1.0f - f) * a + f * b;
        buffer[writeIndex] = withFeedback ? input + feedback * y : input;
        writeIndex = wrap (writeIndex + 1);
        readIndex = wrap (readIndex + 1);
        oldReadIndex = wrap (oldReadIndex + 1);

        if (++fadeCounter >= fadeTimeSamples)
            endFade();

        return y;
    }

    LockType lock;
    int delay = 0;
    double sampleRate = 44100.0;
    int pendingDelay = 0;
    bool hasPendingDelay = false; // a waiting change to a delay of 0 must not be lost
    float buffer[N] {};
    int readIndex = 0, oldReadIndex = 0, writeIndex = 0;
    int fadeCounter = -1;
    int fadeTimeSamples = 1024;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayLine)
};

} // namespace ovra
