#pragma once

#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace ovra
{
/** Alert windows, dialog buttons, progress bars and dark menus in a dark and a bright colour. The
    base of the global look-and-feel and of the scripted one. Message thread only. */
class AlertWindowLookAndFeel : public PopupLookAndFeel
{
public:
    AlertWindowLookAndFeel();

    /** A rounded box in the button's backgroundColourId (the bright colour when that reads opaque
        black), by focus, enablement and mouse state; the passed colour is ignored. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isMouseOver,
                               bool isButtonDown) override;
    /** The text in the button's textColourId (the dark colour when that reads opaque black). */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    juce::Colour dark { 0xff111111 };
    juce::Colour bright { 0xffababab };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWindowLookAndFeel)
};
} // namespace ovra
