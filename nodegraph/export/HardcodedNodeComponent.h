#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class PooledUIUpdater;
}

namespace vennet
{
class HardcodedNode;

/** The display of a compiled network: the displays of chosen inner objects, 256 wide, stacked top
    to bottom in the order of their ids. An id names the first registered object with it; an id
    without an object, or whose object shows nothing, adds nothing. Message thread. */
class HardcodedNodeComponent : public juce::Component
{
public:
    static constexpr int displayWidth = 256;

    HardcodedNodeComponent (HardcodedNode& node, const juce::StringArray& displayIds, ovra::PooledUIUpdater* updater);

    void resized() override;

    int getNumDisplays() const noexcept { return displays.size(); }
    juce::Component* getDisplay (int index) const noexcept { return displays[index]; }

private:
    juce::OwnedArray<juce::Component> displays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardcodedNodeComponent)
};
} // namespace vennet
