#pragma once

#include "scripting/components/controls/MacroControlledObject.h"
#include "scripting/components/controls/TouchAndHoldComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class FloatingTilePopup;

/** The on/off button of the interface: a juce::ToggleButton bound to one processor attribute,
    which holds 1.0 (on) or 0.0 (off); each click is one undoable edit. A momentary button is on
    only while pressed (press and release are an edit each). A button with popup data (the JSON of
    a floating tile) opens that tile in the root popup of the tile it sits in when pressed, and
    closes it when pressed again; inside a popup, and outside a plug-in editor or a tile, it opens
    none. Right-click opens the MIDI-learn menu.

    Created by the button wrapper. Message thread only. */
class VqToggleButton : public juce::ToggleButton,
                       public juce::Button::Listener,
                       public MacroControlledObject,
                       public TouchAndHoldComponent
{
public:
    explicit VqToggleButton (const juce::String& name);
    ~VqToggleButton() override;

    /** A look-and-feel the button owns and draws with (a filmstrip); replaces the previous one. */
    void setLookAndFeelOwned (juce::LookAndFeel* newLookAndFeel);

    /** The tile the button opens (not an object: none), and where: the top left is the point of
        the button the popup points at, width and height are its size. */
    void setPopupData (const juce::var& data, juce::Rectangle<int> position)
    {
        popupData = data;
        popupPosition = position;
    }

    const juce::var& getPopupData() const noexcept { return popupData; }

    /** The popup this button opened while it is open, else null. */
    FloatingTilePopup* getCurrentPopup() const noexcept;

    void setIsMomentary (bool shouldBeMomentary) noexcept { momentary = shouldBeMomentary; }
    bool isMomentary() const noexcept { return momentary; }

    /** How updateValue tells of a changed toggle state (dontSendNotification: nobody). */
    void setValueNotification (juce::NotificationType n) noexcept { valueNotification = n; }

    // MacroControlledObject
    void setup (Processor* p, int parameterIndex, const juce::String& parameterName) override;
    void updateValue (juce::NotificationType n) override;

    /** 0 to 1, step 1. */
    juce::NormalisableRange<double> getRange() const override { return { 0.0, 1.0, 1.0 }; }

    // TouchAndHoldComponent
    void touchAndHold (juce::Point<int> downPosition) override;

    void buttonClicked (juce::Button* b) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

private:
    /** Opens the popup, or closes the one open. */
    void togglePopup();

    juce::var popupData;
    juce::Rectangle<int> popupPosition;
    juce::Component::SafePointer<juce::Component> currentPopup;
    bool momentary = false;
    juce::NotificationType valueNotification = juce::dontSendNotification;
    std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VqToggleButton)
};
} // namespace ovra
