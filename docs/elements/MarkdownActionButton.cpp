/*
 * Shows a link of a markdown page as a push button. The element makes its button on the first
 * request for a component, registers itself as the listener and lends it its own look-and-feel,
 * which reads colours and font from the parser's style at each paint. A click only posts a
 * message; the parser opens the url when that message arrives.
 */
#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
MarkdownParser::ActionButton::ActionButton (MarkdownParser& p, const juce::String& buttonText, const juce::String& buttonUrl)
    : Element (p), blaf (p), text (buttonText), url (buttonUrl)
{
    // The parser's current links belong to the block read before the button.
    linkSpans.clearQuick();
}

MarkdownParser::ActionButton::~ActionButton()
{
    // The button goes before the look-and-feel it draws with.
    if (button != nullptr)
        button->setLookAndFeel (nullptr);

    button.reset();
    masterReference.clear();
}

int MarkdownParser::ActionButton::getButtonHeight() const { return (int) getStyleFont().getHeight() + 20; }

juce::Component* MarkdownParser::ActionButton::createComponent (int maxWidth)
{
    if (button == nullptr)
    {
        button = std::make_unique<juce::TextButton> (text);
        button->addListener (this);
        button->setLookAndFeel (&blaf);
        // The column limits the width up to 200: a maxWidth of 500 gives 200, 120 gives 120 and a
        // negative one 0.
        button->setSize (juce::jlimit (0, 200, maxWidth), getButtonHeight());
    }

    return button.get();
}

void MarkdownParser::ActionButton::buttonClicked (juce::Button*)
{
    // Opening a link parses a new page, which deletes this element and its button: never inside
    // the button's own click.
    juce::WeakReference<ActionButton> self (this);

    juce::MessageManager::callAsync ([self]
    {
        // Null when the element was deleted between the click and this message; the click is then
        // dropped.
        if (auto* b = self.get())
            if (b->parent != nullptr)
                b->parent->openLink (MarkdownLink (juce::File(), b->url));
    });
}

void MarkdownParser::ActionButton::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                                                            bool isOver, bool isDown)
{
    const auto area = b.getLocalBounds();
    g.setColour (parent->styleData.linkBackgroundColour);
    g.fillRect (area);

    const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 0x19);
    g.setColour (shade);

    // Hover and press each add a layer of shade, so a button pressed under the mouse is darkened
    // twice.
    if (isOver)
        g.fillRect (area);

    if (isDown)
        g.fillRect (area);
}

void MarkdownParser::ActionButton::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    const auto& style = parent->styleData;
    g.setFont (style.font.withHeight (MarkdownLayout::StyleData::clampFontSize (style.fontSize)));
    g.setColour (style.textColour);
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ovra
