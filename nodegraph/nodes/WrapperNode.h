#pragma once

#include "nodegraph/nodes/ModulationSourceNode.h"

namespace vennet
{
/** The node that carries one DSP object (OvraDspBase) into a network. It is a modulation source,
    so any wrapped node can drive other nodes' parameters; it adds the editor component with the
    object's own display and the node's size on the canvas. The node templates derive from it,
    build the object and its parameters, and answer createDisplay and the display size from the
    object. */
class WrapperNode : public ModulationSourceNode
{
public:
    /** The modulation source on the tree ("ModulationTargets" made when missing), nothing else. */
    WrapperNode (DspNetwork* network, const juce::ValueTree& data);

    /** The parameter sliders with the object's display below them (when it has one); the caller
        owns the result. Message thread. */
    juce::Component* createEditorComponent() override;

    /** The node's rectangle on the canvas, at topLeft: the slider grid (columns 100 wide, rows
        66 high) or the display, whichever is wider, over header, rows and display, with a margin
        of 10 on each side; folded 128 x 24. */
    juce::Rectangle<int> getCanvasBounds (juce::Point<int> topLeft) const override;

    /** A new display for the editor (the caller owns it); null without one. Message thread. */
    virtual juce::Component* createDisplay() { return nullptr; }
    virtual int getDisplayWidth() const { return 0; }
    virtual int getDisplayHeight() const { return 0; }

    /** The slider grid's column count for n parameters: 5, 4, 3 or 2 for multiples of those (in
        this order), 1 for one; the odd counts that no rule covers (7, 11, 13, ...) take 4. */
    static int getNumParameterColumns (int numParameters) noexcept;

    static constexpr int parameterWidth = 100;
    static constexpr int parameterHeight = 66;
    static constexpr int headerHeight = 24;
    static constexpr int minimumWidth = 256;
};
} // namespace vennet
