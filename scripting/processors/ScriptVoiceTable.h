#pragma once

#include "vq_core/events/OvraEvent.h"

#include <array>

namespace ovra
{
/** The voices a per-voice script kind started, each with the event that started it: a fixed table
    of 256 entries (as many as a sound generator has voices), so starting, finding and removing a
    voice never allocates and every one of 256 voices is listed. A start beyond 256 replaces the
    last entry. Audio thread only. */
class ScriptVoiceTable
{
public:
    static constexpr int capacity = 256;

    struct Entry
    {
        int voiceIndex = 0;
        OvraEvent event;
    };

    void add (int voiceIndex, const OvraEvent& e) noexcept
    {
        const int slot = count < capacity ? count++ : capacity - 1;
        entries[(size_t) slot] = { voiceIndex, e };
    }

    /** Removes the first entry of the voice: the last entry in use takes its place. */
    void remove (int voiceIndex) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            if (entries[(size_t) i].voiceIndex == voiceIndex)
            {
                --count;
                entries[(size_t) i] = entries[(size_t) count];
                entries[(size_t) count] = {};
                return;
            }
        }
    }

    int size() const noexcept { return count; }
    const Entry& operator[] (int index) const noexcept { return entries[(size_t) index]; }
    void clear() noexcept { *this = {}; }

private:
    std::array<Entry, capacity> entries {};
    int count = 0;
};
} // namespace ovra
