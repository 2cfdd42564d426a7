#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class CustomKeyboardState;

/** The look-and-feel methods of the on-screen keyboard: the keyboard calls them for its
    background and for every key it does not draw from key images. The state is handed over so
    that a look-and-feel can read the per-key colours. Message thread. */
class CustomKeyboardLookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    virtual void drawKeyboardBackground (juce::Graphics& g, int width, int height) = 0;

    virtual void drawWhiteNote (CustomKeyboardState* state, int midiNoteNumber, juce::Graphics& g, int x, int y,
                                int w, int h, bool isDown, bool isOver, const juce::Colour& lineColour,
                                const juce::Colour& textColour) = 0;

    virtual void drawBlackNote (CustomKeyboardState* state, int midiNoteNumber, juce::Graphics& g, int x, int y,
                                int w, int h, bool isDown, bool isOver, const juce::Colour& noteFillColour) = 0;
};

/** The framework's keyboard drawing in three styles: bitmap (the four built-in key images, the
    default), vector (gradients, hover fill, top shadow) and flat (plain fills in the four colours
    below, which the keyboard panel overwrites from its own colours). Key colours set by scripts
    show in the vector and bitmap styles. The line, text and note-fill colours the keyboard passes
    are not used. */
class CustomKeyboardLookAndFeel : public CustomKeyboardLookAndFeelBase
{
public:
    CustomKeyboardLookAndFeel();

    void drawKeyboardBackground (juce::Graphics& g, int width, int height) override;

    void drawWhiteNote (CustomKeyboardState* state, int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                        bool isDown, bool isOver, const juce::Colour& lineColour,
                        const juce::Colour& textColour) override;

    void drawBlackNote (CustomKeyboardState* state, int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                        bool isDown, bool isOver, const juce::Colour& noteFillColour) override;

    /** The key colour of a note to draw over it, or the transparent black that means none (keys
        without a stored colour, key 127, no state). */
    static juce::Colour keyColourFor (const CustomKeyboardState* state, int midiNoteNumber) noexcept;

    bool useVectorGraphics = false;
    bool useFlatStyle = false;

    // Flat style: white-key fill, black-key fill, key outline (and the vector style's hover fill),
    // fill over pressed keys.
    juce::Colour bright { 0xff646464 };
    juce::Colour dark { 0xff8b0000 };
    juce::Colour overlayColour { 0x4c778899 };
    juce::Colour activityColour { 0x00000000 };

    // The bitmap style's key images, decoded once per process.
    juce::Image blackDown, blackUp, whiteDown, whiteUp;

private:
    /** The flat style's key: filled, outlined in the overlay colour, the activity fill when down. */
    void drawFlatKey (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill, bool isDown) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomKeyboardLookAndFeel)
};

} // namespace ovra
