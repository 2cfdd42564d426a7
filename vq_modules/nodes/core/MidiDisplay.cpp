/*
 * Shows the node's value as a bar: the constructor styles and sizes the parts, then refresh feeds
 * the meter.
 */
#include "vq_modules/nodes/core/MidiDisplay.h"

namespace vennet::core
{
template <int NV>
MidiDisplay<NV>::MidiDisplay (MidiSourceNode<NV>* node, ovra::PooledUIUpdater* updater)
    : OvraDspBase::ExtraComponent<MidiSourceNode<NV>> (node, updater),
      dragHandle (updater)
{
    meter.outlineColour = juce::Colour (0x45ffffff);
    meter.ledColour = juce::Colour (0xff808080);
    meter.backgroundColour = juce::Colour (0xff333333);
    meter.type = ovra::VuMeter::MonoHorizontal;

    this->addAndMakeVisible (meter);
    this->addAndMakeVisible (dragHandle);
    // Sized last, so the resized() this triggers lays out both children.
    this->setSize (256, 40);
}

template <int NV>
void MidiDisplay<NV>::refresh (MidiSourceNode<NV>& node)
{
    meter.setPeak ((float) node.getShownValue(), 0.0f);
}

template <int NV>
void MidiDisplay<NV>::resized()
{
    // At height 40 the meter gets 24 and the handle 16; below 24 the handle's height is 0, never
    // negative.
    const int top = juce::jmin (this->getHeight(), topHeight);
    meter.setBounds (0, 0, this->getWidth(), top);
    dragHandle.setBounds (0, top, this->getWidth(), this->getHeight() - top);
}

template class MidiDisplay<1>;
template class MidiDisplay<256>;
} // namespace vennet::core
