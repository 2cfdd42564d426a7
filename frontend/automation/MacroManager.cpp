#include "frontend/automation/MacroManager.h"

namespace ovra
{
MainController::MacroManager::MacroManager (MainController& m) : mc (m), automationHandler (m)
{
    for (auto& i : macroIndexes)
        i = -1;

    juce::ignoreUnused (learnActive);
}

MainController::MacroManager::~MacroManager() = default;

void MainController::MacroManager::setMacroControlIndex (int position, int value) noexcept
{
    if (position >= 0 && position < numMacros)
        macroIndexes[position] = value;
}

int MainController::MacroManager::getMacroControlIndex (int position) const noexcept
{
    return (position >= 0 && position < numMacros) ? macroIndexes[position] : -1;
}
} // namespace ovra
