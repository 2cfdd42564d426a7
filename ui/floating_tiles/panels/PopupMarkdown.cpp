#include "ui/floating_tiles/panels/PopupMarkdown.h"

#include "docs/markdown/MarkdownElements.h"

#include <cmath>

namespace ovra
{
namespace PopupMarkdownWidths
{
bool isUsableWidth (float width) noexcept
{
    return std::isfinite (width) && width > 0.0f;
}
} // namespace PopupMarkdownWidths

using PopupMarkdownWidths::isUsableWidth;

PopupMarkdown::PopupMarkdown() : parser (std::make_unique<MarkdownParser> (juce::String())) {}

PopupMarkdown::~PopupMarkdown()
{
    removePlacedComponents();
}

void PopupMarkdown::removePlacedComponents()
{
    // The elements own their components: they leave the popup before they die.
    for (auto& c : placed)
        if (auto* component = c.getComponent())
            if (auto* parent = component->getParentComponent())
                parent->removeChildComponent (component);

    placed.clear();
}

void PopupMarkdown::setText (const juce::String& markdown)
{
    removePlacedComponents();
    parser->setNewText (markdown);
}

juce::String PopupMarkdown::getText() const
{
    return parser->getCurrentText();
}

void PopupMarkdown::setTargetComponent (juce::Component* newTarget)
{
    target = newTarget;
}

int PopupMarkdown::getNumElements() const
{
    return parser->getNumElements();
}

float PopupMarkdown::getHeightForWidth (float width)
{
    if (! isUsableWidth (width))
        return 0.0f;

    float y = 0.0f;

    for (int i = 0; i < parser->getNumElements(); ++i)
    {
        auto* e = parser->getElement (i);
        y += (float) e->getTopMargin() + e->getHeightForWidth (width);
        e->lastWidth = width;
    }

    return y;
}

void PopupMarkdown::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! isUsableWidth (area.getWidth()))
        return;

    const auto clip = g.getClipBounds().toFloat();
    float y = area.getY();

    for (int i = 0; i < parser->getNumElements(); ++i)
    {
        auto* e = parser->getElement (i);
        y += (float) e->getTopMargin();
        const auto h = e->getHeightForWidth (area.getWidth());
        e->lastWidth = area.getWidth();
        const juce::Rectangle<float> elementArea (area.getX(), y, area.getWidth(), h);

        if (elementArea.intersects (clip))
            e->draw (g, elementArea);

        y += h;
    }
}

void PopupMarkdown::updateCreatedComponents (juce::Rectangle<int> area)
{
    auto* t = target.getComponent();

    if (t == nullptr || area.getWidth() <= 0)
        return;

    const auto width = (float) area.getWidth();
    float y = (float) area.getY();

    for (int i = 0; i < parser->getNumElements(); ++i)
    {
        auto* e = parser->getElement (i);
        y += (float) e->getTopMargin();
        const auto h = e->getHeightForWidth (width);

        if (auto* c = e->createComponent (area.getWidth()))
        {
            if (c->getParentComponent() != t)
            {
                t->addAndMakeVisible (c);
                placed.emplace_back (c);
            }

            c->setTopLeftPosition (area.getX(), (int) y);
        }

        y += h;
    }
}
} // namespace ovra
