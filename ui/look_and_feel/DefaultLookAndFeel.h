#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class MainController;

/** Makes a scripted look-and-feel bound to a main controller: one that draws through the main
    controller's current script look-and-feel object and falls back to the global drawing. The
    scripting layer registers the one creator (the interface layers below it name no scripting
    class); until it has, nothing scripted is made. */
using ScriptedLookAndFeelCreator = std::unique_ptr<juce::LookAndFeel> (*) (MainController& mc);

/** Registers the creator (null unregisters) and returns the one registered before. Any thread;
    registration happens once, at start-up, before the interface is built. */
ScriptedLookAndFeelCreator setScriptedLookAndFeelCreator (ScriptedLookAndFeelCreator creator) noexcept;

/** A new scripted look-and-feel for the main controller, or null while no creator is registered.
    Message thread. */
std::unique_ptr<juce::LookAndFeel> createScriptedLookAndFeel (MainController& mc);

/** The look-and-feel for a popup, overlay or dialog of this main controller, owned by the caller:
    a scripted one when mc is given, has a current script look-and-feel object and a creator is
    registered; otherwise a new AlertWindowLookAndFeel. Message thread. */
std::unique_ptr<juce::LookAndFeel> createLookAndFeelForController (MainController* mc);

/** The same for the main controller built last in this process (MainController::
    getCurrentMainController), for popups made where no main controller is at hand. */
std::unique_ptr<juce::LookAndFeel> createDefaultLookAndFeel();
} // namespace ovra
