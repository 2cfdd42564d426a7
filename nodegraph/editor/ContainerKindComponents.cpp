// The three container views: where their children go, where a dropped node would land, and how
// the signal runs through them.
#include "nodegraph/editor/ContainerComponent.h"

#include "nodegraph/editor/NodeGraphCanvas.h"
#include "vq_core/processor/Processor.h"

namespace vennet
{
namespace
{
// The index must name an existing child: OwnedArray gives null outside its range, and the result
// is dereferenced at once.
juce::Rectangle<int> childBounds (const juce::OwnedArray<NodeComponent>& children, int index)
{
    return children[index]->getBounds();
}
} // namespace

// ========================================================================================== serial

SerialNodeComponent::SerialNodeComponent (NodeContainer* container) : ContainerComponent (container)
{
    // The base built the children before this view existed, so they still need this layout.
    resized();
}

// The base resizes its own parts first, then the children are stacked. The flag is false, so a
// child gets its plain rectangle and not the one shown with its comment, which is what the
// modulation chain asks for.
void SerialNodeComponent::resized()
{
    ContainerComponent::resized();
    layoutVertically (false);
}

// The flag false makes the search compare vertical middles, which fits children lying below each
// other.
int SerialNodeComponent::getInsertPosition (juce::Point<int> position) const
{
    return findInsertPosition (position, false);
}

juce::Rectangle<float> SerialNodeComponent::getInsertRuler (int position) const
{
    return getHorizontalRuler (position);
}

// Walks from the node to its root network to the hosting processor. Each step passes a null on, so
// a view whose node is gone ends at the fixed colour instead of dereferencing null.
juce::Colour SerialNodeComponent::getBackgroundColour() const
{
    auto* n = getNode();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    auto* processor = network != nullptr ? network->getThisAsProcessor() : nullptr;

    // A view that finds no canvas around it takes the fixed colour too, even if a processor could
    // be reached.
    if (findCanvas() == nullptr || processor == nullptr)
        return juce::Colour (0xff3f363a);

    return processor->getColour().withMultipliedSaturation (0.6f).withMultipliedBrightness (0.8f);
}

// Adds one channel's whole route to the path: a ring at the input, a ring at the output, and the
// lines that lead through the children from top to bottom.
void SerialNodeComponent::drawSerialChannel (juce::Path& p, int channel) const
{
    const int w = getWidth();
    int top = juce::jmin (getHeight(), headerHeight);
    int rest = getHeight() - top;

    // The strip takes its height from the top of the free area, so the input ring moves down by up
    // to 76 pixels while the output ring normally stays at the bottom.
    if (isShowingParameters())
    {
        const int m = juce::jmin (rest, parameterStripHeight);
        top += m;
        rest -= m;
    }

    const float offset = getChannelOffset (channel);
    const float x = (float) (w / 2) + offset;
    // The nested minimums keep both rings inside a view that is too low. With 100 pixels left, the
    // input ring lies at top + 12 and the output ring at top + 90. With only 30 left they lie at
    // top + 12 and top + 24.
    const float yIn = (float) (top + juce::jmin (rest, 24) / 2);
    const float yOut = (float) (top + rest - juce::jmin (rest - juce::jmin (rest, 24), 10));

    addRing (p, x, yIn);
    addRing (p, x, yOut);

    const int n = childNodeComponents.size();

    if (n == 0)
    {
        // Without children the channel is left open: a 22 pixel stub below the input ring, and one
        // that rises from the output ring to 34 pixels above the bottom edge.
        addLine (p, x, yIn, x, yIn + 22.0f);
        addLine (p, x, yOut, x, (float) (getHeight() - 34));
        return;
    }

    const auto first = childBounds (childNodeComponents, 0);
    const auto last = childBounds (childNodeComponents, n - 1);
    // The same offset is added to the child's centre as to the view's centre, so the channels keep
    // their spacing along the way, and a line slants only where a child is not centred.
    addLine (p, x, yIn, (float) first.getX() + (float) first.getWidth() * 0.5f + offset, (float) first.getY());
    addLine (p, x, yOut, (float) last.getX() + (float) last.getWidth() * 0.5f + offset, (float) last.getBottom());

    // Links the bottom of a child to the top of the next one. A single child has no such pair, and
    // its two lines above are enough.
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto a = childBounds (childNodeComponents, i);
        const auto b = childBounds (childNodeComponents, i + 1);
        addLine (p, (float) (a.getX() + a.getWidth() / 2) + offset, (float) a.getBottom(), (float) (b.getX() + b.getWidth() / 2) + offset,
                 (float) b.getY());
    }
}

// The order is the stacking order: background and stripes, then signal lines, then comments, with
// the position marks on top. Without a node the channel count is 0 and no line is drawn.
void SerialNodeComponent::paint (juce::Graphics& g)
{
    fillBackground (g, getBackgroundColour(), 0.0f);
    drawHorizontalStripes (g);

    const int numChannels = getNode() != nullptr ? getNode()->readNumChannels() : 0;

    for (int c = 0; c < numChannels; ++c)
    {
        juce::Path p;
        drawSerialChannel (p, c);
        g.setColour (signalColour);
        g.fillPath (p);
    }

    drawHelp (g);
    drawPositionMarks (g, accentColour);
}

// ======================================================================================== parallel

ParallelNodeComponent::ParallelNodeComponent (NodeContainer* container) : ContainerComponent (container)
{
    // A virtual call made while the base is being constructed does not reach this class, so the
    // side-by-side layout has to be run here once.
    resized();
}

// Answered from the factory path in the node's tree. Any other path counts as a split, for the
// colour as well as for the lines.
bool ParallelNodeComponent::isMultiContainer() const
{
    return getDataReference().getProperty (PropertyIds::FactoryPath).toString() == "container.multi";
}

// Places the children from left to right, 10 pixels apart, with room for a comment after its
// child. A child at x = 10 that is 200 wide puts the next slot at 220, or at 350 if its comment
// needs 130. A view whose node is gone keeps its old bounds and uses up no slot.
void ParallelNodeComponent::resized()
{
    ContainerComponent::resized();

    const int top = getChildrenTop();
    juce::Point<int> position (10, top);

    for (auto* c : childNodeComponents)
    {
        auto* child = c->getNode();

        if (child == nullptr)
            continue;

        const auto r = getFoldedCanvasBounds (*child, position);
        c->setBounds (r);
        position = { r.getX() + r.getWidth() + juce::roundToInt (getHelpWidth (*child)) + 10, top };
    }
}

int ParallelNodeComponent::getInsertPosition (juce::Point<int> position) const
{
    return findInsertPosition (position, true);
}

// The bar is 5 pixels wide and stands in the gap before the child: for a child at x = 220 it
// covers 213 to 218. An index that names no child, such as the one after the last, puts it at the
// right edge; -1 ends there as well, so a caller has to rule out "none" itself.
juce::Rectangle<float> ParallelNodeComponent::getInsertRuler (int position) const
{
    const float height = (float) (getHeight() - 24);

    if (childNodeComponents.isEmpty())
        return { (float) (getWidth() / 2 - 2), 24.0f, 5.0f, height };

    const int x = juce::isPositiveAndBelow (position, childNodeComponents.size()) ? childNodeComponents[position]->getX() : getWidth();
    return { (float) (x - 7), 24.0f, 5.0f, height };
}

void ParallelNodeComponent::drawParallelChannel (juce::Path& p, int channel) const
{
    const int w = getWidth();
    int top = juce::jmin (getHeight(), headerHeight);
    int rest = getHeight() - top;

    if (isShowingParameters())
    {
        const int m = juce::jmin (rest, parameterStripHeight);
        top += m;
        rest -= m;
    }

    // Input and output rings sit in bands of up to 24 pixels, 5 pixels in from the top and bottom
    // of the free area. With 100 pixels left, l is 90 and the rings lie at top + 17 and top + 83.
    // In a low view the output band shrinks first.
    const float x = (float) (w / 2) + getChannelOffset (channel);
    const int a = juce::jmin (rest, 5);
    const int l = rest - a - juce::jmin (rest - a, 5);
    const int m = juce::jmin (l, 24);
    const float yIn = (float) (top + a + m / 2);
    const int m2 = juce::jmin (l - m, 24);
    const float yOut = (float) (top + a + l - m2 + m2 / 2);

    addRing (p, x, yIn);
    addRing (p, x, yOut);

    // Draws both halves of a child's route, from the input ring to its top and from its bottom to
    // the output ring. The offset is the one within the child, which in a multi differs from the
    // container's.
    const auto connect = [&] (juce::Rectangle<int> b, float offset)
    {
        const float kx = (float) b.getX() + (float) b.getWidth() * 0.5f + offset;
        addLine (p, x, yIn, kx, (float) b.getY());
        addLine (p, kx, (float) b.getBottom(), x, yOut);
    };

    if (! isMultiContainer())
    {
        for (auto* c : childNodeComponents)
            connect (c->getBounds(), getChannelOffset (channel));

        return;
    }

    // A multi hands its channels to the children in order, each taking as many as it has.
    int channelsBefore = 0;

    for (auto* c : childNodeComponents)
    {
        auto* child = c->getNode();
        const int taken = child != nullptr ? child->readNumChannels() : 0;

        // With two children of 2 channels, channel 3 skips the first (0 to 1) and falls into the
        // second (2 to 3) as its channel 1. A null child takes 0 channels, so its range is empty
        // and it is not dereferenced below. A bypassed child still uses up its channels but gets
        // no line, and a channel beyond the children's sum shows only its rings.
        if (channel >= channelsBefore && channel < channelsBefore + taken)
        {
            if (! child->isBypassed())
                connect (c->getBounds(), getChannelOffset (channel - channelsBefore));

            return;
        }

        channelsBefore += taken;
    }
}

void ParallelNodeComponent::paint (juce::Graphics& g)
{
    // Read once and kept, so that the transparency layer begun here is ended under the same
    // condition at the bottom. While the header drags the node, the view is drawn at 30 percent
    // opacity.
    const bool dimmed = getHeader().isDraggingNode();

    if (dimmed)
        g.beginTransparencyLayer (0.3f);

    fillBackground (g, isMultiContainer() ? multiColour : splitColour, 5.0f);
    drawVerticalStripes (g);

    auto* n = getNode();
    const int numChannels = n != nullptr ? n->readNumChannels() : 0;

    // A bypassed container passes nothing through its children: no rings, no lines.
    if (n != nullptr && ! n->isBypassed())
    {
        for (int c = 0; c < numChannels; ++c)
        {
            juce::Path p;
            drawParallelChannel (p, c);
            g.setColour (signalColour);
            g.fillPath (p);
        }
    }

    drawHelp (g);
    drawPositionMarks (g, accentColour.withAlpha ((juce::uint8) 0xcc));

    if (dimmed)
        g.endTransparencyLayer();
}

// ================================================================================ modulation chain

ModChainNodeComponent::ModChainNodeComponent (NodeContainer* container) : ContainerComponent (container)
{
    resized();
}

void ModChainNodeComponent::resized()
{
    ContainerComponent::resized();
    // The flag true gives a child the rectangle it is shown with, its comment included.
    layoutVertically (true);
}

int ModChainNodeComponent::getInsertPosition (juce::Point<int> position) const
{
    return findInsertPosition (position, false);
}

juce::Rectangle<float> ModChainNodeComponent::getInsertRuler (int position) const
{
    return getHorizontalRuler (position);
}

void ModChainNodeComponent::paint (juce::Graphics& g)
{
    fillBackground (g, backgroundColour, 5.0f);
    drawHorizontalStripes (g);
    drawHelp (g);
    drawPositionMarks (g, accentColour.withAlpha ((juce::uint8) 0xcc));
}
} // namespace vennet
