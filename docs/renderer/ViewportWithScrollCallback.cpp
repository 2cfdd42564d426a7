#include "docs/renderer/ViewportWithScrollCallback.h"

namespace ovra
{
ViewportWithScrollCallback::Listener::~Listener()
{
    masterReference.clear();
}

void ViewportWithScrollCallback::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    lastVisibleArea = newVisibleArea;

    // By index against the live list: a listener may remove itself (or die) while it is told.
    for (int i = 0; i < listeners.size();)
    {
        if (auto* l = listeners.getReference (i).get())
        {
            l->scrolled (newVisibleArea);

            if (i < listeners.size() && listeners.getReference (i).get() == l)
                ++i;
        }
        else
        {
            listeners.remove (i);
        }
    }
}

void ViewportWithScrollCallback::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void ViewportWithScrollCallback::removeListener (Listener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}
} // namespace ovra
