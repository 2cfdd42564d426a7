#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A viewport that tells weakly referenced listeners its visible area whenever it changes (a
    markdown renderer keeps its scroll position so). Message thread. */
class ViewportWithScrollCallback : public juce::Viewport
{
public:
    class Listener
    {
    public:
        virtual ~Listener();

        /** The viewport's new visible area, in the coordinates of the viewed component. */
        virtual void scrolled (juce::Rectangle<int> visibleArea) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Stores the area, then tells every listener in order; one that died is dropped from the list
        and the walk goes on with the next. */
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    /** Appends unless the listener is there already; null is ignored. */
    void addListener (Listener* l);

    /** Removes every entry of the listener. */
    void removeListener (Listener* l);

    juce::Rectangle<int> getLastVisibleArea() const noexcept { return lastVisibleArea; }
    int getNumListeners() const noexcept { return listeners.size(); }

private:
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::Rectangle<int> lastVisibleArea;
};
} // namespace ovra
