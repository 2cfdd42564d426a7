/*
 * Adds channels of one buffer onto others in place, as the routing matrix says, and reports peaks
 * before and after when the matrix asks for them. Each send reads what earlier sends have written:
 * with sends from 0 to 2 and from 2 to 4, channel 4 also receives channel 0.
 */
#include "vq_modules/effects/RouteEffect.h"

namespace ovra
{

RouteEffect::RouteEffect (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    finaliseModChains();
}

RouteEffect::~RouteEffect() = default;

void RouteEffect::copyPeaks (const juce::AudioSampleBuffer& buffer, bool isSource) noexcept
{
    float peaks[RoutableProcessor::MatrixData::maxChannels] = {};
    const int numChannels = juce::jmin (buffer.getNumChannels(), RoutableProcessor::MatrixData::maxChannels);

    if (! buffer.hasBeenCleared())
        for (int c = 0; c < numChannels; ++c)
            peaks[c] = buffer.getMagnitude (c, 0, buffer.getNumSamples());

    getMatrix().setPeakValues (peaks, isSource);
}

void RouteEffect::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    auto& matrix = getMatrix();
    // Asked once per block, so that either both measurements happen or neither does, even if the
    // answer changes during the sends.
    const bool measure = matrix.wantsPeakValues();
    const int n = buffer.getNumSamples();

    if (measure)
        copyPeaks (buffer, true);

    const int numSources = juce::jmin (buffer.getNumChannels(), matrix.getNumSourceChannels());

    for (int i = 0; i < numSources; ++i)
    {
        // -1 for no send and for a stored send beyond the destinations.
        const int d = matrix.getSendDestinationForSource (i);

        if (d >= 0 && d < buffer.getNumChannels())
        {
            // A send to its own channel doubles it, as adding says.
            buffer.setNotClear();
            juce::FloatVectorOperations::add (buffer.getWritePointer (d), buffer.getReadPointer (i), n);
        }
    }

    if (measure)
        copyPeaks (buffer, false);
}

} // namespace ovra
