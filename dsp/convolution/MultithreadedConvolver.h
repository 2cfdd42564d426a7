#pragma once

#include "dsp/convolution/TwoStageFFTConvolver.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace ovra
{

/** A two-stage convolver of one channel whose late stage can run on a thread of its own,
    "Convolution Background Thread", instead of inside the audio callback.

    With the thread off (the default), the late-stage job of a completed tail block is spread over
    the head blocks of the next tail block on the audio thread, as the base does. With the thread
    on, the call that completes a tail block only hands its buffers over and wakes the thread,
    which runs the whole job; the next completed tail block spins until the job is done.

    A job is claimed once, by exactly one thread: a job still pending when the thread is switched
    off is run by the audio thread at its next wait instead of being lost, so the wait never returns
    before the job requested last has finished, whichever way the switch goes.

    Threads: process (and with it both hooks) on the audio thread; enableBackgroundThread on the
    message thread or the thread that switches non-realtime mode (never concurrently with itself);
    init, reset and clearState not concurrently with process; they wait for a running job. */
class MultithreadedConvolver : public fftconvolver::TwoStageFFTConvolver
{
public:
    explicit MultithreadedConvolver (int fftType);
    ~MultithreadedConvolver() override;

    /** Starts (priority high) or stops (up to 1000 ms) the background thread; nothing when the
        value is unchanged. */
    void enableBackgroundThread (bool shouldUse);

    bool isBackgroundThreadEnabled() const noexcept { return backgroundThreadEnabled.load(); }

    /** Late-stage jobs the background thread has run; for tests and benchmarks. */
    int getNumBackgroundJobs() const noexcept { return thread.jobsRun.load(); }

    /** Times the audio thread found the job still unfinished and had to spin. */
    int getNumWaits() const noexcept { return numWaits.load(); }

protected:
    void startBackgroundProcessing() noexcept override;
    void waitForBackgroundProcessing() noexcept override;

private:
    enum JobState
    {
        idle,
        pending,
        running
    };

    class BackgroundThread : public juce::Thread
    {
    public:
        explicit BackgroundThread (MultithreadedConvolver& ownerToUse);
        ~BackgroundThread() override;

        void run() override;

        std::atomic<int> state { idle };
        std::atomic<int> jobsRun { 0 };

    private:
        MultithreadedConvolver& owner;
    };

    /** Claims a pending job for the calling thread. */
    bool claim() noexcept;

    void runClaimedJob() noexcept;

    BackgroundThread thread;
    std::atomic<bool> backgroundThreadEnabled { false };
    std::atomic<int> numWaits { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultithreadedConvolver)
};

} // namespace ovra
