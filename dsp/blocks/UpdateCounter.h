#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** Thins out display updates: tick answers true on every period-th call, false otherwise (and
    always false while the period is 0). tick runs once per rendered block on the audio thread;
    setPeriod on the thread that prepares the owner. The count is reset under the spin lock. */
class UpdateCounter
{
public:
    UpdateCounter() noexcept = default;

    bool tick() noexcept
    {
        if (period <= 0 || ++count != period)
            return false;

        const juce::SpinLock::ScopedLockType sl (lock);
        count = 0;
        return true;
    }

    /** Sets the period and restarts the count. */
    void setPeriod (int newPeriod) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        period = newPeriod;
        count = 0;
    }

    int getPeriod() const noexcept { return period; }

private:
    juce::SpinLock lock;
    int period = 0;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (UpdateCounter)
};

} // namespace ovra
