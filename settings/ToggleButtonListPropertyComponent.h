#pragma once

#include "settings/ToggleButtonList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A property-panel row whose value is a set of independent switches: one toggle button per item
    name, the switches stored as a bit set in one 64-bit integer (bit i for item i; bit 63 is not
    kept, a negative number stands for the set of its magnitude). The row is as high as its list.
    Message thread only. */
class ToggleButtonListPropertyComponent : public juce::PropertyComponent,
                                          public ToggleButtonList::Listener,
                                          private juce::Value::Listener
{
public:
    ToggleButtonListPropertyComponent (const juce::String& rowName, const juce::Value& value, const juce::StringArray& itemNames);
    ~ToggleButtonListPropertyComponent() override;

    /** Reads the value into the bit set and the buttons, without sending notifications; bits
        beyond the buttons are passed over. */
    void refresh() override;

    void toggleButtonWasClicked (ToggleButtonList* list, int index, bool newState) override;
    void periodicCheckCallback (ToggleButtonList*) override {}

    /** The set as the value stores it: bits 0 to 62, negated for a set marked negative. */
    static juce::int64 toStoredNumber (const juce::BigInteger& bits);

    const juce::BigInteger& getBits() const noexcept { return bits; }
    ToggleButtonList& getList() noexcept { return list; }
    const juce::StringArray& getItemNames() const noexcept { return itemNames; }

private:
    void readValue();
    /** An undo of the setting shows at once. */
    void valueChanged (juce::Value&) override { refresh(); }

    juce::BigInteger bits;
    ToggleButtonList list;
    juce::Value value;
    juce::StringArray itemNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonListPropertyComponent)
};
} // namespace ovra
