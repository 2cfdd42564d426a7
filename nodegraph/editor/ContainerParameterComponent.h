#pragma once

#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/ParameterSlider.h"

namespace vennet
{
/** The strip under a container's header with the container's macro parameters: one macro slider
    per parameter, a button that adds a parameter under a name the user gives, and a toggle that
    puts every slider of the strip into edit mode (its knob is then dragged onto other parameters
    to connect them). It follows the container's "Parameters" tree: adding, removing or reordering
    parameters rebuilds the sliders, changes of their connections do not. Owned by its container
    view; message thread only. */
class ContainerComponent::ParameterComponent : public juce::Component,
                                               public juce::Button::Listener,
                                               public juce::ValueTree::Listener,
                                               private juce::AsyncUpdater
{
public:
    /** The strip's icons (id "ParameterEditIcons"): "add" and "drag". Names are put into url form
        first; unknown names give an empty path. */
    class Factory : public ovra::PathFactory
    {
    public:
        juce::String getId() const override { return "ParameterEditIcons"; }
        juce::Path createPath (const juce::String& name) override;

        JUCE_LEAK_DETECTOR (Factory)
    };

    /** The widest a slider gets. */
    static constexpr int sliderWidth = 100;

    explicit ParameterComponent (ContainerComponent& parent);
    ~ParameterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Replaces the sliders by one per parameter of the container, in order. */
    void rebuildParameters();

    /** Whether a rebuild is waiting for the message loop. */
    bool isRebuildPending() const { return isUpdatePending(); }

    void buttonClicked (juce::Button* b) override;

    void valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parentTree, int, int) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    int getNumSliders() const noexcept { return sliders.size(); }
    MacroParameterSlider* getSlider (int index) const noexcept { return sliders[index]; }
    ovra::OvraShapeButton& getAddButton() noexcept { return addButton; }
    ovra::OvraShapeButton& getDragButton() noexcept { return dragButton; }

private:
    /** Asks for a name that no parameter of the container has yet; empty when the user cancels. */
    juce::String askForNewParameterName() const;
    void addParameter (const juce::String& name);
    void childrenChanged (const juce::ValueTree& parentTree);
    void handleAsyncUpdate() override { rebuildParameters(); }

    ContainerComponent& parent;
    juce::ValueTree parameterTree;
    Factory factory;
    ovra::OvraShapeButton dragButton;
    ovra::OvraShapeButton addButton;
    juce::OwnedArray<MacroParameterSlider> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComponent)
};
} // namespace vennet
