#pragma once

#include "nodegraph/nodes/OvraDspBase.h"
#include "vq_core/notification/updaters/SimpleTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <type_traits>

namespace vennet
{
/** The base of a small live display that a DSP object of type T shows inside its node: a
    component ticked by the pooled UI timer (30 ms) that reaches its object only through a weak
    reference, so it may outlive the object without touching freed memory. All displays of one
    object share the object's one weak-reference anchor, so deleting the object empties them all.

    Built in this order: the component, the timer (registered with the updater at once; none
    without an updater), then the reference (empty for a null object, or for a T that is not a
    DSP object). Every tick first checks that the object still exists and is a T; only then does
    the derived display's refresh run, so a display whose object is gone keeps ticking and does
    nothing. Destroyed in the reverse order. Message thread only. */
template <class T>
class OvraDspBase::ExtraComponent : public juce::Component,
                                    public ovra::PooledUIUpdater::SimpleTimer
{
public:
    ExtraComponent (T* shownObject, ovra::PooledUIUpdater* updater)
        : juce::Component(),
          ovra::PooledUIUpdater::SimpleTimer (updater, true),
          object (dynamic_cast<OvraDspBase*> (shownObject))
    {
        static_assert (std::is_polymorphic_v<T>, "the shown type is found again by a dynamic cast");
    }

    ~ExtraComponent() override = default;

    /** The shown object while it exists and is a T; null otherwise. */
    T* getObject() const { return dynamic_cast<T*> (object.get()); }

    const juce::WeakReference<OvraDspBase>& getObjectReference() const noexcept { return object; }

    /** Ticks counted, whether or not the object still exists. */
    int getNumTicks() const noexcept { return numTicks; }

    void timerCallback() final
    {
        ++numTicks;

        if (auto* o = getObject())
            refresh (*o);
    }

protected:
    /** The derived display's refresh, called on a tick while its object exists. */
    virtual void refresh (T& shownObject) = 0;

private:
    juce::WeakReference<OvraDspBase> object;
    int numTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (ExtraComponent)
};
} // namespace vennet
