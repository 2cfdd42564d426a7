/*
 * Caches the node's time on each pooled tick and paints the cached copy, so drawing never touches
 * the node.
 */
#include "vq_modules/nodes/core/TempoDisplay.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace vennet::core
{
tempo_sync::TempoDisplay::TempoDisplay (ovra::PooledUIUpdater* updater, tempo_sync* o)
    : ModulationSourceBaseComponent (updater),
      object (o)
{
    setSize (0, 24);
}

void tempo_sync::TempoDisplay::timerCallback()
{
    auto* o = object.get();

    if (o == nullptr)
        return;

    const double t = o->getTempoMilliseconds();

    // Both sides are copies of one stored double, so exact comparison is enough. The cache starts
    // at 0, and the first tick that reads another time replaces the "0 ms" text.
    if (t != shownTime)
    {
        shownTime = t;
        ++numRepaints;
        repaint();
    }
}

juce::String tempo_sync::TempoDisplay::getText() const
{
    // The cast is only defined inside int's range; the node's times are far below it.
    return juce::String ((int) juce::jlimit (-2.0e9, 2.0e9, shownTime)) + " ms";
}

void tempo_sync::TempoDisplay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 13.0f));
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace vennet::core
