#include "scripting/graphics/DrawActions.h"

namespace ovra
{
namespace DrawActions
{
ActionBase::~ActionBase()
{
    masterReference.clear();
}

//==============================================================================
ActionLayer::ActionLayer (bool shouldDrawOnParent) : drawOnParent (shouldDrawOnParent)
{
}

void ActionLayer::addDrawAction (ActionBase* action)
{
    internalActions.add (action);
}

void ActionLayer::addPostAction (PostActionBase* effect)
{
    postActions.add (effect);
}

void ActionLayer::perform (juce::Graphics& g)
{
    for (auto* a : internalActions)
        a->perform (g);

    // Without a picture of its own (nested, or painted by a painter that makes none) there are no
    // pixels to work on; an image without pixels is as good as none.
    if (postActions.isEmpty() || ! cachedImage.isValid() || cachedImage.getWidth() <= 0 || cachedImage.getHeight() <= 0)
        return;

    int numBuffers = 0;

    for (auto* e : postActions)
        if (e->needsScratchBuffer())
            ++numBuffers;

    ImageEffectRenderer::reserveScratchBuffers (scratchBuffers, numBuffers);
    ImageEffectRenderer renderer (scratchBuffers, cachedImage);

    for (auto* e : postActions)
        e->perform (renderer);
}

//==============================================================================
void HandoverLock::enter() const noexcept
{
    for (;;)
    {
        for (int i = 0; i < 20; ++i)
        {
            int expected = 0;

            if (flag.compare_exchange_weak (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
                return;
        }

        juce::Thread::yield();
    }
}

//==============================================================================
Handler::~Handler()
{
    // Weak references to the handler see it gone before anything else is released, and an update
    // still pending tells nobody.
    masterReference.clear();
    cancelPendingUpdate();

    pendingActions.clear();
    currentActions.clear();
    layerStack.clear();
    listeners.clear();
}

bool Handler::addDrawAction (ActionBase* action)
{
    if (action == nullptr || numRecorded >= maxRecordedActions)
        return false;

    ++numRecorded;

    if (auto* layer = getCurrentLayer())
        layer->addDrawAction (action);
    else
        pendingActions.add (action);

    return true;
}

bool Handler::beginLayer (ActionLayer* layer)
{
    if (layer == nullptr || layerStack.size() >= maxLayerDepth || ! addDrawAction (layer))
        return false;

    layerStack.add (layer);
    return true;
}

bool Handler::addPostAction (PostActionBase* effect)
{
    auto* layer = getCurrentLayer();

    if (effect == nullptr || layer == nullptr || numRecorded >= maxRecordedActions
        || layer->getNumPostActions() >= maxEffectsPerLayer)
        return false;

    ++numRecorded;
    layer->addPostAction (effect);
    return true;
}

void Handler::endLayer()
{
    if (! layerStack.isEmpty())
        layerStack.removeLast();
}

void Handler::clearPending()
{
    pendingActions.clear();
    layerStack.clear();
    numRecorded = 0;
    ++numFlushes;
}

void Handler::flush()
{
    ActionBase::List old;

    {
        const juce::GenericScopedLock<HandoverLock> sl (lock);
        old.swapWith (currentActions);
        currentActions.swapWith (pendingActions);
        layerStack.clear();
    }

    numRecorded = 0;
    ++numFlushes;

    // The old list is released outside the lock: the painter may be waiting for it.
    old.clear();
    triggerAsyncUpdate();
}

void Handler::clearCurrentList()
{
    ActionBase::List old;

    {
        const juce::GenericScopedLock<HandoverLock> sl (lock);
        old.swapWith (currentActions);
    }
}

ActionBase::List Handler::getActionListCopy (const Handler* handler)
{
    if (handler == nullptr)
        return {};

    ActionBase::List copy;
    const juce::GenericScopedLock<HandoverLock> sl (handler->lock);
    copy.addArray (handler->currentActions);
    return copy;
}

void Handler::addDrawActionListener (Listener* l)
{
    if (l == nullptr)
        return;

    for (auto& w : listeners)
        if (w.get() == l)
            return;

    listeners.add (l);
}

void Handler::removeDrawActionListener (Listener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
    // (Array::remove shrinks the storage once less than half of it is used.)
}

void Handler::handleAsyncUpdate()
{
    // A listener may remove itself (or others) while it is told: go through a copy.
    const auto toTell = listeners;

    for (auto& w : toTell)
        if (auto* l = w.get())
            l->newPaintActionsAvailable();
}
} // namespace DrawActions
} // namespace ovra
