/*
 * Places the slider pack and the drag handle; the size set in the constructor triggers the first
 * layout.
 */
#include "vq_modules/nodes/core/SequencerInterface.h"

namespace vennet
{
SequencerInterface::SequencerInterface (ovra::PooledUIUpdater* updater, ovra::SliderPackData* data)
    : ExtraComponent (data, updater),
      dragHandle (updater),
      pack (data)
{
    addAndMakeVisible (pack);
    addAndMakeVisible (dragHandle);
    setSize (512, 100);
    stop();
}

void SequencerInterface::resized()
{
    // At height 100 the handle gets 20; at 80 or less, nothing.
    const int top = juce::jmin (getHeight(), packHeight);
    pack.setBounds (0, 0, getWidth(), top);
    dragHandle.setBounds (0, top, getWidth(), getHeight() - top);
}
} // namespace vennet
