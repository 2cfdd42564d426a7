#pragma once

#include "vq_core/main/MainController.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class Processor;

/** The main controller's user-preset handler. This build has no preset browser, so it only
    builds the user-preset tree of the current state. */
class MainController::UserPresetHandler
{
public:
    explicit UserPresetHandler (MainController& mc);
    ~UserPresetHandler();

    /** "Preset" with a "Version" property and the root container's "Processor" state as child. */
    juce::ValueTree createUserPreset (const Processor* rootContainer) const;

private:
    MainController& mc;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetHandler)
};
} // namespace ovra
