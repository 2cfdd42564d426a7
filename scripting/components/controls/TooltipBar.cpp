/*
 * A timer polls the component under the mouse and turns what it finds into one of two calls:
 * setNewText for a tooltip client, fadeOut for anything else. Both change the shared text, fade
 * level and fading flag, and paint reads the text and level. Because of the polling, a tooltip
 * that changes under a resting mouse is picked up at the next tick.
 */
#include "scripting/components/controls/TooltipBar.h"

#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{

namespace
{
/** The colour with its alpha scaled by the fade (v at most 1). */
juce::Colour faded (juce::Colour c, float v)
{
    // The colour's own transparency is kept as the upper limit: text alpha 0xcc is 204, so v = 0.5
    // gives 102.
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * v)));
}
} // namespace

TooltipBar::TooltipBar()
    : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f)), icon (createInfoIcon())
{
    setColour (backgroundColour, juce::Colour (0xff383838));
    setColour (iconColour, juce::Colour (0x33ffffff));
    setColour (textColour, juce::Colour (0xccffffff));

    startTimer (tickMilliseconds);
}

TooltipBar::~TooltipBar() { stopTimer(); }

void TooltipBar::timerCallback()
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // A touch source does not hover, so it counts as having nothing under it.
    auto* under = source.isMouse() ? source.getComponentUnderMouse() : nullptr;

    // Only components of the window the bar belongs to speak to it.
    auto* window = ModalBaseWindow::findFor (this);
    auto* windowComponent = window != nullptr ? window->asComponent() : nullptr;

    if (windowComponent == nullptr || under == nullptr || ! windowComponent->isParentOf (under))
        return;

    if (auto* client = dynamic_cast<juce::TooltipClient*> (under))
        setNewText (client->getTooltip());
    else
        fadeOut();
}

void TooltipBar::setNewText (const juce::String& newText)
{
    if (newText.isEmpty())
    {
        fadeOut();
        return;
    }

    currentText = newText;
    fading = false;
    alpha = fullAlpha;
    repaint();
}

void TooltipBar::fadeOut()
{
    if (fading)
    {
        // Kept on tenths, so that thirty steps from full strength end exactly at 0.
        alpha = (float) juce::roundToInt ((alpha - fadeStep) * 10.0f) / 10.0f;

        if (alpha <= 0.0f)
        {
            // The level rests at 0 with fading off. A further call without a tooltip starts
            // another countdown from 3.0, which stays unseen because paint stops at an empty text.
            alpha = 0.0f;
            fading = false;
            currentText = {};
        }
    }
    else
    {
        fading = true;
        alpha = fullAlpha;
    }

    repaint();
}

void TooltipBar::setShowInfoIcon (bool shouldShow)
{
    if (shouldShow == showInfoIcon)
        return;

    showInfoIcon = shouldShow;
    repaint();
}

juce::Path TooltipBar::createInfoIcon()
{
    // Even-odd filling: the inner circle cuts the ring, the dot and the stem fill again inside it.
    juce::Path p;
    p.setUsingNonZeroWinding (false);
    p.addEllipse (0.0f, 0.0f, 24.0f, 24.0f);
    p.addEllipse (2.5f, 2.5f, 19.0f, 19.0f);
    p.addEllipse (10.25f, 5.0f, 3.5f, 3.5f);
    p.addRoundedRectangle (10.5f, 10.0f, 3.0f, 9.0f, 1.0f);
    return p;
}

void TooltipBar::paint (juce::Graphics& g)
{
    if (currentText.isEmpty())
        return;

    // Levels above 1 are the holding time: 2.4 still draws at full strength, while 0.4 draws at 40
    // per cent.
    const float v = juce::jmin (1.0f, alpha);

    g.fillAll (faded (findColour (backgroundColour), v));

    int textX = 4;
    int textWidth = getWidth();

    if (showInfoIcon)
    {
        const auto area = juce::Rectangle<float> (4.0f, 4.0f, (float) getHeight() - 8.0f, (float) getHeight() - 8.0f);

        // A bar 8 pixels high or less leaves no room for the icon, and there is nothing to scale
        // it to.
        if (! area.isEmpty())
        {
            g.setColour (faded (findColour (iconColour), v));
            g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
        }

        textX += 24;
        textWidth -= 24;
    }

    g.setColour (faded (findColour (textColour), v));
    g.setFont (font);
    g.drawText (currentText, textX, 0, textWidth, getHeight(), juce::Justification::centredLeft, true);
}

} // namespace ovra
