#pragma once

#include "vq_core/chains/Chain.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/midi/MidiProcessor.h"

#include <memory>

namespace ovra
{

/** The MIDI-processor chain of a sound generator ("Midi Processor"). Once per block it runs its
    processors over the generator's event buffer: whole-buffer processors first (their events are
    moved to the 8-sample grid), then every event through the processors in list order. Events the
    processors create wait in the chain's pending buffer until the block they fall in; events that
    fall beyond the block are carried into the next one.

    Threads: renderEventBuffer and processEvent on the audio thread (with the audio lock held);
    add, remove and clear on the message or a script thread (lists change under the iterator and
    audio locks; listeners, compilation and deletion happen outside them). */
class MidiProcessorChain : public MidiProcessor,
                           public Chain
{
public:
    class MidiProcessorChainHandler;

    MidiProcessorChain (MainController* mc, const juce::String& id, Processor* parent);
    ~MidiProcessorChain() override;

    // Processor
    static juce::Identifier getClassType() { return "MidiProcessorChain"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Midi Processor Chain"; }
    juce::String getDescription() const override { return "chain"; }
    float getAttribute (int) const override { return 1.0f; }
    float getDefaultValue (int) const override { return 1.0f; }
    void applyInternalAttribute (int, float) override {}
    const Processor* getChildProcessor (int i) const override;
    Processor* getChildProcessor (int i) override;
    int getNumChildProcessors() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    // Chain
    const Processor* getOwnerProcessor() const override { return parentProcessor; }
    Processor* getOwnerProcessor() override { return parentProcessor; }
    const Chain::Handler* getHandler() const override;
    Chain::Handler* getHandler() override;
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override { return factoryType.get(); }

    /** Runs the chain over the generator's events for one block of numSamples samples. */
    void renderEventBuffer (OvraEventBuffer& buffer, int numSamples) noexcept;

    /** Passes one event through the processors. */
    void processEvent (OvraEvent& e) override;

    /** An artificial event for a later position (dropped when 256 are waiting). */
    void addPendingEvent (const OvraEvent& e) noexcept;

    /** Moves the first waiting event with this id; false when there is none. */
    bool setPendingEventTimestamp (juce::uint16 eventId, int newTimestamp) noexcept;

    /** The next block starts with an all-notes-off (any thread). */
    void setAllNotesOffPending() noexcept { allNotesOffPending.store (true); }

    const OvraEventBuffer& getPendingEvents() const noexcept { return pendingEvents; }
    /** The same for a processor that moves its own waiting events (with the audio lock held). */
    OvraEventBuffer& getPendingEvents() noexcept { return pendingEvents; }

private:
    friend class MidiProcessorChainHandler;

    std::atomic<bool> allNotesOffPending { false };
    std::unique_ptr<FactoryType> factoryType;
    Processor* parentProcessor;
    std::unique_ptr<MidiProcessorChainHandler> handler;
    juce::OwnedArray<MidiProcessor> processors;
    juce::Array<juce::WeakReference<MidiProcessor>> blockProcessors;
    OvraEventBuffer futureEvents;
    OvraEventBuffer pendingEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProcessorChain)
};

/** Adds, removes and clears the processors of a MIDI-processor chain; whole-buffer processors are
    kept ahead of the others. */
class MidiProcessorChain::MidiProcessorChainHandler : public Chain::Handler
{
public:
    explicit MidiProcessorChainHandler (MidiProcessorChain* owner) : chain (owner) {}

    void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
    void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
    const Processor* getProcessor (int processorIndex) const override;
    Processor* getProcessor (int processorIndex) override;
    int getNumProcessors() const override { return chain->processors.size(); }

    /** Deletes every processor; the whole-buffer list forgets them too, so a later render never
        calls a deleted processor. */
    void clear() override;

private:
    MidiProcessorChain* chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProcessorChainHandler)
};

} // namespace ovra
