#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** Flat toggle buttons of tool windows and panels: an 18 x 18 check icon on the left, white bold
    text and a faint line along the bottom. Message thread only. */
class BlackTextButtonLookAndFeel : public juce::LookAndFeel_V3
{
public:
    BlackTextButtonLookAndFeel();
    ~BlackTextButtonLookAndFeel() override;

    /** Both flags are ignored. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;

    juce::Colour textColour { 0xffffffff };
    juce::Font font;
    juce::Image onImage, offImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackTextButtonLookAndFeel)
};

} // namespace ovra
