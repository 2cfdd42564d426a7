#include "vq_modules/nodes/stk/RateScope.h"

#include <stk/Stk.h>

#include <cmath>
#include <thread>

namespace stk
{
namespace
{
std::atomic<bool> locked { false };
thread_local int depth = 0;

std::atomic<juce::int64> worstWaitTicks { 0 };
std::atomic<juce::int64> contendedSections { 0 };

bool tryLock() noexcept
{
    // A plain load first, so that waiting threads do not fight over the cache line.
    bool expected = false;
    return ! locked.load (std::memory_order_relaxed) && locked.compare_exchange_weak (expected, true, std::memory_order_acquire);
}

void lock() noexcept
{
    if (tryLock())
        return;

    const auto start = juce::Time::getHighResolutionTicks();

    for (int tries = 1;; ++tries)
    {
        if (tryLock())
            break;

        if (tries >= 20)
            std::this_thread::yield();
    }

    const auto waited = juce::Time::getHighResolutionTicks() - start;
    contendedSections.fetch_add (1, std::memory_order_relaxed);

    for (auto worst = worstWaitTicks.load (std::memory_order_relaxed); waited > worst;)
        if (worstWaitTicks.compare_exchange_weak (worst, waited, std::memory_order_relaxed))
            break;
}

void quietWarnings() noexcept
{
    // The toolkit writes a refused value's warning to the standard error stream from whichever
    // thread called it, the audio thread included; the nodes go on running with the value it
    // kept, so nobody reads these.
    static const bool done = []
    {
        Stk::showWarnings (false);
        return true;
    }();
    juce::ignoreUnused (done);
}
} // namespace

RateScope::RateScope() noexcept
{
    if (depth++ == 0)
    {
        lock();
        owner = true;
        quietWarnings();
    }

    rateFound = Stk::sampleRate();
}

RateScope::~RateScope()
{
    if (changedRate && Stk::sampleRate() != rateFound)
        Stk::setSampleRate (rateFound);

    --depth;

    if (owner)
        locked.store (false, std::memory_order_release);
}

void RateScope::makeCurrent (double sampleRate) noexcept
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0) || sampleRate == Stk::sampleRate())
        return;

    Stk::setSampleRate (sampleRate);
    changedRate = true;
}

double RateScope::getLibraryRate() noexcept
{
    return Stk::sampleRate();
}

double RateScope::getWorstWaitMicroseconds() noexcept
{
    return juce::Time::highResolutionTicksToSeconds (worstWaitTicks.load()) * 1.0e6;
}

juce::int64 RateScope::getNumContendedSections() noexcept
{
    return contendedSections.load();
}

void RateScope::resetStatistics() noexcept
{
    worstWaitTicks.store (0);
    contendedSections.store (0);
}
} // namespace stk
