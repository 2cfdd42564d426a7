#include "nodegraph/editor/NodeComponent.h"

namespace vennet
{
namespace
{
const juce::Colour defaultHeaderColour (0xff3a3a3a);
const juce::Colour bodyColour (0xff262626);

/** "NodeColour" is an ARGB number; text reads as hexadecimal after "0x", else as decimal. */
juce::uint32 colourFromVar (const juce::var& v)
{
    if (v.isString())
    {
        const auto s = v.toString().trim();
        return s.startsWithIgnoreCase ("0x") ? (juce::uint32) s.substring (2).getHexValue64() : (juce::uint32) s.getLargeIntValue();
    }

    return (juce::uint32) (juce::int64) v;
}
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
        const juce::Colour c (colourFromVar (n->getValueTree().getProperty (PropertyIds::NodeColour)));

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
