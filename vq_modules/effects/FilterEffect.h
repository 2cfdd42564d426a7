#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace ovra
{

/** What a filter display asks of any filtering processor: the coefficients of its current
    response. Displays find it by a dynamic cast from the processor and poll it on the message
    thread. */
class FilterEffect
{
public:
    virtual ~FilterEffect() = default;

    /** Message thread. */
    virtual juce::IIRCoefficients getCurrentCoefficients() const = 0;

    /** The "Quality" attribute of the effects that have one; stored and saved only. Set from the
        message or a script thread, so an atomic. */
    std::atomic<int> quality { 256 };
};

} // namespace ovra
