/*
 * Turns a script value into a raw view of its float buffer and reads or writes single samples
 * through that view, raising a juce::String for an index outside the buffer.
 */
#include "scripting/engine/ScriptBufferAccess.h"
#include "vq_core/data/VariantBuffer.h"

namespace ovra::ScriptBuffers
{

View get (const juce::var& value) noexcept
{
    // Taking the read pointer leaves the buffer's clear flag alone, so merely looking at a buffer
    // does not mark it as written; setSample does that through markWritten.
    if (auto* b = juce::VariantBuffer::getBuffer (value))
        return { const_cast<float*> (b->getReadPointer()), b->getNumSamples(), b };

    return {};
}

void throwSampleIndexError (int index)
{
    throw juce::String ("Buffer") + ": Invalid sample index" + juce::String (index);
}

float getSample (const View& b, int index)
{
    // An empty view has size 0, so each index throws here before the null data pointer can be
    // used.
    if (! juce::isPositiveAndBelow (index, b.size))
        throwSampleIndexError (index);

    return b.data[index];
}

void setSample (const View& b, int index, float value)
{
    if (! juce::isPositiveAndBelow (index, b.size))
        throwSampleIndexError (index);

    markWritten (b);
    b.data[index] = sanitise (value);
}

void markWritten (const View& b) noexcept
{
    if (auto* vb = dynamic_cast<juce::VariantBuffer*> (b.object))
        vb->getWritePointer();
}

} // namespace ovra::ScriptBuffers
