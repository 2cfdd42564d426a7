#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** A linear juce::SmoothedValue<float> that remembers the ramp length it was last given, which
    JUCE keeps private, so that setTargetAndRampLength can leave a running ramp alone. Used by
    modulators and sound generators on the audio thread; no allocation. */
class LinearSmoothedValue : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
public:
    using juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>::SmoothedValue;

    int getStepsToTarget() const noexcept { return stepsToTarget; }

private:
    friend void setTargetAndRampLength (LinearSmoothedValue&, float, double, double) noexcept;

    int stepsToTarget = 0;
};

/** steps = floor (sampleRate * seconds). Nothing happens when the target and the step count are
    unchanged. Otherwise the ramp restarts from the current value towards target over steps
    steps; with no steps the value jumps to the target. */
void setTargetAndRampLength (LinearSmoothedValue& value, float target, double sampleRate, double seconds) noexcept;

} // namespace ovra
