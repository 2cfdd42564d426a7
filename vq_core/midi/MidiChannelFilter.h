#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <limits>

namespace ovra
{
/** Which MIDI channels the root container lets through: one flag per channel 1 to 16 and an
    all-channels flag (on, with every channel off, after construction). Its stored form is a
    17-bit set: bit 0 all channels, bit n channel n. Written on the message thread, read on the
    audio thread (every flag is atomic). */
class MidiChannelFilter
{
public:
    MidiChannelFilter() noexcept
    {
        for (auto& c : channels)
            c.store (false);
    }

    /** The bit set (always 0 or positive). */
    int toBitSet() const noexcept
    {
        int bits = allChannels.load() ? 1 : 0;

        for (int i = 0; i < 16; ++i)
            if (channels[i].load())
                bits |= 1 << (i + 1);

        return bits;
    }

    /** Reads bits 0 to 16 of the absolute value; higher bits are ignored. */
    void setFromBitSet (int bits) noexcept
    {
        const auto a = bits == std::numeric_limits<int>::min() ? 0 : std::abs (bits);

        for (int i = 0; i < 16; ++i)
            channels[i].store ((a & (1 << (i + 1))) != 0);

        allChannels.store ((a & 1) != 0);
    }

    bool areAllChannelsEnabled() const noexcept { return allChannels.load(); }

    /** Whether an event on this channel passes. Events without a MIDI channel (0 or out of range)
        always pass. */
    bool isChannelEnabled (int midiChannel) const noexcept
    {
        if (allChannels.load() || ! juce::isPositiveAndBelow (midiChannel - 1, 16))
            return true;

        return channels[midiChannel - 1].load();
    }

private:
    std::atomic<bool> channels[16];
    std::atomic<bool> allChannels { true };

    JUCE_DECLARE_NON_COPYABLE (MidiChannelFilter)
};
} // namespace ovra
