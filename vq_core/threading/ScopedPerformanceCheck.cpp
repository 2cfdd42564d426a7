/*
 * Times the scope between a probe's constructor and destructor, but only while the processor's
 * fault recorder is logging. The destructor adds the time to process-wide figures per location and
 * compares it with that location's share of the audio block. A run over its allowance is passed to
 * the recorder through a single latch: one location holds it at a time, and the next probe built
 * for that location frees it.
 */
#include "vq_core/threading/ScopedPerformanceCheck.h"

#include "vq_core/main/MainController.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/SuspendableProcessor.h"

#include <atomic>

namespace ovra
{
namespace
{
// Shared by the probes of all processors, hence atomic; the slots are indexed by location number.
// A warnedLocation of 0 means the latch is free.
struct Statistics
{
    std::atomic<double> totalMs[ScopedPerformanceCheck::numLocations] {};
    std::atomic<int> count[ScopedPerformanceCheck::numLocations] {};
    std::atomic<int> warnedLocation { 0 };
};

Statistics& getStatistics() noexcept
{
    static Statistics statistics;
    return statistics;
}

// Gives the recorder only when the whole chain from processor to controller to recorder exists and
// logging is on, so callers need just one null test.
FaultRecorder* getRecordingLogger (SuspendableProcessor* p) noexcept
{
    if (p == nullptr)
        return nullptr;

    auto* mc = p->getMainController();

    if (mc == nullptr)
        return nullptr;

    auto* logger = mc->getFaultRecorder();
    return logger != nullptr && logger->isLogging() ? logger : nullptr;
}
} // namespace

// The budget is a fraction of the block's duration: 0.04 allows 4 percent before the tolerance is
// applied. A location without an entry gets 0.0, so any measurable time exceeds it.
double ScopedPerformanceCheck::getBudget (int location) noexcept
{
    switch (location)
    {
        case 1:  return 0.7;
        case 2:  return 0.5;
        case 6:
        case 21: return 0.15;
        case 7:
        case 24:
        case 29: return 0.04;
        case 8:  return 0.2;
        case 9:
        case 10:
        case 19:
        case 20: return 0.1;
        case 18: return 0.3;
        case 23:
        case 27: return 0.05;
        case 30: return 0.02;
        default: return 0.0;
    }
}

// Level 0 is the most lenient: a budget of 0.04 becomes 0.12 there, 0.08 at level 1, and stays
// 0.04 at any other level.
double ScopedPerformanceCheck::getToleranceMultiplier (int warningLevel) noexcept
{
    return warningLevel == 0 ? 3.0 : (warningLevel == 1 ? 2.0 : 1.0);
}

double ScopedPerformanceCheck::getTotalTimeMs (int location) noexcept
{
    return juce::isPositiveAndBelow (location, numLocations) ? getStatistics().totalMs[location].load() : 0.0;
}

int ScopedPerformanceCheck::getNumMeasurements (int location) noexcept
{
    return juce::isPositiveAndBelow (location, numLocations) ? getStatistics().count[location].load() : 0;
}

static_assert (ScopedPerformanceCheck::numLocations == FaultRecorder::numLocations + 1,
               "the statistics hold one slot per location and the empty one");
// Location numbers go to the recorder unchanged, so the two enumerations must agree; these checks
// stop the build when one of them moves.
static_assert (ScopedPerformanceCheck::convolutionRendering == FaultRecorder::ConvolutionRendering,
               "the convolution location must match the recorder's table");
static_assert (ScopedPerformanceCheck::scriptMidiEventCallback == FaultRecorder::ScriptMidiEventCallback,
               "the script MIDI callback location must match the recorder's table");

bool ScopedPerformanceCheck::checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                                              int numSamples) noexcept
{
    // With no recorder logging the data is not examined and the result is true.
    auto* logger = getRecordingLogger (p);
    return logger == nullptr || logger->checkSampleData (p, location, isRightChannel, data, numSamples);
}

int ScopedPerformanceCheck::getWarnedLocation() noexcept
{
    return getStatistics().warnedLocation.load();
}

ScopedPerformanceCheck::ScopedPerformanceCheck (int l, SuspendableProcessor* p) noexcept : location (l)
{
    // Probes sit on per-voice paths: while nothing records, the processor is not referred to
    // (a weak reference counts atomically) and the latch is only written when it holds this
    // location, so a probe costs two loads.
    if (getRecordingLogger (p) != nullptr)
    {
        startTime = juce::Time::getMillisecondCounterHiRes();
        processor = p;
    }

    auto& latch = getStatistics().warnedLocation;

    // Exchanged rather than stored, because another thread may have freed the latch and a
    // different location taken it since the load. The exchange writes to its expected value on
    // failure, so it works on a copy of location.
    if (auto expected = location; latch.load (std::memory_order_relaxed) == expected)
        latch.compare_exchange_strong (expected, 0);
}

ScopedPerformanceCheck::~ScopedPerformanceCheck()
{
    // Null when the constructor found nothing recording or the processor was deleted within the
    // scope; either way the measurement is dropped, as it is when logging was switched off
    // meanwhile.
    auto* p = static_cast<SuspendableProcessor*> (processor.get());
    auto* logger = getRecordingLogger (p);

    if (logger == nullptr || startTime == 0.0 || ! juce::isPositiveAndBelow (location, numLocations))
        return;

    const double elapsed = juce::Time::getMillisecondCounterHiRes() - startTime;
    const double sampleRate = p->getSampleRate();
    // 512 samples at 48000 Hz give about 10.67 ms. A sample rate that is not set yet gives 0
    // instead of a division by zero.
    const double blockMs = sampleRate > 0.0 ? (double) p->getLargestBlockSize() * 1000.0 / sampleRate : 0.0;

    auto& stats = getStatistics();
    const double total = stats.totalMs[location].load (std::memory_order_relaxed) + elapsed;
    stats.totalMs[location].store (total, std::memory_order_relaxed);
    const int count = stats.count[location].fetch_add (1, std::memory_order_relaxed) + 1;

    // The run is already counted in the statistics, but without a block length there is nothing to
    // compare it with.
    if (blockMs <= 0.0)
        return;

    // For location 7 at level 0 this is 3.0 * 0.04 = 0.12, or about 1.28 ms of a 10.67 ms block.
    const double allowed = getToleranceMultiplier (logger->getWarningLevel()) * getBudget (location);

    if (elapsed > allowed * blockMs)
    {
        int expected = 0;

        // Only the probe that changes the latch from 0 logs, so a burst of overruns yields one
        // warning. The first two figures are percentages of the block, this run and the average so
        // far (2 ms of 10.67 ms gives 18.75), while allowed is passed as a fraction.
        if (stats.warnedLocation.compare_exchange_strong (expected, location))
            logger->logPerformanceWarning (location, (float) (elapsed * 100.0 / blockMs),
                                           (float) (total / (double) count / blockMs * 100.0), (float) allowed, p);
    }
}
} // namespace ovra
