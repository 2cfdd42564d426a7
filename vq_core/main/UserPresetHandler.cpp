#include "vq_core/main/UserPresetHandler.h"

#include "vq_core/processor/Processor.h"

namespace ovra
{
MainController::UserPresetHandler::UserPresetHandler (MainController& m) : mc (m) { juce::ignoreUnused (mc); }

MainController::UserPresetHandler::~UserPresetHandler() = default;

juce::ValueTree MainController::UserPresetHandler::createUserPreset (const Processor* rootContainer) const
{
    juce::ValueTree preset ("Preset");
    preset.setProperty ("Version", MainController::getProjectVersion(), nullptr);

    if (rootContainer != nullptr)
        preset.addChild (rootContainer->exportAsValueTree(), -1, nullptr);

    return preset;
}
} // namespace ovra
