#pragma once

#include "vq_core/events/OvraEvent.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

class MidiProcessorChain;
class OvraEventBuffer;

/** The base of every MIDI processor: it sits in a sound generator's MIDI-processor chain and may
    change events in place, mark them ignored or create new ones (artificial events, which wait
    in the owner chain until their block). A processor that wants the whole buffer is also called
    once per block with the generator's event buffer.

    processEvent and processEventBlock run on the audio thread; the rest on the message thread. */
class MidiProcessor : public Processor
{
public:
    static constexpr juce::uint32 midiProcessorColour = 0xffc65638;

    MidiProcessor (MainController* mc, const juce::String& id);
    ~MidiProcessor() override;

    float getDefaultValue (int) const override { return 1.0f; }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }
    int getNumInternalChains() const override { return 0; }
    juce::Colour getColour() const override;

    /** Whether processEventBlock should be called once per block. */
    virtual bool wantsWholeBuffer() const { return false; }

    virtual void processEvent (OvraEvent& e) = 0;

    virtual void processEventBlock (OvraEventBuffer& buffer, int numSamples) {}

    /** Called on the audio thread at the start of every block of the owner chain, before any
        event passes; a processor hands over events it collected off the audio thread here. */
    virtual void prepareEventBlock() noexcept {}

    /** The sound generator that owns the chain (its first internal chain is the MIDI chain). */
    virtual void setOwnerSynth (Processor* newOwner) { ownerSynth = newOwner; }
    Processor* getOwnerSynth() const noexcept { return ownerSynth; }

    /** An artificial event for the owner's MIDI chain, due in the block its timestamp falls in. */
    void addEventToOwnerChain (const OvraEvent& e) noexcept;

    /** Moves a pending event of the owner's MIDI chain; false when it is not there. */
    bool setPendingEventTimestamp (juce::uint16 eventId, int newTimestamp) noexcept;

    /** The timer slot of the owner generator that this processor's script timer uses (-1: none). */
    int timerSlotIndex = -1;

protected:
    bool processorFlag = true;
    int processorCounter = 0;

private:
    MidiProcessorChain* getOwnerChain() const noexcept;

    Processor* ownerSynth = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProcessor)
};

} // namespace ovra
