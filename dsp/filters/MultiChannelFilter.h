#pragma once

#include "dsp/filters/ApproximationShape.h"
#include "dsp/filters/FilterLimits.h"
#include "dsp/filters/FilterRenderBlock.h"

#include <atomic>
#include <climits>
#include <cmath>

namespace ovra
{

/** The one filter front end: up to 16 channels of float audio filtered in place by a kernel
    (SubType), a block at a time (render) or one frame at a time (processFrame).

    The template owns the parameter ranges, the linear parameter ramps (one step per coefficient
    update, once every 64 frames: in render from the first sample after a ramp started, in
    processFrame from the last reset; where a host's blocks end is never heard), the decision when
    the kernel recomputes
    its coefficients (only when a ramped, clamped value changed or after a reset-like call), the
    channel count and the mode. The kernel owns its coefficients, its channel state and the
    per-sample arithmetic. No heap memory, no virtual calls.

    Threads: every call except getApproximateCoefficients must be serialised by the owner (the
    filter bank does so with its spin lock); render and processFrame are audio-thread calls that
    never allocate. getApproximateCoefficients may run on the message thread at any time: the values
    it reads are atomics, so a repaint may mix an old and a new value but never reads a torn one.
*/
template <class SubType>
class MultiChannelFilter
{
public:
    MultiChannelFilter() noexcept
    {
        smoothedFrequency.setCurrentAndTargetValue (FilterLimits::defaultFrequency);
        smoothedQ.setCurrentAndTargetValue (FilterLimits::defaultQ);
        smoothedGain.setCurrentAndTargetValue (FilterLimits::defaultGain);
    }

    /** Prepares for playback: ramp length from rate and smoothing time, ramps snapped, state
        cleared, coefficients recomputed at the next update. */
    void setSampleRate (double newSampleRate) noexcept
    {
        jassert (newSampleRate > 0.0);
        sampleRate.store (newSampleRate, std::memory_order_relaxed);

        const auto steps = getRampSteps (newSampleRate, smoothingSeconds);
        smoothedFrequency.reset (steps);
        smoothedQ.reset (steps);
        smoothedGain.reset (steps);

        reset();
        coefficientsDirty = true;
    }

    /** Ramp time of frequency, Q and gain in seconds; clears the state like setSampleRate. */
    void setSmoothingTime (double seconds) noexcept
    {
        smoothingSeconds = seconds;
        setSampleRate (sampleRate.load (std::memory_order_relaxed));
    }

    void setNumChannels (int newNumChannels) noexcept
    {
        numChannels = juce::jlimit (0, FilterLimits::maxChannels, newNumChannels);
        reset();
        coefficientsDirty = true;
    }

    /** Sets the kernel mode (an index into getModes()). The same mode again does nothing. */
    void setType (int newMode) noexcept
    {
        if (newMode == mode.load (std::memory_order_relaxed))
            return;

        mode.store (newMode, std::memory_order_relaxed);
        kernel.setType (newMode);
        coefficientsDirty = true;
    }

    /** The parameter setters clamp, store and start a ramp; the kernel sees the value only at the
        next update. A value that is not a number is ignored. */
    void setFrequency (double newFrequency) noexcept
    {
        setParameter (newFrequency, FilterLimits::minFrequency, FilterLimits::maxFrequency, frequency, smoothedFrequency);
    }

    void setQ (double newQ) noexcept
    {
        setParameter (newQ, FilterLimits::minQ, FilterLimits::maxQ, q, smoothedQ);
    }

    /** Gain as a linear factor, clamped to -18..18. */
    void setGain (double newGain) noexcept
    {
        setParameter (newGain, FilterLimits::minGain, FilterLimits::maxGain, gain, smoothedGain);
    }

    /** Snaps the ramps to the stored values and clears the kernel's channel state. */
    void reset() noexcept
    {
        smoothedFrequency.setCurrentAndTargetValue (frequency.load (std::memory_order_relaxed));
        smoothedQ.setCurrentAndTargetValue (q.load (std::memory_order_relaxed));
        smoothedGain.setCurrentAndTargetValue (gain.load (std::memory_order_relaxed));
        kernel.resetChannels (numChannels);
        framesUntilUpdate = 0;
    }

    /** Advances the ramps by one step and recomputes the coefficients if anything changed. */
    void updateCoefficients() noexcept
    {
        applyParameters (smoothedFrequency.getNextValue(), smoothedGain.getNextValue(), smoothedQ.getNextValue());
    }

    /** Audio thread: filters every channel of the block's buffer in place. The ramps step every
        64 frames from the first sample after a ramp started, wherever blocks start and end; the
        block's modulation applies from its first sample. */
    void render (FilterRenderBlock& block) noexcept
    {
        // A buffer wider than 16 channels is a caller error; comparing the clamped count keeps it
        // from clearing the state on every block.
        const auto bufferChannels = juce::jlimit (0, FilterLimits::maxChannels, block.buffer.getNumChannels());

        if (bufferChannels != numChannels)
            setNumChannels (bufferChannels);

        jassert (block.firstSample >= 0 && block.firstSample + block.sampleCount <= block.buffer.getNumSamples());

        // Between grid points (and while no ramp moves) the ramps hold: new modulation (or a new
        // mode) is applied to the values they hold now, and unchanged modulation changes nothing.
        if (framesUntilUpdate > 0 || ! rampsMove())
            applyModulated (block, smoothedFrequency.getCurrentValue(), smoothedGain.getCurrentValue(), smoothedQ.getCurrentValue());

        auto position = block.firstSample;
        const auto end = block.firstSample + juce::jmax (0, block.sampleCount);

        while (position < end)
        {
            // Without a ramp to step the block runs whole, and the grid starts afresh with the next
            // ramp, at the first sample after its value was set: neither how long the filter ran
            // before nor where blocks ended shows in the sound.
            if (! rampsMove())
            {
                kernel.processSamples (block.buffer, position, end - position);
                framesUntilUpdate = 0;
                break;
            }

            if (framesUntilUpdate <= 0)
            {
                framesUntilUpdate = FilterLimits::framesPerUpdate;
                applyModulated (block, smoothedFrequency.getNextValue(), smoothedGain.getNextValue(), smoothedQ.getNextValue());
            }

            const auto run = juce::jmin (end - position, framesUntilUpdate);
            kernel.processSamples (block.buffer, position, run);
            framesUntilUpdate -= run;
            position += run;
        }
    }

    /** Audio thread: filters one sample of each of the first numFrameChannels channels (at most 16).
        Updates the coefficients on the first call after a reset and then every 64th, on the same
        grid as render. */
    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        if (framesUntilUpdate <= 0)
        {
            framesUntilUpdate = FilterLimits::framesPerUpdate;
            updateCoefficients();
        }

        --framesUntilUpdate;

        jassert (numFrameChannels <= FilterLimits::maxChannels);
        kernel.processFrame (frame, juce::jlimit (0, FilterLimits::maxChannels, numFrameChannels));
    }

    /** Audio thread: processFrame on n frames of two channels held apart, with the coefficient
        updates on the same frames, for kernels that offer processFrames2 (a caller that runs a
        piece of frames through the filter before the rest of its frame work). */
    void processFrames2 (float* left, float* right, int n) noexcept
    {
        for (int done = 0; done < n;)
        {
            if (framesUntilUpdate <= 0)
            {
                framesUntilUpdate = FilterLimits::framesPerUpdate;
                updateCoefficients();
            }

            const int run = juce::jmin (n - done, framesUntilUpdate);
            kernel.processFrames2 (left + done, right + done, run);
            framesUntilUpdate -= run;
            done += run;
        }
    }

    /** Any thread (message thread for displays): the display approximation of the current mode at
        the stored, unramped and unmodulated parameters. */
    juce::IIRCoefficients getApproximateCoefficients() const
    {
        const auto shapes = SubType::getApproximationShapes();
        const auto m = mode.load (std::memory_order_relaxed);
        const auto shape = juce::isPositiveAndBelow (m, shapes.size()) ? shapes[m] : (int) DefaultLowPass;

        return makeApproximation (shape, sampleRate.load (std::memory_order_relaxed),
                                  frequency.load (std::memory_order_relaxed),
                                  q.load (std::memory_order_relaxed),
                                  gain.load (std::memory_order_relaxed));
    }

    static juce::Identifier getFilterTypeId() { return SubType::getFilterTypeId(); }
    static juce::StringArray getModes() { return SubType::getModes(); }

    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    double getFrequency() const noexcept { return frequency.load (std::memory_order_relaxed); }
    double getQ() const noexcept { return q.load (std::memory_order_relaxed); }
    double getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    /** The values last handed to the kernel. */
    double getAppliedFrequency() const noexcept { return appliedFrequency; }
    double getAppliedGain() const noexcept { return appliedGain; }
    double getAppliedQ() const noexcept { return appliedQ; }

    SubType& getKernel() noexcept { return kernel; }
    const SubType& getKernel() const noexcept { return kernel; }

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    bool rampsMove() const noexcept
    {
        return smoothedFrequency.isSmoothing() || smoothedQ.isSmoothing() || smoothedGain.isSmoothing();
    }

    static int getRampSteps (double rate, double seconds) noexcept
    {
        const auto steps = std::floor (rate / (double) FilterLimits::framesPerUpdate * seconds);
        return (steps > 0.0 && steps < (double) (INT_MAX / 2)) ? (int) steps : 0;
    }

    static void setParameter (double value, double lower, double upper, std::atomic<double>& stored, Ramp& ramp) noexcept
    {
        if (std::isnan (value))
            return;

        value = juce::jlimit (lower, upper, value);
        stored.store (value, std::memory_order_relaxed);
        ramp.setTargetValue (value);
    }

    void applyModulated (const FilterRenderBlock& block, double f, double g, double r) noexcept
    {
        applyParameters (f * block.frequencyFactor + block.frequencyOffset * FilterLimits::frequencyOffsetRange,
                         g * block.gainFactor, r * block.qFactor);
    }

    void applyParameters (double f, double g, double r) noexcept
    {
        const auto rate = sampleRate.load (std::memory_order_relaxed);
        const auto ceiling = juce::jmax (FilterLimits::minFrequency,
                                         juce::jmin (FilterLimits::maxFrequency,
                                                     rate * FilterLimits::maxFrequencyPerSampleRate));
        f = juce::jlimit (FilterLimits::minFrequency, ceiling, f);
        r = juce::jlimit (FilterLimits::minQ, FilterLimits::maxQ, r);

        // A value that is not a number compares unequal and therefore always counts as changed.
        const bool changed = f != appliedFrequency || g != appliedGain || r != appliedQ;
        appliedFrequency = f;
        appliedGain = g;
        appliedQ = r;

        if (changed)
            coefficientsDirty = true;

        if (coefficientsDirty)
        {
            kernel.updateCoefficients (rate, f, r, g);
            coefficientsDirty = false;
        }
    }

    SubType kernel;
    bool coefficientsDirty = false;
    double smoothingSeconds = FilterLimits::defaultSmoothingSeconds;
    std::atomic<double> sampleRate { FilterLimits::defaultSampleRate };
    Ramp smoothedFrequency, smoothedQ, smoothedGain;
    double appliedFrequency = FilterLimits::defaultFrequency;
    double appliedGain = FilterLimits::defaultGain;
    double appliedQ = FilterLimits::defaultQ;
    std::atomic<double> frequency { FilterLimits::defaultFrequency };
    std::atomic<double> q { FilterLimits::defaultQ };
    std::atomic<double> gain { FilterLimits::defaultGain };
    int framesUntilUpdate = 0;
    std::atomic<int> mode { -1 };
    int numChannels = FilterLimits::defaultChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiChannelFilter)
};

} // namespace ovra
