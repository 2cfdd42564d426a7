#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The compact dark look of property panels (settings windows, property editors, panel columns):
    section headers, labels, value bars, flat toggle buttons and one shared font. Message thread
    only. */
class VqPropertyPanelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    VqPropertyPanelLookAndFeel();

    /** Replaces the combo-box, text-button, label and popup-menu fonts at once. */
    void setLabelFont (const juce::Font& font);

    juce::Font getComboBoxFont (juce::ComboBox&) override { return comboBoxFont; }
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return textButtonFont; }
    juce::Font getLabelFont (juce::Label&) override { return labelFont; }
    juce::Font getPopupMenuFont() override { return popupMenuFont; }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                         int height) override;

    /** The value bar of a slider property: bipolar ranges fill from the centre. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isMouseOver,
                               bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

    /** The widest the label column may be. */
    int labelWidth = 110;

private:
    juce::Font comboBoxFont, textButtonFont, labelFont, popupMenuFont;

public:
    juce::Colour propertyBgColour { 0xff3d3d3d };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VqPropertyPanelLookAndFeel)
};
} // namespace ovra
