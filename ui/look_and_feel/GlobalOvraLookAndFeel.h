#pragma once

#include "ui/look_and_feel/AlertWindowLookAndFeel.h"

namespace ovra
{
/** The framework's main look-and-feel, owned by the main controller and handed to the interface's
    controls: knobs and toggle buttons drawn from built-in filmstrips, bar sliders, value text boxes
    and the framed gradient box behind widgets. The filmstrip and scripted look-and-feels derive
    from it and fall back to its drawing. Message thread only. */
class GlobalOvraLookAndFeel : public AlertWindowLookAndFeel
{
public:
    GlobalOvraLookAndFeel();

    /** Makes this the global look-and-feel of every main controller built from now on, with the
        five control colours and the scripted look-and-feel of the registered creator. Idempotent;
        called once at start-up (registerAllModules). */
    static void registerAsGlobalLookAndFeel() noexcept;
    ~GlobalOvraLookAndFeel() override;

    /** The knob: the built-in body and arc frames for the slider's value; the position, size and
        angles passed in are ignored (the scripted look-and-feel passes -1). */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The toggle box with its text; the button-down flag is ignored. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The framed gradient box behind knobs, toggle buttons and combo boxes, in the component's
        item colours and outline (fixed colours without a component). */
    static void drawWidgetBackground (juce::Graphics&, int x, int y, int width, int height, juce::Component* component,
                                      bool isMouseOver);

    /** A waveform icon in an area of width x height at the origin: with highlighted, the path in
        light grey (alpha 0xcc) and the area in the same grey (alpha 0x19) first; then the path
        filled with a vertical gradient from 0x88ffffff at the top to 0x11ffffff at the bottom
        of the area, and outlined in white at alpha 0.1 (0.2 highlighted). */
    static void drawWaveformPath (juce::Graphics& g, const juce::Path& path, float areaWidth, float areaHeight,
                                  bool highlighted);

    /** The frame a knob-like strip of numFrames frames shows for the slider's value: the power
        law of the skew over the range, truncated; frame 0 for an empty or reversed range. */
    static int getFrameIndex (const juce::Slider& slider, int numFrames);

    /** The ten image slots: 0 knob body, 1 value arc, 2 toggle strip, 3 bar, 4 bipolar bar,
        5-8 empty, 9 segmented arc. Shared with the process-wide image cache. */
    juce::Image images[10];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalOvraLookAndFeel)
};
} // namespace ovra
