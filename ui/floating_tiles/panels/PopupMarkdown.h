#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ovra
{
class MarkdownParser;

/** The markdown of a panel's popup: a text parsed once, measured for a width and drawn into an
    area, with the components its elements create placed in the popup. The popups reach the
    documentation's markdown through this class only, so it alone changes when the renderer does.
    No documentation database: links stay as written. Message thread only. */
class PopupMarkdown
{
public:
    PopupMarkdown();
    ~PopupMarkdown();

    /** Replaces the text and parses it; the components of the old elements leave the target. */
    void setText (const juce::String& markdown);
    juce::String getText() const;

    /** The components elements create become children of the target from the next placement. */
    void setTargetComponent (juce::Component* target);

    /** The height of the page laid out for the width: each element's top margin and height, top
        to bottom. 0 for a width that is not a positive finite number. */
    float getHeightForWidth (float width);

    /** Draws the page into the area, laid out for its width. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    /** Places the elements' components in the area, at their elements' places. */
    void updateCreatedComponents (juce::Rectangle<int> area);

    /** The number of elements the text was read into. */
    int getNumElements() const;

    /** Text from outside (a name, an error, a path) as it may stand in a line or a table cell:
        line breaks and control characters become blanks, runs of blanks one blank, the
        characters that would start markup or end a cell ("|", "*", "[") stand in code spans,
        backticks become apostrophes, and more than maxLength characters end in an ellipsis. */
    static juce::String escapeText (const juce::String& text, int maxLength);

    /** A long text without blanks (a path) as escaped lines of at most charactersPerLine
        characters, broken after "/" or "\\" where possible, joined by markdown line breaks. */
    static juce::String breakIntoLines (const juce::String& text, int charactersPerLine);

private:
    void removePlacedComponents();

    std::unique_ptr<MarkdownParser> parser;
    std::vector<juce::Component::SafePointer<juce::Component>> placed;
    juce::Component::SafePointer<juce::Component> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMarkdown)
};
} // namespace ovra
