#pragma once

#include "docs/markdown/MarkdownElements.h"
#include "ui/buttons/FooterPathFactory.h"

namespace ovra
{
/** The component of a page footer: the "Discussion" button at the left, the "Next" button at the
    right, a rule and the author and date below them. Owned by its footer element, which owns the
    metadata it draws. Both buttons are disabled without a target: "Next" when the next link is
    empty, "Discussion" when the page has no web discussion link. Message thread only. */
class MarkdownParser::ContentFooter::Content : public juce::Component,
                                               public juce::Button::Listener
{
public:
    /** Draws the two buttons: an icon square at the left of "Discussion" and at the right of any
        other button, and their texts, in the page's text colour (alpha 0.1 when disabled). */
    class ButtonLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool isOver, bool isDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isOver, bool isDown) override;

        /** The icon's and the text's colour for the button's state. */
        juce::Colour getColourFor (const juce::Button& b) const;

        int buttonHeight = 0;
        juce::Colour textColour;
        juce::Font font;
        FooterPathFactory factory;
        juce::String nextText;
    };

    /** Alpha byte of a disabled button's icon and text. */
    static constexpr juce::uint8 disabledAlpha = 25;

    Content (ContentFooter& parent, const MarkdownLink& currentLink, const MarkdownLink& nextLink, const juce::String& nextTitle);
    ~Content() override;

    /** Twice the integer height of the style's font. */
    int getButtonHeight() const;

    /** "Discussion" a quarter of the width at the left; "Next" at the right edge as wide as three
        button heights and the next title, at most the rest; both a button height high (at most the
        component's). */
    void resized() override;

    /** A faint shade over everything; under the buttons a gap of 10, a rule of 2 in the text
        colour, a gap of 6, then the metadata inset by 10 (each step taking at most what is left). */
    void paint (juce::Graphics& g) override;

    /** "Next" opens the next link on a later message while the parser lives; "Discussion" hands
        its web address to the browser. */
    void buttonClicked (juce::Button* b) override;

    ButtonLookAndFeel blaf;
    juce::TextButton discussionButton { "Discussion" };
    juce::TextButton nextButton { "Next" };
    MarkdownLink discussionLink;
    juce::String nextTitle;
    ContentFooter* parent;
    MarkdownLink currentLink;
    MarkdownLink nextLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
} // namespace ovra
