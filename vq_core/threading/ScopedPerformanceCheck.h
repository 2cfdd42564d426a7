#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class SuspendableProcessor;

/** The audio performance probe: created on the stack at the start of a stage of the audio
    callback, it measures the stage when it goes out of scope and sends the debug logger one
    performance warning when the stage used more than its share of the block. While the logger is
    not recording it costs two tests and reads no clock.

    Audio thread; no allocation, no lock. The statistics are process-wide and never reset. */
class ScopedPerformanceCheck
{
public:
    static constexpr int numLocations = 39;

    /** The convolution effect's render stage in the debug logger's location table, for modules
        that sit below the logger (the table is checked against this at compile time). */
    static constexpr int convolutionRendering = 19;

    /** The script MIDI processor's event callbacks in the same table. */
    static constexpr int scriptMidiEventCallback = 29;

    /** Hands rendered samples to the debug logger's sample check while it records; true when they
        are in range or nothing records. Audio thread; no allocation, no lock. */
    static bool checkSampleData (SuspendableProcessor* processor, int location, bool isRightChannel,
                                 const float* data, int numSamples) noexcept;

    ScopedPerformanceCheck (int location, SuspendableProcessor* processor) noexcept;
    ~ScopedPerformanceCheck();

    /** The share of a block's duration a location may take before it warns (tolerance 1). */
    static double getBudget (int location) noexcept;

    /** The tolerance multiplier for a debug-logger warning level: 3 for 0, 2 for 1, else 1. */
    static double getToleranceMultiplier (int warningLevel) noexcept;

    /** Process-wide statistics of a location. */
    static double getTotalTimeMs (int location) noexcept;
    static int getNumMeasurements (int location) noexcept;

    /** The location whose warning is latched, 0 when none is. */
    static int getWarnedLocation() noexcept;

private:
    const int location;
    double startTime = 0.0;
    juce::WeakReference<class Dispatchable> processor;

    JUCE_DECLARE_NON_COPYABLE (ScopedPerformanceCheck)
};
} // namespace ovra
