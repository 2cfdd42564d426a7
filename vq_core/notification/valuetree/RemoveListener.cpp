/*
 * Watches for the removal of a tree by listening to its parent, since JUCE reports a removed child
 * to listeners of the parent. Setting the callback attaches at once and, for a parentless tree,
 * queues one more attempt.
 */
#include "vq_core/notification/valuetree/RemoveListener.h"

namespace ovra::valuetree
{
RemoveListener::~RemoveListener()
{
    attachedTo.removeListener (this);
}

void RemoveListener::setCallback (juce::ValueTree treeToWatch, const Callback& f)
{
    attach (treeToWatch, f);

    if (! treeToWatch.getParent().isValid())
    {
        // The listener may be deleted before the queued call runs; the weak reference then reads
        // null.
        juce::WeakReference<RemoveListener> safeThis (this);

        juce::MessageManager::callAsync ([safeThis, treeToWatch, f] {
            if (auto* l = safeThis.get())
                l->attach (treeToWatch, f);
        });
    }
}

void RemoveListener::attach (juce::ValueTree treeToWatch, const Callback& f)
{
    attachedTo.removeListener (this);

    callback = f;
    setMode (AsyncMode::Synchronously);
    watched = treeToWatch;
    attachedTo = treeToWatch.getParent();
    attachedTo.addListener (this);
}

void RemoveListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // Removals deeper below the parent arrive here too, so both must match.
    if (parent == attachedTo && child == watched && callback)
        callback (watched);
}
} // namespace ovra::valuetree
