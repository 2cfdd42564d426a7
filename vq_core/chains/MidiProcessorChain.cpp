/*
 * Runs a block's events through a list of MIDI processors and holds back events that belong to
 * later blocks. renderEventBuffer first lets the whole-buffer processors work on the entire block,
 * then passes events one by one through processEvent, and finally exchanges events with
 * pendingEvents. The handler owns the children through the processors list, while blockProcessors
 * refers weakly to those that want whole buffers. Both lists change together under the tree locks.
 */
#include "vq_core/chains/MidiProcessorChain.h"

#include "vq_core/factory/MidiProcessorFactoryType.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/synth/ModulatorSynth.h"

namespace ovra
{

namespace
{
constexpr int maxTimestamp = (1 << 30) - 1;
} // namespace

MidiProcessorChain::MidiProcessorChain (MainController* mc, const juce::String& id, Processor* parent)
    : MidiProcessor (mc, id),
      factoryType (std::make_unique<MidiProcessorFactoryType> (parent)),
      parentProcessor (parent),
      handler (std::make_unique<MidiProcessorChainHandler> (this))
{
    // The owning generator is the parent; the synth base passes itself in.
    if (parent != nullptr)
        setOwnerSynth (parent);

    setEditorState (Processor::Visible, false);
}

MidiProcessorChain::~MidiProcessorChain()
{
    // Must come first, as it needs the handler and the processors list. It leaves that list empty,
    // so the children are deleted later and not by the list's destructor.
    handler->clearAsync (this);
    blockProcessors.clear();
    handler.reset();
    factoryType.reset();
}

const Processor* MidiProcessorChain::getChildProcessor (int i) const { return handler->getProcessor (i); }
Processor* MidiProcessorChain::getChildProcessor (int i) { return handler->getProcessor (i); }
int MidiProcessorChain::getNumChildProcessors() const { return handler->getNumProcessors(); }
const Chain::Handler* MidiProcessorChain::getHandler() const { return handler.get(); }
Chain::Handler* MidiProcessorChain::getHandler() { return handler.get(); }

void MidiProcessorChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

void MidiProcessorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* p : processors)
        p->prepareToPlay (sampleRate, samplesPerBlock);
}

void MidiProcessorChain::renderEventBuffer (OvraEventBuffer& buffer, int numSamples) noexcept
{
    // exchange reads and resets the flag in one step, so a request made meanwhile by another
    // thread is not lost. The block's incoming events are dropped in favour of one AllNotesOff at
    // its start.
    if (allNotesOffPending.exchange (false))
    {
        buffer.clear();
        OvraEvent allOff (OvraEvent::Type::AllNotesOff, 0, 0, 1);
        allOff.setTimestamp (0);
        buffer.addEvent (allOff);
    }

    // Every processor, bypassed or not, is prepared before the first one sees an event.
    for (auto* p : processors)
        p->prepareEventBlock();

    for (auto& ref : blockProcessors)
    {
        // A processor that went away is passed over.
        if (auto* p = ref.get())
        {
            // Each processor works on what the one before it left in the buffer, and the
            // timestamps are snapped in between so that the next one gets them on the raster.
            p->processEventBlock (buffer, numSamples);
            buffer.snapTimestampsToRaster (numSamples);
        }
    }

    if (buffer.isEmpty() && futureEvents.isEmpty() && pendingEvents.isEmpty())
        return;

    auto* synth = dynamic_cast<ModulatorSynth*> (getOwnerSynth());

    // The size is read again on every pass because the buffer can grow inside the loop. For the
    // same reason e must not be used after placeTimerEventsAfter, which may insert into the buffer
    // it refers to.
    for (int i = 0; i < buffer.getNumUsed(); ++i)
    {
        auto& e = buffer.getEvent (i);

        if (! e.isIgnored())
            processEvent (e);

        // A timer's next tick goes in after the event that was handled, so that a start or
        // restart from its callback decides when it comes; the loop then meets it later in this
        // block.
        if (synth != nullptr)
            synth->placeTimerEventsAfter (buffer, i, numSamples);
    }

    buffer.sortTimestamps();

    // Due events join the buffer after the loop above, so they do not pass through this chain's
    // processors in this block.
    pendingEvents.sortTimestamps();
    pendingEvents.moveEventsBelow (buffer, numSamples);

    // Events beyond the block must be moved before the subtraction, or they would come one block
    // late. With 512 samples, an event at 700 moves to pendingEvents, becomes 188 and is due in
    // the next block.
    buffer.moveEventsAbove (pendingEvents, numSamples);
    pendingEvents.subtractFromTimestamps (numSamples);
}

void MidiProcessorChain::processEvent (OvraEvent& e)
{
    if (isBypassed())
    {
        // With the chain bypassed no processor will handle the tick, so it is marked as ignored;
        // other events pass on unchanged.
        if (e.isTimerEvent())
            e.ignoreEvent (true);

        return;
    }

    for (int i = 0; i < processors.size(); ++i)
    {
        auto* p = processors.getUnchecked (i);

        if (p->isBypassed())
        {
            // A timer event carries its slot number in the channel. A bypassed processor's own
            // tick is consumed here, so later processors do not get it.
            if (e.isTimerEvent() && (int) e.getChannel() == p->timerSlotIndex)
                e.ignoreEvent (true);

            continue;
        }

        // Tested for each processor, since an earlier one may have marked the event as ignored.
        if (! e.isIgnored())
            p->processEvent (e);
    }
}

void MidiProcessorChain::addPendingEvent (const OvraEvent& e) noexcept
{
    pendingEvents.addEvent (e);
}

bool MidiProcessorChain::setPendingEventTimestamp (juce::uint16 eventId, int newTimestamp) noexcept
{
    // Changes the first match, looking in pendingEvents before futureEvents, and returns false if
    // neither has the id. A negative timestamp becomes 0. Nothing is sorted here:
    // renderEventBuffer sorts pendingEvents before taking events from it.
    for (auto* b : { &pendingEvents, &futureEvents })
    {
        for (auto& e : *b)
        {
            if (e.getEventId() == eventId)
            {
                e.setTimestamp (juce::jlimit (0, maxTimestamp, newTimestamp));
                return true;
            }
        }
    }

    return false;
}

//======================================================================================== handler

const Processor* MidiProcessorChain::MidiProcessorChainHandler::getProcessor (int i) const
{
    return juce::isPositiveAndBelow (i, chain->processors.size()) ? chain->processors[i] : nullptr;
}

Processor* MidiProcessorChain::MidiProcessorChainHandler::getProcessor (int i)
{
    return juce::isPositiveAndBelow (i, chain->processors.size()) ? chain->processors[i] : nullptr;
}

void MidiProcessorChain::MidiProcessorChainHandler::add (Processor* newProcessor, Processor* sibling)
{
    auto* m = dynamic_cast<MidiProcessor*> (newProcessor);

    if (m == nullptr)
    {
        jassertfalse; // only MIDI processors belong into a MIDI-processor chain
        return;
    }

    // A sibling that is null, of another type or not in the list leads to -1, and the new
    // processor is then appended.
    int index = sibling != nullptr ? chain->processors.indexOf (dynamic_cast<MidiProcessor*> (sibling)) : -1;

    if (index < 0)
        index = chain->processors.size();

    if (chain->getSampleRate() > 0.0)
        m->prepareToPlay (chain->getSampleRate(), chain->getLargestBlockSize());

    m->setParentProcessor (chain);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());

        m->setIsOnAir (chain->isOnAir());
        auto& list = chain->processors;
        list.insert (index, m);

        if (m->wantsWholeBuffer())
        {
            // Walk towards the front; every processor that does not take whole buffers swaps
            // places with the new one, whole-buffer processors keep theirs.
            int current = index;

            // Adding W at the end of B, x, y, where B also takes whole buffers, gives B, x, W, y
            // and then B, W, x, y. The others keep their relative order.
            for (int i = index - 1; i >= 0; --i)
            {
                if (! list.getUnchecked (i)->wantsWholeBuffer())
                {
                    list.swap (i, current);
                    current = i;
                }
            }

            // This list follows the order of adding, which is also the order in which
            // renderEventBuffer runs them.
            if (! chain->blockProcessors.contains (m))
                chain->blockProcessors.add (m);
        }
    }

    notifyListeners (ProcessorAdded, m);
}

void MidiProcessorChain::MidiProcessorChainHandler::remove (Processor* p, bool deleteProcessor)
{
    auto* m = dynamic_cast<MidiProcessor*> (p);

    if (m == nullptr)
        return;

    // Listeners hear of it while m is still in the chain and can be looked up.
    notifyListeners (ProcessorDeleted, m);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());

        m->setIsOnAir (false);

        if (m->wantsWholeBuffer())
            chain->blockProcessors.removeAllInstancesOf (m);

        // Passing false only releases ownership, so m can be deleted after the locks or handed to
        // the caller.
        chain->processors.removeObject (m, false);
    }

    if (deleteProcessor)
        delete m;
}

void MidiProcessorChain::MidiProcessorChainHandler::clear()
{
    notifyListeners (Cleared, nullptr);

    // Takes over the children under the locks and deletes them on leaving the function, when the
    // audio thread is no longer kept waiting.
    juce::OwnedArray<MidiProcessor> toDelete;

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());
        toDelete.swapWith (chain->processors);
        chain->blockProcessors.clear();
    }
}

} // namespace ovra
