/*
 * Connects the main controller to its macro and MIDI learn state, mostly by forwarding to the
 * automation handler it owns. registerMacroManager has to run before a main controller is made,
 * since getMacroManager casts whatever object the installed creator supplied.
 */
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

void MainController::MacroManager::registerMacroManager() noexcept
{
    MacroAutomation::setCreator ([] (MainController& mc) -> std::unique_ptr<MacroAutomation> {
        return std::make_unique<MacroManager> (mc);
    });
}

MainController::MacroManager& MainController::getMacroManager() noexcept
{
    // The type is checked in debug builds only; the cast below relies on it.
    jassert (dynamic_cast<MacroManager*> (getMacroAutomation()) != nullptr);
    return static_cast<MacroManager&> (*getMacroAutomation());
}

const MainController::MacroManager& MainController::getMacroManager() const noexcept
{
    jassert (dynamic_cast<const MacroManager*> (getMacroAutomation()) != nullptr);
    return static_cast<const MacroManager&> (*getMacroAutomation());
}

void MainController::MacroManager::handleHostMidi (juce::MidiBuffer& midi) noexcept
{
    // Edits the buffer in place: controller events that drive a mapping are taken out, so later
    // readers of the buffer do not see them.
    automationHandler.handleParameterData (midi);
}

MpeConnections& MainController::MacroManager::getMpeConnections() noexcept
{
    return automationHandler.getMPEData();
}

void MainController::MacroManager::clearLearnedControllers()
{
    automationHandler.clear();
}

void MainController::MacroManager::restoreLearnedControllers (const juce::ValueTree& automation)
{
    // A tree that is not of type "MidiAutomation" leaves the current mappings untouched.
    automationHandler.restoreFromValueTree (automation);
}

void MainController::MacroManager::exportAutomationState (juce::ValueTree& rootState) const
{
    rootState.addChild (automationHandler.exportAsValueTree(), -1, nullptr);
    rootState.addChild (automationHandler.getMPEData().exportAsValueTree(), -1, nullptr);
}

void MainController::MacroManager::restoreMpeState (const juce::ValueTree& mpe)
{
    // A state without MPE data switches MPE off, so settings from the previously loaded state do
    // not linger.
    if (mpe.isValid())
        automationHandler.getMPEData().restoreFromValueTree (mpe);
    else
        automationHandler.getMPEData().resetAndSwitchOff();
}

void MainController::MacroManager::setMacroControlIndex (int position, int value) noexcept
{
    if (position >= 0 && position < numMacros)
        macroIndexes[position] = value;
}

int MainController::MacroManager::getMacroControlIndex (int position) const noexcept
{
    // -1 means either a position outside 0 to 7 or one that was never set.
    return (position >= 0 && position < numMacros) ? macroIndexes[position] : -1;
}

void MainController::MacroManager::removeMacroControlsFor (Processor* p)
{
    // An explicitly set chain wins over the main one.
    auto* chain = macroChain != nullptr ? macroChain : mc.getMainSynthChain();

    if (chain == nullptr || p == nullptr)
        return;

    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        chain->getMacroControlData (i)->removeAllParametersWithProcessor (p);
}
} // namespace ovra
