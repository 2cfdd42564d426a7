/*
 * Keeps a fixed set of macro slots, built once by the constructor, and copies their names, values
 * and controller numbers to and from a ValueTree. Access by index goes through
 * getMacroControlData, whose null result turns setMacroControl into a no-op for a bad index.
 * Saving writes one entry per slot in slot order without storing the index, so loading matches
 * entries to slots purely by position.
 */
#include "frontend/automation/MacroControlBroadcaster.h"

namespace ovra
{

namespace
{
// Slots count from 0 but names from 1: index 0 gives "Macro 1", index 7 "Macro 8".
juce::String defaultMacroName (int index) { return "Macro " + juce::String (index + 1); }

const juce::Identifier macroControlsId ("macro_controls");
const juce::Identifier macroId ("macro");
const juce::Identifier nameId ("name");
const juce::Identifier valueId ("value");
const juce::Identifier midiCcId ("midi_cc");
} // namespace

MacroControlBroadcaster::MacroControlData::MacroControlData (int index, MacroControlBroadcaster* p)
    : macroIndex (index), parent (p), macroName (defaultMacroName (index))
{
}

void MacroControlBroadcaster::MacroControlData::setValue (float newValue) noexcept
{
    // Relaxed order is enough for a value that stands alone; reading it says nothing about whether
    // the name or controller number has changed.
    currentValue.store (newValue, std::memory_order_relaxed);
}

void MacroControlBroadcaster::MacroControlData::clearData()
{
    macroName = defaultMacroName (macroIndex);
    setValue (0.0f);
    midiController = -1;
}

MacroControlBroadcaster::MacroControlBroadcaster (ModulatorSynthChain* root) : rootChain (root)
{
    for (int i = 0; i < numMacros; ++i)
        macros[(size_t) i] = std::make_unique<MacroControlData> (i, this);
}

MacroControlBroadcaster::~MacroControlBroadcaster() = default;

MacroControlBroadcaster::MacroControlData* MacroControlBroadcaster::getMacroControlData (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numMacros) ? macros[(size_t) index].get() : nullptr;
}

const MacroControlBroadcaster::MacroControlData* MacroControlBroadcaster::getMacroControlData (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numMacros) ? macros[(size_t) index].get() : nullptr;
}

void MacroControlBroadcaster::setMacroControl (int index, float value) noexcept
{
    if (auto* m = getMacroControlData (index))
        m->setValue (value);
}

void MacroControlBroadcaster::saveMacrosToValueTree (juce::ValueTree& parentTree) const
{
    juce::ValueTree controls (macroControlsId);

    for (auto& m : macros)
    {
        juce::ValueTree entry (macroId);
        entry.setProperty (nameId, m->getMacroName(), nullptr);
        entry.setProperty (valueId, juce::String (m->getCurrentValue()), nullptr);
        entry.setProperty (midiCcId, juce::String (m->getMidiController()), nullptr);
        controls.appendChild (entry, nullptr);
    }

    // Appends without replacing, while loading takes the first child of this type, so the tree
    // passed in should not already hold one.
    parentTree.appendChild (controls, nullptr);
}

void MacroControlBroadcaster::loadMacrosFromValueTree (const juce::ValueTree& parentTree, bool loadMacroValues)
{
    const auto controls = parentTree.getChildWithName (macroControlsId);

    if (! controls.isValid())
        return;

    if (controls.getNumChildren() == numMacros)
    {
        for (int i = 0; i < numMacros; ++i)
        {
            const auto entry = controls.getChild (i);
            auto& m = *macros[(size_t) i];
            m.setMacroName (entry.getProperty (nameId).toString());
            // A missing number has to be tested for: empty text would parse as 0, which is a valid
            // controller, not -1.
            m.setMidiController (entry.hasProperty (midiCcId) ? entry.getProperty (midiCcId).toString().getIntValue() : -1);
            m.setValue (entry.getProperty (valueId).toString().getFloatValue());
        }

        return;
    }

    // With another entry count only values are taken, by position: 5 entries set slots 0 to 4 and
    // leave 5 to 7 as they were; of 10, the last two are ignored.
    if (loadMacroValues)
        for (int i = 0; i < juce::jmin (numMacros, controls.getNumChildren()); ++i)
            macros[(size_t) i]->setValue (controls.getChild (i).getProperty (valueId).toString().getFloatValue());
}

void MacroControlBroadcaster::clearAllMacroControls()
{
    for (auto& m : macros)
        m->clearData();
}

} // namespace ovra
