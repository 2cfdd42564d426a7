#pragma once

#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"
#include "vq_core/threading/LockFreeDispatcher.h"

namespace ovra
{
class ModulatorSampler;

/** A processor-connected panel that shows nothing and drives its neighbours: whenever its own
    connection changes, every other processor-connected panel below its container whose processor
    type id is T's is connected to the same processor, so one connection switches a group of
    panels at once. After every preset load it connects itself to the first processor of class T
    in the tree (none found: nothing changes), so the group follows the loaded preset.

    Its own processor type id is "Skip", which no processor has: a connector never switches
    another connector. 18 pixels high, no title bar. The one instance the system uses is over the
    sampler ("GlobalConnectorStreamingSampler"). Owned by its tile; message thread only. */
template <class T>
class GlobalConnectorPanel : public PanelWithProcessorConnection,
                             public MainController::LockFreeDispatcher::PresetLoadListener
{
public:
    static constexpr int fixedHeight = 18;

    explicit GlobalConnectorPanel (FloatingTile* parent);
    ~GlobalConnectorPanel() override;

    /** "GlobalConnector" followed by T's processor type id, as one identifier. */
    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override { return getPanelId(); }

    bool wantsTitleBar() const override { return false; }
    int getFixedPanelHeight() const override { return fixedHeight; }

    juce::Identifier getProcessorTypeId() const override { return "Skip"; }

    /** The ids of every processor of class T in the tree. */
    void fillModuleList (juce::StringArray& moduleList) override;

    /** An empty component, whatever the index. */
    juce::Component* createContentComponent (int index) override;

    /** Connects the group to the connector's processor. */
    void contentChanged() override;

    /** Connects to the first processor of class T of the tree, when there is one. */
    void presetLoadFinished() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalConnectorPanel)
};

extern template class GlobalConnectorPanel<ModulatorSampler>;
} // namespace ovra
