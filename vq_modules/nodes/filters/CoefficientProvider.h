#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vennet::filters
{
/** What a filter display asks of the object it shows: the coefficients of one second-order
    section that approximate the filter's response, and the rate they are meant for. The display
    polls both on the message thread while the audio thread may change the filter, so both are
    safe to read from there (the rate is atomic, the coefficients come from atomics). */
class CoefficientProvider
{
public:
    virtual ~CoefficientProvider() = default;

    /** The response of the filter as set (not the values a ramp is passing). Message thread. */
    virtual juce::IIRCoefficients getCoefficients() const = 0;

    /** The rate of the last prepare; 44100 before the first. */
    std::atomic<double> sampleRate { 44100.0 };
};
} // namespace vennet::filters
