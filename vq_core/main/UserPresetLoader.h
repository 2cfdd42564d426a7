#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace ovra
{
class MainController;

/** What the core asks of the main controller's user-preset handler: to apply a preset tree it was
    handed (MainController::loadUserPresetFromValueTree). The handler is made by the creator the
    preset layer installs (setCreator); without one there is none, and a preset handed to the main
    controller is refused with a console line.

    Made and deleted on the message thread, inside the main controller's constructor and
    destructor. */
class UserPresetLoader
{
public:
    virtual ~UserPresetLoader() = default;

    /** Applies the preset as an undoable step while the handler's undo switch is on. Any thread
        but the audio thread. */
    virtual void applyUserPreset (const juce::ValueTree& preset) = 0;

    /** Makes the user-preset handler of a new main controller. */
    using Creator = std::unique_ptr<UserPresetLoader> (*) (MainController&);

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new handler from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<UserPresetLoader> create (MainController& mc);
};
} // namespace ovra
