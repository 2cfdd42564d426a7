#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** The display shapes a filter reports through getApproximateCoefficients. Each kernel maps each of
    its modes to one of these; the filter graphs draw the resulting juce::IIRCoefficients.
*/
enum ApproximationShape
{
    DefaultLowPass = 0, ///< low-pass with Q 1/sqrt 2
    LowPass,            ///< low-pass with the filter's Q
    HighPass,
    BandPass,           ///< band-pass with Q 1/sqrt 2
    Peak,
    LowShelf,
    HighShelf,
    AllPass,
    numApproximationShapes
};

/** Builds the coefficients of a shape at the given parameters; an unknown shape gives DefaultLowPass.
    Pure function, any thread.
*/
juce::IIRCoefficients makeApproximation (int shape, double sampleRate, double frequency, double q, double gain) noexcept;

} // namespace ovra
