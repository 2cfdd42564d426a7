/*
 * Draws audio as a column chart. The constructor signs the component up as a listener of its file,
 * a content change asks for a repaint, and paint fetches the file's current buffer afresh. The
 * destructor has to sign off again, since the file can outlive the component.
 */
#include "scripting/components/ScriptAudioFileBufferComponent.h"

namespace ovra
{
ScriptAudioFileBufferComponent::ScriptAudioFileBufferComponent (ScriptingObjects::ScriptAudioFile* file) : audioFile (file)
{
    setColour (backgroundColourId, juce::Colour (0xff1a1a1a));
    setColour (waveformColourId, juce::Colour (0xffd0d0d0));

    if (audioFile != nullptr)
        audioFile->addListener (this);
}

ScriptAudioFileBufferComponent::~ScriptAudioFileBufferComponent()
{
    if (audioFile != nullptr)
        audioFile->removeListener (this);
}

void ScriptAudioFileBufferComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    if (audioFile == nullptr)
        return;

    // Kept for the whole paint, because the audio reference and the read pointers below point into
    // it.
    const auto buffer = audioFile->getBuffer();
    const auto& audio = buffer->ranged;
    const int numSamples = audio.getNumSamples();
    const int numChannels = audio.getNumChannels();
    const int width = getWidth();

    if (buffer->isEmpty || numSamples <= 0 || numChannels <= 0 || width <= 0)
        return;

    g.setColour (findColour (waveformColourId));
    const float bandHeight = (float) getHeight() / (float) numChannels;

    for (int c = 0; c < numChannels; ++c)
    {
        const float centre = bandHeight * ((float) c + 0.5f);
        const float* data = audio.getReadPointer (c);

        for (int x = 0; x < width; ++x)
        {
            // Columns share out the samples: 1000 samples over 300 pixels give column 1 the
            // samples 3 to 5. The product is taken in 64 bits, as a long file times the width can
            // overflow an int.
            const int start = (int) ((juce::int64) x * numSamples / width);
            // With fewer samples than pixels a column still reads one: 100 samples over 300 pixels
            // give column 1 start 0 and end 1.
            const int end = juce::jmax (start + 1, (int) ((juce::int64) (x + 1) * numSamples / width));
            const auto range = juce::FloatVectorOperations::findMinAndMax (data + start, juce::jmin (end, numSamples) - start);

            // Non-finite samples draw nothing rather than a line across the whole band.
            const float lo = std::isfinite (range.getStart()) ? juce::jlimit (-1.0f, 1.0f, range.getStart()) : 0.0f;
            const float hi = std::isfinite (range.getEnd()) ? juce::jlimit (-1.0f, 1.0f, range.getEnd()) : 0.0f;
            const float top = centre - hi * bandHeight * 0.5f;
            const float bottom = centre - lo * bandHeight * 0.5f;
            // Whole pixels: a column is crisp, whatever the band height.
            const int y0 = juce::roundToInt (top);
            // At least one pixel high, so that silence shows as a line.
            g.fillRect (x, y0, 1, juce::jmax (1, juce::roundToInt (bottom) - y0));
        }
    }
}
} // namespace ovra
