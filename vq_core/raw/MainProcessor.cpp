/*
 * Carries two kinds of traffic through one processor: parameter values and copies of events.
 * applyInternalAttribute leads to ParameterBase::setValue, which stores an atomic, calls the
 * direct listeners and marks the parameter for a later handleAsyncUpdate. Saving and restoring
 * take another path, through the getter and setter of the parameter's storage. processEvent passes
 * an event to the handler, whose change message comes back as deliverEvents, which empties the
 * queue towards the listeners. Listeners and owners are held by weak reference, so an entry whose
 * object is gone is skipped.
 */
#include "vq_core/raw/MainProcessor.h"

#include "vq_core/main/MainController.h"

namespace ovra::raw
{
namespace
{
const juce::Identifier presetType ("Preset");
}

// ------------------------------------------------------------------------------ MainProcessor

MainProcessor::MainProcessor (MainController* mc, const juce::String& id, int eventQueueCapacity)
    : MidiProcessor (mc, id), handler (std::make_unique<AsyncMessageHandler> (*this, eventQueueCapacity))
{
}

MainProcessor::~MainProcessor()
{
    // Once the weak references are cleared, a listener that is destroyed later gets null from
    // getProcessor and does not try to unregister.
    parameters.clear();
    masterReference.clear();
    handler.reset();
}

float MainProcessor::getAttribute (int index) const
{
    // OwnedArray gives null for an index outside the list, so neither this method nor the two
    // index lookups below need a range check.
    if (auto* p = parameters[index])
        return p->getValue();

    return 0.0f;
}

juce::Identifier MainProcessor::getIdentifierForParameterIndex (int index) const
{
    if (auto* p = parameters[index])
        return p->parameterId;

    return {};
}

void MainProcessor::applyInternalAttribute (int index, float newValue)
{
    if (auto* p = parameters[index])
        p->setValue (newValue);
}

void MainProcessor::processEvent (OvraEvent& e)
{
    // The hook runs first because the queue takes a copy: a change to e must be in place before
    // the push for the listeners to see it.
    eventHook (e);
    handler->pushEvent (e);
}

juce::ValueTree MainProcessor::exportAsValueTree() const
{
    juce::ValueTree v (presetType);

    // Values come from the getter through getData, not from the atomic that getAttribute reads.
    // Parameters that share an id share one property, and the last one in the list wins.
    for (auto* p : parameters)
        v.setProperty (p->id, p->getData(), nullptr);

    return v;
}

void MainProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    // Deliberately no early return for an invalid tree or a missing property: the parameter then
    // receives void, which its setter sees as 0. Stored presets rely on it.
    for (auto* p : parameters)
        p->setData (v.isValid() ? v.getProperty (p->id) : juce::var());
}

MainProcessor::ParameterBase* MainProcessor::addParameter (const juce::Identifier& parameterId,
                                                           std::function<void (float)> setter,
                                                           std::function<float()> getter)
{
    return parameters.add (new ParameterBase (getMainController(), parameterId, std::move (setter), std::move (getter)));
}

void MainProcessor::addAsyncListener (AsyncOvraEventListener* l)
{
    JUCE_ASSERT_MESSAGE_THREAD
    asyncListeners.add (l);
    // Published for pushEvent, which reads this count on the audio thread instead of touching the
    // array.
    numAsyncListeners.store (asyncListeners.size());
}

// Walks from the end so that a removal does not shift entries still to be visited.
void MainProcessor::removeAsyncListener (AsyncOvraEventListener* l)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (int i = asyncListeners.size(); --i >= 0;)
        if (asyncListeners.getReference (i).get() == l)
            asyncListeners.remove (i);

    numAsyncListeners.store (asyncListeners.size());
}

void MainProcessor::deliverEvents()
{
    OvraEvent e;

    // One message can stand for several events, so the loop runs until the queue is empty: three
    // events pushed between two ticks arrive in one call.
    while (handler->popEvent (e))
    {
        // A copy of the list: a listener may remove itself (or others) from its callback.
        const auto listeners = asyncListeners;

        // A listener destroyed by an earlier callback reads as null here. One that was only
        // removed still gets this event, because the copy holds it.
        for (const auto& ref : listeners)
            if (auto* l = ref.get())
                l->onEvent (e);
    }
}

// ------------------------------------------------------------------------------ handler

MainProcessor::AsyncMessageHandler::AsyncMessageHandler (MainProcessor& owner, int capacity)
    : processor (&owner), queue (capacity)
{
    if (auto* mc = owner.getMainController())
        setHandler (mc->getGlobalUIUpdater());

    // The handler listens to itself: its own sendPooledChangeMessage returns as
    // changeListenerCallback.
    addChangeListener (this);
}

MainProcessor::AsyncMessageHandler::~AsyncMessageHandler() { removeChangeListener (this); }

void MainProcessor::AsyncMessageHandler::pushEvent (const OvraEvent& e) noexcept
{
    if (processor->numAsyncListeners.load() == 0)
        return;

    // Pushed before the message is sent, so that the drain it triggers can find the event.
    queue.push (e);
    sendPooledChangeMessage();
}

void MainProcessor::AsyncMessageHandler::changeListenerCallback (SafeChangeBroadcaster*) { processor->deliverEvents(); }

// ------------------------------------------------------------------------------ parameter

MainProcessor::ParameterBase::ParameterBase (MainController* mc, const juce::Identifier& id, Setter s, Getter g)
    : SuspendableAsyncUpdater (mc), LambdaStorage<float> (id, std::move (s), std::move (g)), parameterId (id)
{
}

MainProcessor::ParameterBase::~ParameterBase()
{
    valueListeners.clear();
    asyncValueListeners.clear();
}

void MainProcessor::ParameterBase::setValue (float newValue)
{
    if (newValue == value.load())
        return;

    // Stored before the listeners run, so a listener that calls getValue reads the new number, and
    // one that sets the same number again stops at the test above.
    value.store (newValue);

    for (auto& entry : valueListeners)
        if (entry.owner.get() != nullptr)
            entry.f (newValue);

    if (! asyncValueListeners.isEmpty())
        sendPooledChangeMessage();
}

void MainProcessor::ParameterBase::addValueListener (ConnectedObject<MainProcessor>* owner, ValueFunction f)
{
    valueListeners.add ({ owner, std::move (f) });
}

void MainProcessor::ParameterBase::addAsyncValueListener (ConnectedObject<MainProcessor>* owner, ValueFunction f)
{
    asyncValueListeners.add ({ owner, std::move (f) });
}

void MainProcessor::ParameterBase::handleAsyncUpdate()
{
    // Read once, so that the listeners of one delivery get the same number. Setting 0.2 and then
    // 0.7 before the tick hands them 0.7.
    const auto current = value.load();

    for (auto& entry : asyncValueListeners)
        if (entry.owner.get() != nullptr)
            entry.f (current);
}

// ------------------------------------------------------------------------------ event listener

MainProcessor::AsyncOvraEventListener::AsyncOvraEventListener (MainProcessor* p) : ConnectedObject<MainProcessor> (p)
{
    if (p != nullptr)
        p->addAsyncListener (this);
}

MainProcessor::AsyncOvraEventListener::~AsyncOvraEventListener()
{
    // Must come before the clear below: removeAsyncListener finds the entry by comparing its weak
    // reference with this pointer, and a cleared reference reads as null.
    if (auto* p = getProcessor())
        p->removeAsyncListener (this);

    masterReference.clear();
}
} // namespace ovra::raw
