#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The drawing methods and colours through which every part of the preset browser paints: the
    browser background, the column frames and rows, the tags, the search bar, the modal dialog and
    the browser's text buttons. A product restyles the whole browser by giving it a look-and-feel
    that also derives from this class (the scripted look-and-feel does, and calls these drawings
    where a script registered no function). The browser writes the colours and the font from its
    options. Message thread only: read from paint without a lock. */
class PresetBrowserLookAndFeelMethods
{
public:
    PresetBrowserLookAndFeelMethods();
    virtual ~PresetBrowserLookAndFeelMethods();

    /** A vertical gradient over the clip, brightness x 1.2 at the top to the colour at the
        component's bottom; nothing while backgroundColour is fully transparent. */
    virtual void drawPresetBrowserBackground (juce::Graphics& g, juce::Component* p);
    /** The column's frame and, when not empty, its message centred in it. */
    virtual void drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Rectangle<int> listArea, const juce::String& text);
    virtual void drawPresetBrowserTag (juce::Graphics& g, bool blinking, bool active, bool selected,
                                       const juce::String& name, juce::Rectangle<int> position);
    /** The modal window: backdrop over the clip, the grown dialog box, the label area, title and text. */
    virtual void drawPresetBrowserDialog (juce::Graphics& g, juce::Rectangle<int> dialogArea, juce::Rectangle<int> labelArea,
                                          const juce::String& title, const juce::String& text);
    /** One row; columnIndex 2 (presets) leaves room for the heart. In delete mode the right
        min(w, h) pixels hold the delete mark. */
    virtual void drawPresetBrowserListItem (juce::Graphics& g, int columnIndex, int rowIndex, const juce::String& itemName,
                                            juce::Rectangle<int> position, bool rowIsSelected, bool deleteMode);
    /** The frame and the magnifier; the icon box (6, 5, 18, 18) is fixed, not relative to the area. */
    virtual void drawPresetBrowserSearchBar (juce::Graphics& g, juce::Rectangle<int> area);

    /** The highlight box of a toggled-on button; the colour and both flags are not used. */
    void drawPresetBrowserButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& c,
                                            bool isMouseOverButton, bool isButtonDown);
    /** The text, one pixel lower while pressed, and the hover box. */
    void drawPresetBrowserButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool isButtonDown);

    /** The text a tag shows for its stored name: only the exact "Agressive" reads "Aggressive". */
    static juce::String getShownTagName (const juce::String& name);

    /** The shapes the drawings use, in their own boxes (the magnifier as stored, before its turn). */
    static juce::Path createSearchIcon();
    static juce::Path createDeleteMark();

    /** The magnifier as the search bar draws it: turned half a turn about the origin, then fitted
        into (6, 5, 18, 18), centred, keeping its proportions. */
    static juce::Path createFittedSearchIcon();

    juce::Colour backgroundColour { 0x00000000 };
    juce::Colour highlightColour { 0xffffa700 };
    juce::Colour favoriteColour { 0xffffa8a8 };
    juce::Colour columnColour { 0x00000000 };
    juce::Colour textColour { 0xe6ffffff }; // light: the browser's default background is dark
    juce::Colour modalBackgroundColour { 0xb3ffffff };
    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetBrowserLookAndFeelMethods)
};

/** The browser's own look-and-feel: JUCE's V3 look with the browser's button drawing. The browser
    holds one as a member and installs it on itself. */
class DefaultPresetBrowserLookAndFeel : public juce::LookAndFeel_V3,
                                        public PresetBrowserLookAndFeelMethods
{
public:
    DefaultPresetBrowserLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool isMouseOverButton,
                               bool isButtonDown) override
    {
        drawPresetBrowserButtonBackground (g, b, c, isMouseOverButton, isButtonDown);
    }

    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOverButton, bool isButtonDown) override
    {
        drawPresetBrowserButtonText (g, b, isMouseOverButton, isButtonDown);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultPresetBrowserLookAndFeel)
};
} // namespace ovra
