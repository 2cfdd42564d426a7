#include "nodegraph/editor/DefaultParameterNodeComponent.h"

#include "nodegraph/nodes/WrapperNode.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>

namespace vennet
{
DefaultParameterNodeComponent::DefaultParameterNodeComponent (NodeBase* n) : NodeComponent (n)
{
    for (int i = 0; n != nullptr && i < n->getNumParameters(); ++i)
    {
        auto* p = n->getParameter (i);
        auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        const auto r = createRangeFromTree (p->data);

        s->setName (p->getId());
        s->setTextBoxStyle (juce::Slider::TextBoxBelow, false, WrapperNode::parameterWidth - 10, 16);
        s->setRange (r.start, r.end, r.interval);
        s->setSkewFactor (r.skew, r.symmetricSkew);
        s->setValue (p->getValue(), juce::dontSendNotification);

        // Weakly: the view may outlive the parameter.
        juce::WeakReference<NodeBase::Parameter> parameter (p);
        s->onValueChange = [parameter, slider = s.get()]
        {
            if (auto* target = parameter.get())
            {
                auto* owner = target->parent.get();
                target->data.setProperty (PropertyIds::Value, slider->getValue(), owner != nullptr ? owner->getUndoManager() : nullptr);
            }
        };

        addAndMakeVisible (*s);
        sliders.push_back (std::move (s));
    }

    updateSize();
}

DefaultParameterNodeComponent::~DefaultParameterNodeComponent()
{
    extraComponent = nullptr;
    sliders.clear();
}

juce::Slider* DefaultParameterNodeComponent::getSlider (int index) const
{
    return juce::isPositiveAndBelow (index, (int) sliders.size()) ? sliders[(size_t) index].get() : nullptr;
}

void DefaultParameterNodeComponent::setExtraComponent (juce::Component* c)
{
    extraComponent.reset (c);
    extraWidth = 0;

    if (c != nullptr)
    {
        addAndMakeVisible (c);
        c->toFront (false);
        extraWidth = c->getWidth();
    }

    updateSize();
}

void DefaultParameterNodeComponent::updateSize()
{
    const int n = (int) sliders.size();
    const int columns = WrapperNode::getNumParameterColumns (n);
    const int rows = n > 0 ? (int) std::ceil ((float) n / (float) columns) : 0;
    const int extraHeight = extraComponent != nullptr ? extraComponent->getHeight() : 0;
    const int gridWidth = n > 0 ? WrapperNode::parameterWidth * juce::jmin (n, columns) : WrapperNode::minimumWidth;

    setSize (juce::jmax (gridWidth, extraWidth), headerHeight + rows * WrapperNode::parameterHeight + extraHeight);
    resized();
}

void DefaultParameterNodeComponent::resized()
{
    NodeComponent::resized();

    const int n = (int) sliders.size();
    const int columns = juce::jmax (1, WrapperNode::getNumParameterColumns (n));

    for (int i = 0; i < n; ++i)
        sliders[(size_t) i]->setBounds ((i % columns) * WrapperNode::parameterWidth,
                                        headerHeight + (i / columns) * WrapperNode::parameterHeight,
                                        WrapperNode::parameterWidth, WrapperNode::parameterHeight);

    if (extraComponent != nullptr)
    {
        const int rows = n > 0 ? (n + columns - 1) / columns : 0;
        const int w = extraWidth > 0 ? extraWidth : getWidth();
        extraComponent->setBounds (0, headerHeight + rows * WrapperNode::parameterHeight, w, extraComponent->getHeight());
    }
}
} // namespace vennet
