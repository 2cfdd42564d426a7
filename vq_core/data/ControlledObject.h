#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

class MainController;

/** The base of every object that reaches the main controller: processors, pools, updaters and most
    managers. A registered object is on the main controller's list of registered objects for its
    whole life and is told when the main controller shuts down.

    Construct and destroy on the message thread (or a loading thread holding the locks that guard
    the registered-object list); getMainController may be called on any thread. */
class ControlledObject
{
public:
    /** Stores the main controller; with registered true, appends a weak reference to this object
        to the main controller's registered-object list. */
    explicit ControlledObject (MainController* mc, bool registered = false);

    /** When registered, removes this object from the main controller's list; then clears the
        weak-reference master, so that weak references to this object read null. */
    virtual ~ControlledObject();

    /** Called during the main controller's shutdown on every registered object that still exists. */
    virtual void onMainControllerShutdown() {}

    MainController* getMainController() noexcept { return controller; }
    const MainController* getMainController() const noexcept { return controller; }

    bool isRegistered() const noexcept { return registered; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlledObject)

    const bool registered;
    MainController* const controller;

    JUCE_DECLARE_NON_COPYABLE (ControlledObject)
};

} // namespace ovra
