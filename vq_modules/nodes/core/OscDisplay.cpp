/*
 * Draws the selected waveform's icon: refresh swaps the stored path when the mode changes, and
 * paint fits it into the centred area.
 */
#include "vq_modules/nodes/core/OscDisplay.h"

#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

namespace vennet::core
{
// The sine path matches shownMode's initial 0, so sine mode needs no first refresh; factory must
// stay declared before path, which it builds.
template <int NV>
OscDisplay<NV>::OscDisplay (oscillator_impl<NV>* object, ovra::PooledUIUpdater* updater)
    : OvraDspBase::ExtraComponent<oscillator_impl<NV>> (object, updater),
      path (factory.createPath ("sine"))
{
    this->setSize (0, 50);
}

template <int NV>
juce::Rectangle<int> OscDisplay<NV>::getIconArea (int width, int height) noexcept
{
    // 256 x 50 gives x = (256 - 100) / 2 = 78; widths below 2h give a negative x.
    return { (width - 2 * height) / 2, 0, 2 * height, height };
}

template <int NV>
void OscDisplay<NV>::refresh (oscillator_impl<NV>& object)
{
    const int mode = object.getMode();

    if (mode == shownMode)
        return;

    shownMode = mode;
    const auto& names = oscillator_impl<NV>::getModeNames();
    // A mode outside the names adds nothing to the audio; its icon is the factory's empty path.
    path = factory.createPath (juce::isPositiveAndBelow (mode, names.size()) ? names[mode].toLowerCase() : juce::String());
    ++numRepaints;
    this->repaint();
}

template <int NV>
void OscDisplay<NV>::paint (juce::Graphics& g)
{
    const int h = this->getHeight();
    const auto area = getIconArea (this->getWidth(), h).toFloat();
    // A copy, because scaleToFit changes the path in place.
    auto p = path;

    if (! p.isEmpty())
        p.scaleToFit (area.getX(), area.getY(), area.getWidth(), area.getHeight(), true);

    ovra::GlobalOvraLookAndFeel::drawWaveformPath (g, p, 2.0f * (float) h, (float) h, false);
}

template class OscDisplay<1>;
template class OscDisplay<256>;
} // namespace vennet::core
