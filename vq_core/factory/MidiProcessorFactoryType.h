#pragma once

#include "vq_core/factory/TableFactoryType.h"

namespace ovra
{

// The built-in MIDI processors ("Hardcoded Scripts"). Its createProcessor takes the index of the
// MIDI processor factory type's combined list (3 to 10) and answers nullptr for any other index.
class HardcodedScriptFactoryType : public TableFactoryType
{
public:
    explicit HardcodedScriptFactoryType (Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardcodedScriptFactoryType)
};

// The factory of a MIDI processor chain: its own three types, then the hardcoded scripts.
class MidiProcessorFactoryType : public TableFactoryType
{
public:
    explicit MidiProcessorFactoryType (Processor* owner);

    // The first three allowed types as items, then the submenu "Hardcoded Scripts".
    int fillPopupMenu (juce::PopupMenu& m, int firstId) override;

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

private:
    std::unique_ptr<HardcodedScriptFactoryType> hardcodedScripts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProcessorFactoryType)
};

} // namespace ovra
