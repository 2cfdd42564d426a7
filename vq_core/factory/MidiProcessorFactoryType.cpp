#include "vq_core/factory/MidiProcessorFactoryType.h"

#include "vq_core/processor/Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

HardcodedScriptFactoryType::HardcodedScriptFactoryType (Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::hardcodedScripts())
{
}

Processor* HardcodedScriptFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    juce::ignoreUnused (mc, id);

    // Cases 3 to 10, in table order, creating (mc, id, owning sound generator or nullptr) for each
    // class in the build; anything else answers nullptr.
    switch (typeIndex)
    {
        default: return nullptr;
    }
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

    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    juce::ignoreUnused (mc);

    // 0 "ScriptProcessor", 1 "Transposer", 2 "MidiPlayer": each created with (mc, id), then told its
    // owning sound generator (the owner when it is one, else nullptr). Types whose class is not part
    // of the build answer nullptr.
    switch (typeIndex)
    {
        default: return nullptr;
    }
}

} // namespace ovra
