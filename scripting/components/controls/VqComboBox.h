#pragma once

#include "scripting/components/controls/MacroControlledObject.h"
#include "scripting/components/controls/TouchAndHoldComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The list selector of the interface: a juce::ComboBox bound to one processor attribute, which
    holds the selected item id (1 for the first item). A selection is one undoable edit; no
    selection (id 0) writes nothing. Right-click opens the MIDI-learn menu.

    Created by the combo box wrapper. Message thread only. */
class VqComboBox : public juce::ComboBox,
                   public juce::ComboBox::Listener,
                   public MacroControlledObject,
                   public TouchAndHoldComponent
{
public:
    explicit VqComboBox (const juce::String& name);
    ~VqComboBox() override;

    const juce::Font& getFont() const noexcept { return font; }

    // MacroControlledObject
    void setup (Processor* p, int parameterIndex, const juce::String& parameterName) override;
    void updateValue (juce::NotificationType n) override;

    /** 1 to the number of items, step 1. */
    juce::NormalisableRange<double> getRange() const override;

    // TouchAndHoldComponent
    void touchAndHold (juce::Point<int> downPosition) override;

    void comboBoxChanged (juce::ComboBox* c) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

private:
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VqComboBox)
};
} // namespace ovra
