#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace ovra
{
class MainController;
class MpeConnections;

/** What the core asks of the main controller's macro manager: the learned MIDI controllers and
    the MPE state it keeps for the whole plug-in. The manager is made by the creator the automation
    layer installs (setCreator); without one there is none, host MIDI passes on untouched, MPE is
    off and the root container stores no learned controllers.

    Made and deleted on the message thread, inside the main controller's constructor and
    destructor. */
class MacroAutomation
{
public:
    virtual ~MacroAutomation() = default;

    /** Audio thread, once per block before the events are read: the learned controllers take
        their values from the host's MIDI. No lock, no allocation. */
    virtual void handleHostMidi (juce::MidiBuffer& midi) noexcept = 0;

    /** The MPE state the modules see. */
    virtual MpeConnections& getMpeConnections() noexcept = 0;

    /** Forgets every learned controller (a preset is cleared). Loading thread, voices stopped. */
    virtual void clearLearnedControllers() = 0;

    /** Replaces the learned controllers from a stored "MidiAutomation" tree (a tree of another
        type changes nothing). Message or loading thread. */
    virtual void restoreLearnedControllers (const juce::ValueTree& automation) = 0;

    /** The root container's state gains the learned controllers and the MPE state. */
    virtual void exportAutomationState (juce::ValueTree& rootState) const = 0;

    /** Restores the MPE state from its stored tree, or switches MPE off when the state holds
        none (an invalid tree). Message or loading thread. */
    virtual void restoreMpeState (const juce::ValueTree& mpe) = 0;

    /** Makes the macro manager of a new main controller. */
    using Creator = std::unique_ptr<MacroAutomation> (*) (MainController&);

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new manager from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<MacroAutomation> create (MainController& mc);
};
} // namespace ovra
