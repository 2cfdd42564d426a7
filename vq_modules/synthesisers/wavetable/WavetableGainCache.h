#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

class SliderPackData;

/** The wavetable synthesiser's level along the table position: a 128-slider gain table read
    through a one-entry cache, so a voice whose position stays on one slider costs a compare per
    sample. When the slider in use changes, the gain table shows it (displayed index and a pooled
    change message). One per synthesiser, shared by its voices; audio thread only. */
class WavetableGainCache
{
public:
    static constexpr int numSliders = 128;

    explicit WavetableGainCache (SliderPackData& gainTable) noexcept : table (gainTable) {}

    /** Forgets the cached slider (at every note start). */
    void reset() noexcept { cachedIndex = -1; }

    /** The slider nearest to position * 128, clamped to 0 .. 127. */
    static int getSliderIndex (float position) noexcept;

    /** The gain for a table position. Takes the gain table's read lock when the slider changes. */
    float getGain (float position) noexcept;

private:
    SliderPackData& table;
    int cachedIndex = -1;
    float cachedValue = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableGainCache)
};

} // namespace ovra
