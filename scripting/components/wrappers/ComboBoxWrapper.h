#pragma once

#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace ovra
{
class VqComboBox;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script combo box as a framework combo box bound to the interface processor's attribute
    of the component's index: the items are the lines of "items" with ids from 1, the text when
    nothing is selected is "text", colours, tooltip, undo and MIDI-learn follow the properties.

    The script's font is kept in the wrapper's own look-and-feel, which is not installed on the
    box: the box draws with the global (or scripted) look-and-feel, whose combo-box font decides
    what shows. Message thread only. */
class ComboBoxWrapper : public ScriptCreatedComponentWrapper,
                        public juce::ComboBox::Listener
{
public:
    using ScriptComboBox = ScriptingApi::Content::ScriptComboBox;

    /** A popup look-and-feel whose combo-box font can be replaced. */
    class FontLookAndFeel : public PopupLookAndFeel
    {
    public:
        void setComboBoxFont (const juce::Font& f) { popupFont = f; }
        const juce::Font& getFont() const noexcept { return popupFont; }
    };

    ComboBoxWrapper (ScriptContentComponent* contentComponent, ScriptComboBox* box, int index);
    ~ComboBoxWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override {}
    void updateValue (juce::var newValue) override;

    /** The box writes its own attribute; nothing to do here. */
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The font the script asked for ("fontName", "fontStyle", "fontSize"). */
    const juce::Font& getScriptFont() const noexcept { return lookAndFeel.getFont(); }
    FontLookAndFeel& getFontLookAndFeel() noexcept { return lookAndFeel; }

private:
    VqComboBox* getBox() const;
    ScriptComboBox* getScriptBox() const;

    void updateItems();
    void updateFont();

    FontLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
