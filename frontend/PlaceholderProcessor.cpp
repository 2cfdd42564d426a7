/*
 * Answers each block with silence and keeps one ValueTree as the host's state. Saving and
 * restoring use the same binary tree form, so the two methods must change together.
 */
#include "frontend/PlaceholderProcessor.h"

namespace ovra
{

PlaceholderProcessor::PlaceholderProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

void PlaceholderProcessor::prepareToPlay (double, int) {}

void PlaceholderProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    midi.clear();
}

bool PlaceholderProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void PlaceholderProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // With false the stream replaces what the block held instead of appending to it.
    juce::MemoryOutputStream out (destData, false);
    state.writeToStream (out);
}

void PlaceholderProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto restored = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
    // Bytes that do not parse give an invalid tree; the present state then stays.
    if (restored.isValid())
        state = restored;
}

} // namespace ovra
