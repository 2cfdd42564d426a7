#include "nodegraph/editor/NodeComponent.h"

#include "nodegraph/core/NodeHelpManager.h"

namespace vennet
{
namespace
{
const juce::Colour defaultHeaderColour (0xff3a3a3a);
const juce::Colour bodyColour (0xff262626);
} // namespace

NodeComponent::NodeComponent (NodeBase* n) : node (n)
{
    if (n != nullptr)
        setName (n->readId());

    setSize (n != nullptr ? n->getCanvasBounds ({}).getWidth() : 108, headerHeight + 4);
}

NodeComponent::~NodeComponent() = default;

juce::Colour NodeComponent::getHeaderColour() const
{
    if (auto* n = node.get())
    {
        const juce::Colour c (NodeBase::HelpManager::colourFromVar (n->getValueTree().getProperty (PropertyIds::NodeColour)));

        if (c.getAlpha() != 0)
            return c;
    }

    return defaultHeaderColour;
}

void NodeComponent::paint (juce::Graphics& g)
{
    g.fillAll (bodyColour);
    auto header = getLocalBounds().removeFromTop (headerHeight);
    g.setColour (getHeaderColour());
    g.fillRect (header);

    if (auto* n = node.get())
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (14.0f));
        g.drawText (n->readId(), header.reduced (4, 0), juce::Justification::centredLeft, true);
    }
}
} // namespace vennet
