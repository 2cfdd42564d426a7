#include "dsp/convolution/MultithreadedConvolver.h"

namespace ovra
{

MultithreadedConvolver::BackgroundThread::BackgroundThread (MultithreadedConvolver& ownerToUse)
    : juce::Thread ("Convolution Background Thread"), owner (ownerToUse)
{
}

MultithreadedConvolver::BackgroundThread::~BackgroundThread()
{
    stopThread (1000);
}

void MultithreadedConvolver::BackgroundThread::run()
{
    while (! threadShouldExit())
    {
        if (owner.claim())
        {
            owner.runClaimedJob();
            jobsRun.fetch_add (1);

            if (threadShouldExit())
                return;
        }

        wait (500);
    }
}

MultithreadedConvolver::MultithreadedConvolver (int fftType)
    : fftconvolver::TwoStageFFTConvolver (fftType), thread (*this)
{
}

MultithreadedConvolver::~MultithreadedConvolver()
{
    thread.stopThread (1000);
}

void MultithreadedConvolver::enableBackgroundThread (bool shouldUse)
{
    if (shouldUse == backgroundThreadEnabled.load())
        return;

    backgroundThreadEnabled.store (shouldUse);

    // A running thread was started with this priority already (JUCE lets only the thread itself
    // change it).
    if (shouldUse)
    {
        if (! thread.isThreadRunning())
            thread.startThread (juce::Thread::Priority::high);
    }
    else if (thread.isThreadRunning())
    {
        thread.stopThread (1000);
    }
}

bool MultithreadedConvolver::claim() noexcept
{
    int expected = pending;
    return thread.state.compare_exchange_strong (expected, running);
}

void MultithreadedConvolver::runClaimedJob() noexcept
{
    doBackgroundProcessing();
    thread.state.store (idle);
}

void MultithreadedConvolver::startBackgroundProcessing() noexcept
{
    // Without the thread the job is spread over the next tail block's head blocks.
    if (! backgroundThreadEnabled.load())
    {
        fftconvolver::TwoStageFFTConvolver::startBackgroundProcessing();
        return;
    }

    thread.state.store (pending);
    thread.notify();
}

void MultithreadedConvolver::waitForBackgroundProcessing() noexcept
{
    bool counted = false;

    for (;;)
    {
        const int s = thread.state.load();

        if (s == idle)
            return;

        // Nobody will take a pending job while the thread is off: run it here.
        if (s == pending && ! backgroundThreadEnabled.load() && claim())
        {
            runClaimedJob();
            return;
        }

        if (! counted)
        {
            numWaits.fetch_add (1);
            counted = true;
        }
    }
}

} // namespace ovra
