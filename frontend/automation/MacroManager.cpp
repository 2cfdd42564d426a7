#include "frontend/automation/MacroManager.h"

#include "vq_core/synth/ModulatorSynthChain.h"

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

void MainController::MacroManager::removeMacroControlsFor (Processor* p)
{
    auto* chain = macroChain != nullptr ? macroChain : mc.getMainSynthChain();

    if (chain == nullptr || p == nullptr)
        return;

    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        chain->getMacroControlData (i)->removeAllParametersWithProcessor (p);
}
} // namespace ovra
