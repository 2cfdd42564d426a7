/*
 * Turns the node's tick flag into a fading dot: refresh takes the flag and sets the brightness,
 * and paint converts that to an alpha. The top strip belongs to the dot, the rest to the drag
 * handle.
 */
#include "vq_modules/nodes/core/TimerDisplay.h"

namespace vennet::core
{
template <int NV>
TimerDisplay<NV>::TimerDisplay (TimerNode<NV>* node, ovra::PooledUIUpdater* updater)
    : OvraDspBase::ExtraComponent<TimerNode<NV>> (node, updater),
      dragHandle (updater)
{
    this->addAndMakeVisible (dragHandle);
    this->setSize (256, 40);
}

template <int NV>
juce::Rectangle<int> TimerDisplay<NV>::getDotArea (int width, int height) noexcept
{
    // At 256 x 40 the strip is 24 high, so the dot starts at 118, 2.
    return { (width - dotSize) / 2, (juce::jmin (height, topHeight) - dotSize) / 2, dotSize, dotSize };
}

template <int NV>
int TimerDisplay<NV>::getAlpha (float b) noexcept
{
    if (b <= 0.0f)
        return 0;

    if (b >= 1.0f)
        return 255;

    // Truncation spreads the range evenly over 256 steps: 0.5 gives 127.998, hence 127.
    return (int) (b * 255.996f);
}

template <int NV>
void TimerDisplay<NV>::refresh (TimerNode<NV>& node)
{
    const float before = brightness;

    if (node.takeTick())
        brightness = 1.0f;
    else
        brightness = juce::jmax (0.0f, brightness - 0.1f);

    // Once the fade is clamped at 0 nothing changes, so an idle timer stops repainting.
    if (brightness != before)
        this->repaint();
}

template <int NV>
void TimerDisplay<NV>::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) getAlpha (brightness)));
    g.fillEllipse (getDotArea (this->getWidth(), this->getHeight()).toFloat());
}

template <int NV>
void TimerDisplay<NV>::resized()
{
    const int top = juce::jmin (this->getHeight(), topHeight);
    dragHandle.setBounds (0, top, this->getWidth(), this->getHeight() - top);
}

template class TimerDisplay<1>;
template class TimerDisplay<256>;
} // namespace vennet::core
