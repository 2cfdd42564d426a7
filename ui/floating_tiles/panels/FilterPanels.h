#pragma once

#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"
#include "vq_modules/effects/editors/FilterDragOverlay.h"
#include "vq_modules/effects/editors/FilterGraph.h"

namespace ovra
{

/** "FilterDisplay": the response of the connected filter effect (its current coefficients, polled
    every 30 ms and redrawn only when they or its bypass change) or curve equaliser (its bands,
    refreshed on its change messages), without grid, in the panel's colours: background
    "bgColour", outline "itemColour1", fill "itemColour2"; opaque when its background is. */
class FilterGraph::Panel : public PanelWithProcessorConnection,
                           public SafeChangeListener,
                           public juce::Timer
{
public:
    explicit Panel (FloatingTile* parent);
    ~Panel() override;

    static juce::Identifier getPanelId() { return "FilterDisplay"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override;

    juce::Component* createContentComponent (int index) override;
    void contentChanged() override;

    /** Every curve equaliser, then every other filter effect of the tree. */
    void fillModuleList (juce::StringArray& moduleList) override;

    void timerCallback() override;
    void changeListenerCallback (SafeChangeBroadcaster* b) override;

private:
    void stopListening();

    juce::WeakReference<Processor> listenedTo;
    float lastCoefficients[5] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};

/** "DraggableFilterPanel": the drag overlay of the connected curve equaliser, in the panel's
    colours (background "bgColour", handles "textColour", curve fill "itemColour1", outline
    "itemColour2", spectrum "itemColour3") and font; opaque when its background is. */
class FilterDragOverlay::Panel : public PanelWithProcessorConnection
{
public:
    explicit Panel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "DraggableFilterPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override;

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};

} // namespace ovra
