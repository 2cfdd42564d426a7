#include "docs/renderer/MarkdownMessageText.h"

#include "docs/renderer/MarkdownRenderer.h"
#include "ui/look_and_feel/MessageWithIcon.h"

namespace ovra
{
namespace
{
/** A message's text parsed once in the message's style; measuring at the width it is drawn at
    keeps the layout, so painting the window lays nothing out again. */
struct MarkdownMessageText : MessageWithIcon::TextRenderer
{
    MarkdownMessageText (const juce::String& text, const MarkdownLayout::StyleData& style) : renderer (text)
    {
        renderer.setStyleData (style);

        if (text.isEmpty())
            renderer.parse();
    }

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            renderer.draw (g, area);
    }

    float getHeightFor (float width) override { return renderer.getHeightForWidth (width); }

    /** The expand button of a collapsed listing takes the click, as it would on a page. */
    bool clicked (juce::Point<float> position, juce::Rectangle<float> area) override
    {
        return renderer.expandListingAt (position.toInt(), area);
    }

    MarkdownRenderer renderer;
};

std::unique_ptr<MessageWithIcon::TextRenderer> createMarkdownMessageText (const juce::String& text, const MarkdownLayout::StyleData& style)
{
    return std::make_unique<MarkdownMessageText> (text, style);
}
} // namespace

void registerMarkdownMessageText() noexcept { MessageWithIcon::setTextRendererCreator (&createMarkdownMessageText); }
} // namespace ovra
