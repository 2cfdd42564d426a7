/*
 * Routes asynchronous deliveries of a listener through a lazily made updater, which calls back
 * into the subclass's handleAsyncUpdate. A subclass must choose an asynchronous mode before
 * triggering, while cancelling, flushing and querying do nothing without an updater.
 */
#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"

namespace ovra::valuetree
{
Base::~Base()
{
    cancelPendingUpdate();
}

void Base::setMode (AsyncMode newMode)
{
    // An existing updater is kept through later mode changes, including one back to synchronous
    // delivery.
    if ((newMode == AsyncMode::Asynchronously || newMode == AsyncMode::Coallescated) && updater == nullptr)
        updater = std::make_unique<Updater> (*this);

    mode = newMode;
}

void Base::triggerAsyncUpdate()
{
    jassert (updater != nullptr);

    if (updater != nullptr)
        updater->triggerAsyncUpdate();
}

void Base::cancelPendingUpdate()
{
    if (updater != nullptr)
        updater->cancelPendingUpdate();
}

void Base::handleUpdateNowIfNeeded()
{
    if (updater != nullptr)
        updater->handleUpdateNowIfNeeded();
}

bool Base::isUpdatePending() const noexcept
{
    return updater != nullptr && updater->isUpdatePending();
}

IterationProtector::IterationProtector (juce::ValueTree t) : tree (std::move (t))
{
    tree.addListener (this);
}

IterationProtector::~IterationProtector()
{
    tree.removeListener (this);
}

bool forEach (juce::ValueTree v, const std::function<bool (juce::ValueTree&)>& f)
{
    // Calling an empty std::function would throw, so it counts as no match.
    if (! f)
        return false;

    if (f (v))
        return true;

    // A true answer from any depth unwinds the whole recursion, leaving later siblings unvisited.
    for (auto child : v)
        if (forEach (child, f))
            return true;

    return false;
}
} // namespace ovra::valuetree
