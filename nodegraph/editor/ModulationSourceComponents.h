#pragma once

#include "nodegraph/nodes/ModulationSourceNode.h"
#include "vq_core/notification/updaters/SimpleTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
/** The strip below a modulation node's knobs from which a connection is dragged onto another
    node's knob. It finds its node through the node component it sits in (nothing happens outside
    one). Message thread only. */
class ModulationSourceBaseComponent : public juce::Component,
                                      public ovra::PooledUIUpdater::SimpleTimer
{
public:
    static inline const juce::Colour dragImageColour { 0x6690ffb1 };

    /** Registers (and starts) its timer with the updater. */
    explicit ModulationSourceBaseComponent (ovra::PooledUIUpdater* updater);
    ~ModulationSourceBaseComponent() override;

    /** The modulation node of the enclosing node component, found once and then kept (weakly);
        null outside a node component or for a node that is no modulation source. */
    ModulationSourceNode* getSourceNode();

    /** The connection this strip carries: { "ID": the node's ID, "ModulationTarget": true }. */
    juce::var createDragDescription();

    /** The image under the mouse while dragging: 100 x 60, the accent colour at alpha 0x66, the
        node's ID in black. */
    juce::Image createDragImage();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void timerCallback() override {}

private:
    juce::WeakReference<NodeBase> sourceNode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceBaseComponent)
};

/** The drag strip with a running plot of what the node emits: one bar per pixel column, the
    largest value of that column's share of the node's 65536-sample history. It copies the history
    on every second tick and repaints only after more than four columns of new signal. */
class ModulationSourcePlotter : public ModulationSourceBaseComponent
{
public:
    static constexpr int bufferSize = 65536;
    static constexpr int defaultHeight = 60;

    /** Opaque, 60 pixels high and 0 wide (the owner sets the width). */
    explicit ModulationSourcePlotter (ovra::PooledUIUpdater* updater);
    ~ModulationSourcePlotter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    /** Placed in a source's node component: asks the source for the history it shows. */
    void parentHierarchyChanged() override;

    const juce::RectangleList<float>& getBars() const noexcept { return bars; }
    float getPendingPixels() const noexcept { return pendingPixels; }
    /** How often the plot asked for a repaint (the tests' view of "no new signal, no repaint"). */
    int getNumRepaintRequests() const noexcept { return numRepaintRequests; }

private:
    void rebuildBars();

    float pendingPixels = 0.0f;
    bool skipTick = false;
    juce::RectangleList<float> bars;
    juce::AudioBuffer<float> buffer;
    int numRepaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourcePlotter)
};
} // namespace vennet
