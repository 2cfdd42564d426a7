/*
 * Hands each audio block to a ring buffer and exposes that ring's size and a display type as
 * attributes. A size change takes two calls in a fixed order, a request and then the update that
 * acts on it, both in the constructor and when the attribute is set. The display type is an atomic
 * that is only stored and returned here.
 */
#include "vq_modules/effects/AnalyserEffect.h"

namespace ovra
{

AnalyserEffect::AnalyserEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    finaliseModChains();

    // The names follow the Parameters enum (PreviewType 0, BufferSize 1); a new parameter needs
    // its name in the same order.
    for (auto* name : { "PreviewType", "BufferSize" })
        parameterNames.add (name);

    savedAttributes = { BufferSize, PreviewType };

    analyserBuffer.setRequestedSize (defaultBufferSize);
    analyserBuffer.handleAsyncUpdate();
}

AnalyserEffect::~AnalyserEffect() = default;

juce::String AnalyserEffect::getParameterDescription (int index)
{
    switch (index)
    {
        case PreviewType: return "The index of the visualisation type.";
        case BufferSize: return "The buffer size of the internal ring buffer.";
        default: return {};
    }
}

float AnalyserEffect::getAttribute (int index) const
{
    switch (index)
    {
        case PreviewType: return (float) previewType.load();
        // The ring's current size, not the requested one: the two can differ while a resize waits
        // to be retried.
        case BufferSize: return (float) analyserBuffer.getCurrentSize();
        default: return -1.0f;
    }
}

AttributeRange AnalyserEffect::getAttributeRange (int index) const
{
    // The ring buffer is sized on the message thread from this: 2^22 samples is the stated bound.
    if (index == BufferSize)
        return { 0.0f, (float) (1 << 22) };

    return index == PreviewType ? AttributeRange (0.0f, 16.0f) : AttributeRange::any();
}

void AnalyserEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case PreviewType:
            previewType.store ((int) value);
            break;
        case BufferSize:
            // Whole sizes up to 2^22 (4,194,304) are exact in a float, so the cast changes none of
            // them.
            analyserBuffer.setRequestedSize ((int) value);
            analyserBuffer.handleAsyncUpdate(); // retried asynchronously while someone is inside
            break;
        default:
            break;
    }
}

void AnalyserEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    analyserBuffer.pushSamples (buffer, startSample, numSamples);
}

} // namespace ovra
