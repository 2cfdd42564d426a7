#pragma once

#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A column of toggle buttons, one per item name, 28 pixels per item (26 for the button, 2 of
    gap). The list reports each click (list, index, new state) to its listener, and its timer ticks
    too; it never starts that timer itself: an owner that wants to poll (for MIDI devices, say)
    starts it. Used by the MIDI panels, the combined settings window and the settings windows'
    MIDI-input row. Message thread only. */
class ToggleButtonList : public juce::Component,
                         public juce::Button::Listener,
                         public juce::Timer
{
public:
    /** Not owned by the list, and may be null. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void toggleButtonWasClicked (ToggleButtonList* list, int index, bool value) = 0;

        /** Each tick of the list's timer. */
        virtual void periodicCheckCallback (ToggleButtonList* list) = 0;
    };

    static constexpr int buttonHeight = 26;
    static constexpr int rowHeight = buttonHeight + 2;

    ToggleButtonList (const juce::StringArray& names, Listener* listener);
    ~ToggleButtonList() override;

    /** Replaces every button by one per name (white text, 250 x 26) and becomes 28 pixels high
        per name, keeping its width. */
    void rebuildList (const juce::StringArray& names);

    /** Sets a button's state without telling the listener; an index without a button is
        ignored. */
    void setValue (int index, bool value);

    /** The text colour and font of the list's own look-and-feel. */
    void setColourAndFont (juce::Colour c, juce::Font f);

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::ToggleButton* getButton (int index) const noexcept { return buttons[index]; }
    BlackTextButtonLookAndFeel& getButtonLookAndFeel() noexcept { return laf; }

    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void timerCallback() override;

private:
    BlackTextButtonLookAndFeel laf;
    juce::OwnedArray<juce::ToggleButton> buttons;
    Listener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonList)
};
} // namespace ovra
