#pragma once

#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/ViewportWithScrollCallback.h"

namespace ovra
{
/** The play overlay over an animated picture: a grey wash with a dark circle and a white triangle.
    Owned by its image element. A press makes it a listener of the nearest enclosing viewport that
    reports its scrolling (held there by weak reference). Message thread only. */
class MarkdownParser::ImageElement::GifPlayer : public juce::Component,
                                                public ViewportWithScrollCallback::Listener
{
public:
    explicit GifPlayer (ImageElement& parentToUse);

    /** The wash over everything; a circle of circleSize centred at ((width - 100) / 2,
        (height - 100) / 2) + 50; the triangle fitted into the square of side 50 at 30, 25 inside
        the circle's square. */
    void paint (juce::Graphics& g) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Nothing: the player only follows the view. */
    void scrolled (juce::Rectangle<int>) override {}

    static constexpr int circleSize = 100;

    ImageElement* parent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GifPlayer)
};
} // namespace ovra
