#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

class ModulatorSynthChain;

/** The eight macro controls of the root container: named values from 0 to 127 that interface
    controls, scripts and learned MIDI controllers set. Stored as the "macro_controls" child of the
    root's state.

    Names change on the message thread; values may be set from the audio thread (learned
    controllers), so they are atomics. */
class MacroControlBroadcaster
{
public:
    static constexpr int numMacros = 8;

    /** One macro slot. */
    class MacroControlData
    {
    public:
        MacroControlData (int index, MacroControlBroadcaster* parent);

        /** Stores the macro value (0 to 127). Any thread, no allocation. */
        void setValue (float newValue) noexcept;
        float getCurrentValue() const noexcept { return currentValue.load (std::memory_order_relaxed); }

        int getMacroIndex() const noexcept { return macroIndex; }

        void setMacroName (const juce::String& newName) { macroName = newName; }
        const juce::String& getMacroName() const noexcept { return macroName; }

        void setMidiController (int number) noexcept { midiController = number; }
        int getMidiController() const noexcept { return midiController; }

        /** Default name "Macro n", value 0, no MIDI controller. Message thread. */
        void clearData();

        MacroControlBroadcaster* getParent() const noexcept { return parent; }

    private:
        const int macroIndex;
        MacroControlBroadcaster* const parent;
        juce::String macroName;
        std::atomic<float> currentValue { 0.0f };
        int midiController = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroControlData)
    };

    explicit MacroControlBroadcaster (ModulatorSynthChain* rootChain);
    virtual ~MacroControlBroadcaster();

    /** The slot of an index, or null outside 0..7. */
    MacroControlData* getMacroControlData (int index) noexcept;
    const MacroControlData* getMacroControlData (int index) const noexcept;

    /** Sets the value of a macro (0..7); other indices change nothing. */
    void setMacroControl (int index, float value) noexcept;

    /** Appends the "macro_controls" child to the tree. */
    void saveMacrosToValueTree (juce::ValueTree& parentTree) const;

    /** Reads the "macro_controls" child: names, controller numbers and (when asked) values.
        Anything but exactly eight macro entries leaves the names alone. */
    void loadMacrosFromValueTree (const juce::ValueTree& parentTree, bool loadMacroValues = true);

    /** Every macro back to its default name, value 0 and no MIDI controller. */
    void clearAllMacroControls();

    ModulatorSynthChain* getRootChain() const noexcept { return rootChain; }

private:
    ModulatorSynthChain* const rootChain;
    std::array<std::unique_ptr<MacroControlData>, numMacros> macros;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroControlBroadcaster)
};

} // namespace ovra
