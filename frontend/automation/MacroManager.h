#pragma once

#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "vq_core/main/MacroAutomation.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
class ModulatorSynthChain;
class Processor;

/** The main controller's macro bookkeeping: which macro slot each of eight positions maps to,
    the container whose macro slots it serves, and the learned MIDI controllers. Made for every
    main controller once registerMacroManager has installed its creator. */
class MainController::MacroManager : public MacroAutomation
{
public:
    static constexpr int numMacros = 8;

    explicit MacroManager (MainController& mc);
    ~MacroManager() override;

    /** Installs the creator that gives main controllers made from now on their macro manager
        (registerAllModules calls it). */
    static void registerMacroManager() noexcept;

    void handleHostMidi (juce::MidiBuffer& midi) noexcept override;
    MpeConnections& getMpeConnections() noexcept override;
    void clearLearnedControllers() override;
    void restoreLearnedControllers (const juce::ValueTree& automation) override;
    void exportAutomationState (juce::ValueTree& rootState) const override;
    void restoreMpeState (const juce::ValueTree& mpe) override;

    /** Stores value at position 0 .. 7; any other position changes nothing. */
    void setMacroControlIndex (int position, int value) noexcept;
    int getMacroControlIndex (int position) const noexcept;

    void setMacroChain (ModulatorSynthChain* chain) noexcept { macroChain = chain; }
    ModulatorSynthChain* getMacroChain() noexcept { return macroChain; }

    int getMacroControlForMidiLearn() const noexcept { return macroForLearn; }

    /** Removes every macro connection of p from the macro chain (the root container when no
        chain was set). Message or loading thread. */
    void removeMacroControlsFor (Processor* p);

    MidiControllerAutomationHandler* getMidiControlAutomationHandler() noexcept { return &automationHandler; }
    const MidiControllerAutomationHandler* getMidiControlAutomationHandler() const noexcept { return &automationHandler; }

private:
    MainController& mc;
    int macroIndexes[numMacros];
    ModulatorSynthChain* macroChain = nullptr;
    int macroForLearn = -1;
    bool learnActive = false;
    MidiControllerAutomationHandler automationHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroManager)
};
} // namespace ovra
