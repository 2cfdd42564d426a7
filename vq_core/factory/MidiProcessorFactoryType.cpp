#include "vq_core/factory/MidiProcessorFactoryType.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

HardcodedScriptFactoryType::HardcodedScriptFactoryType (Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::hardcodedScripts())
{
}

Processor* HardcodedScriptFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    // The index counts in the MIDI processor factory type's combined list. A creator tells the new
    // processor its owning sound generator (the owner when it is one, else nullptr).
    return createRegistered (FactoryTypeTables::hardcodedScripts(), typeIndex - FactoryTypeTables::firstHardcodedScriptIndex, id);
}

MidiProcessorFactoryType::MidiProcessorFactoryType (Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::midiProcessors()),
      hardcodedScripts (std::make_unique<HardcodedScriptFactoryType> (owner))
{
    typeNames.addArray (hardcodedScripts->getAllowedTypes());
}

int MidiProcessorFactoryType::fillPopupMenu (juce::PopupMenu& m, int firstId)
{
    auto allowed = getAllowedTypes();

    for (int i = 0; i < juce::jmin (3, allowed.size()); ++i)
        m.addItem (firstId + i, allowed[i].name, true, false);

    juce::PopupMenu hardcoded;
    auto nextId = hardcodedScripts->fillPopupMenu (hardcoded, firstId + FactoryTypeTables::firstHardcodedScriptIndex);
    m.addSubMenu ("Hardcoded Scripts", hardcoded);

    return nextId;
}

Processor* MidiProcessorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    if (typeIndex >= FactoryTypeTables::firstHardcodedScriptIndex)
    {
        // Only MIDI processors are answered; the check becomes a dynamic cast to MidiProcessor
        // once that class is part of the build.
        return hardcodedScripts->createProcessor (typeIndex, id);
    }

    // 0 "ScriptProcessor", 1 "Transposer", 2 "MidiPlayer": a creator makes the processor with
    // (mc, id) and tells it its owning sound generator (the owner when it is one, else nullptr).
    return createRegistered (FactoryTypeTables::midiProcessors(), typeIndex, id);
}

} // namespace ovra
