/*
 * Links a MIDI processor to the chain that holds it: the chain is looked up through the owner
 * synth on each call, and pending events are then added or moved there.
 */
#include "vq_core/midi/MidiProcessor.h"

#include "vq_core/chains/MidiProcessorChain.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

MidiProcessor::MidiProcessor (MainController* mc, const juce::String& id) : Processor (mc, id, 1)
{
    juce::ignoreUnused (processorFlag, processorCounter);
}

MidiProcessor::~MidiProcessor()
{
    // Makes weak references to this object read null before the base destructor runs.
    masterReference.clear();
}

juce::Colour MidiProcessor::getColour() const
{
    return juce::Colour (midiProcessorColour);
}

// Returns the first internal chain of the right type, or null without an owner or a match.
MidiProcessorChain* MidiProcessor::getOwnerChain() const noexcept
{
    if (ownerSynth == nullptr)
        return nullptr;

    for (int i = 0; i < ownerSynth->getNumInternalChains(); ++i)
        if (auto* c = dynamic_cast<MidiProcessorChain*> (ownerSynth->getChildProcessor (i)))
            return c;

    return nullptr;
}

// Without an owner chain the event is dropped silently.
void MidiProcessor::addEventToOwnerChain (const OvraEvent& e) noexcept
{
    if (auto* c = getOwnerChain())
        c->addPendingEvent (e);
}

bool MidiProcessor::setPendingEventTimestamp (juce::uint16 eventId, int newTimestamp) noexcept
{
    if (auto* c = getOwnerChain())
        return c->setPendingEventTimestamp (eventId, newTimestamp);

    return false;
}

} // namespace ovra
