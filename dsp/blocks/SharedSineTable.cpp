/*
 * Builds a sine table on the heap for its first user and frees it with its last. One process-wide
 * state holds the table pointer and a user count, both changed only under its spin lock. Each
 * acquire therefore needs one matching release.
 */
#include "dsp/blocks/SharedSineTable.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace ovra
{

namespace
{
struct TableState
{
    juce::SpinLock lock;
    float* table = nullptr;
    int numUsers = 0;
};

TableState& getState() noexcept
{
    // Constructed on the first call, so a static object elsewhere can already acquire during its
    // own construction.
    static TableState state;
    return state;
}
} // namespace

const float* SharedSineTable::acquire()
{
    auto& s = getState();
    const juce::SpinLock::ScopedLockType sl (s.lock);

    if (s.numUsers++ == 0)
    {
        auto* newTable = new float[tableSize];

        // 1024 steps make half a cycle: entry 512 is sin (pi / 2) = 1.
        for (int i = 0; i < tableSize; ++i)
            newTable[i] = std::sin ((float) i * 3.1415927f * (1.0f / 1024.0f));

        delete[] s.table;
        s.table = newTable;
    }

    return s.table;
}

void SharedSineTable::release() noexcept
{
    auto& s = getState();
    const juce::SpinLock::ScopedLockType sl (s.lock);

    if (s.numUsers <= 0)
        return; // an unbalanced release must not free a table someone else holds

    if (--s.numUsers == 0)
    {
        delete[] s.table;
        s.table = nullptr;
    }
}

int SharedSineTable::getNumUsers() noexcept
{
    auto& s = getState();
    const juce::SpinLock::ScopedLockType sl (s.lock);
    return s.numUsers;
}

} // namespace ovra
