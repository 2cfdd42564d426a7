/*
 * Runs a single JUCE reverb over one or two channels in place. The three parameter setters share
 * setField, which changes one field of the engine's current parameters and hands the whole set
 * back. Both render paths end in mendState, which inspects the output and restarts the engine if
 * anything in it is not finite.
 */
#include "vq_modules/nodes/fx/ReverbNode.h"

#include "vq_core/util/FiniteCheck.h"

#include <cmath>

namespace vennet::fx
{
reverb::reverb()
{
    setField (&juce::Reverb::Parameters::dryLevel, 0.0);
}

void reverb::addParameters (ParameterDataArray& data)
{
    struct Row
    {
        const char* id;
        void (reverb::*setter) (double) noexcept;
    };

    for (const auto& row : { Row { "Size", &reverb::setSize }, Row { "Damping", &reverb::setDamping }, Row { "Width", &reverb::setWidth } })
    {
        ParameterData p (row.id, { 0.0, 1.0, 0.01 });
        p.setDefaultValue (0.5);
        // The setter pointer is captured by value because the table of rows is gone when the
        // callback runs.
        p.setCallback ([this, setter = row.setter] (double v) { (this->*setter) (v); });
        data.add (std::move (p));
    }
}

void reverb::prepare (PrepareSpecs specs)
{
    if (specs.sampleRate > 0.0 && std::isfinite (specs.sampleRate))
        engine.setSampleRate (specs.sampleRate);
}

void reverb::setField (float juce::Reverb::Parameters::*field, double v) noexcept
{
    // Tested before the limit, which would let NaN through and turn infinity into 1.
    if (! std::isfinite (v))
        return;

    // A copy of all current parameters is edited, so the other fields, such as the dry level of 0
    // from the constructor, keep their values.
    auto p = engine.getParameters();
    p.*field = (float) juce::jlimit (0.0, 1.0, v);
    engine.setParameters (p);
}

void reverb::setSize (double v) noexcept
{
    setField (&juce::Reverb::Parameters::roomSize, v);
}

void reverb::setDamping (double v) noexcept
{
    setField (&juce::Reverb::Parameters::damping, v);
}

void reverb::setWidth (double v) noexcept
{
    setField (&juce::Reverb::Parameters::width, v);
}

void reverb::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels == 2)
        engine.processStereo (d.data[0], d.data[1], d.numSamples);
    else if (d.numChannels == 1)
        engine.processMono (d.data[0], d.numSamples);
    else
        return;

    mendState (d.data, d.numChannels, d.numSamples);
}

void reverb::processFrame (float* frame, int numChannels) noexcept
{
    if (numChannels == 2)
        engine.processStereo (frame, frame + 1, 1);
    else if (numChannels == 1)
        engine.processMono (frame, 1);
    else
        return;

    // The values of a frame are adjacent, so they are checked as one channel of numChannels
    // samples: a stereo frame is a single run of two.
    mendState (&frame, 1, numChannels);
}

void reverb::mendState (float* const* data, int numChannels, int numSamples) noexcept
{
    bool finite = true;

    for (int c = 0; c < numChannels; ++c)
        finite = finite && ovra::allFinite (data[c], numSamples);

    if (finite)
        return;

    // The engine's filters are shared by the channels, so one bad value silences the whole block
    // on every channel.
    engine.reset();

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::clear (data[c], numSamples);
}
} // namespace vennet::fx
