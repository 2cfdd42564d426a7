/*
 * Draws the strip from which a modulation connection is dragged, and a variant that also plots the
 * source's recent signal. Both reach their node through getSourceNode(), which searches the
 * enclosing node component and keeps a weak reference. A right click opens the target editor in
 * the canvas scroller, and a drag hands the node's ID to the outermost drag container. In the
 * plotter, the timer copies the history, rebuilds the bars and requests a repaint once enough new
 * signal has arrived, so paint() only draws prepared rectangles.
 */
#include "nodegraph/editor/ModulationSourceComponents.h"

#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/MacroPropertyEditor.h"
#include "nodegraph/editor/NodeComponent.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>

namespace vennet
{
namespace
{
juce::Font stripFont()
{
    return ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenBold, 14.0f);
}

const juce::Colour frameColour = juce::Colours::white.withAlpha ((juce::uint8) 0x19);
} // namespace

// ============================================================================== drag strip

ModulationSourceBaseComponent::ModulationSourceBaseComponent (ovra::PooledUIUpdater* updater)
    : ovra::PooledUIUpdater::SimpleTimer (updater, true)
{
}

ModulationSourceBaseComponent::~ModulationSourceBaseComponent() = default;

ModulationSourceNode* ModulationSourceBaseComponent::getSourceNode()
{
    // The search runs only while nothing is stored. A deleted node turns the weak reference null,
    // and the next call searches again; a node of another kind is never stored, so the result
    // stays null.
    if (sourceNode == nullptr)
        if (auto* nc = findParentComponentOfClass<NodeComponent>())
            if (auto* source = dynamic_cast<ModulationSourceNode*> (nc->getNode()))
                sourceNode = source;

    return dynamic_cast<ModulationSourceNode*> (sourceNode.get());
}

juce::var ModulationSourceBaseComponent::createDragDescription()
{
    auto* source = getSourceNode();

    if (source == nullptr)
        return {};

    // The var returned below takes a counted reference to the object, so it needs no delete.
    auto* o = new juce::DynamicObject();
    o->setProperty (PropertyIds::ID, source->readId());
    o->setProperty (PropertyIds::ModulationTarget, true);
    return juce::var (o);
}

juce::Image ModulationSourceBaseComponent::createDragImage()
{
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    juce::Graphics g (image);
    g.fillAll (dragImageColour);

    if (auto* source = getSourceNode())
    {
        g.setColour (juce::Colours::black);
        g.setFont (stripFont());
        g.drawText (source->readId(), juce::Rectangle<int> (0, 0, 128, 48), juce::Justification::centred, true);
    }

    return image;
}

void ModulationSourceBaseComponent::mouseDown (const juce::MouseEvent& e)
{
    // The editor of the node's targets opens only inside a canvas scroller, which hosts the
    // editor's popups; without one a right click does nothing.
    if (! e.mods.isRightButtonDown())
        return;

    auto* scroller = findParentComponentOfClass<DspNetworkGraph::ScrollableParent>();
    auto* source = getSourceNode();

    if (scroller == nullptr || source == nullptr)
        return;

    auto* editor = new MacroPropertyEditor (source, source->getValueTree(), PropertyIds::ModulationTargets);
    editor->setName ("Edit Modulation Targets");
    // The strip's bounds are converted to the scroller's coordinates, since the two components do
    // not share an origin.
    scroller->setCurrentModalWindow (editor, scroller->getLocalArea (this, getLocalBounds()));
}

void ModulationSourceBaseComponent::mouseDrag (const juce::MouseEvent&)
{
    if (getSourceNode() == nullptr)
        return;

    // The drag belongs to the outermost container: the library looks for drop targets only
    // inside the container that runs the drag, and a modulation target may be any knob of the
    // network, not only one beside the source.
    juce::DragAndDropContainer* container = nullptr;

    // The loop does not stop at the first match: each container further out replaces the previous
    // one, so the last one found is the outermost.
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* d = dynamic_cast<juce::DragAndDropContainer*> (p))
            container = d;

    // Mouse drag events keep coming while the button is held, so a drag that is already running
    // must not be started again.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    container->startDragging (createDragDescription(), this, juce::ScaledImage (createDragImage()), false);
}

void ModulationSourceBaseComponent::paint (juce::Graphics& g)
{
    g.setColour (frameColour);
    g.drawRect (getLocalBounds(), 1);
    g.setFont (stripFont());
    g.drawText ("Drag to modulation target", getLocalBounds(), juce::Justification::centred, true);
}

// ================================================================================= plotter

ModulationSourcePlotter::ModulationSourcePlotter (ovra::PooledUIUpdater* updater)
    : ModulationSourceBaseComponent (updater), buffer (1, bufferSize)
{
    setOpaque (true);
    setSize (0, defaultHeight);
    // A new AudioBuffer holds undefined samples. Clearing it also sets the flag that rebuildBars()
    // reads to draw silence before any history has arrived.
    buffer.clear();
}

ModulationSourcePlotter::~ModulationSourcePlotter() = default;

// JUCE calls this for changes anywhere up the parent chain. Until the plotter sits inside a
// source's node component there is no source, and nothing is requested.
void ModulationSourcePlotter::parentHierarchyChanged()
{
    // A source records only once a display asks: from the moment the plotter is shown.
    if (auto* source = getSourceNode())
        source->requestHistory (bufferSize);
}

void ModulationSourcePlotter::timerCallback()
{
    auto* source = getSourceNode();

    if (source == nullptr)
        return;

    // The plot works on every second tick.
    const bool wasSkipping = skipTick;
    // The flag starts as false, so the first tick only flips it and the second one does the work.
    skipTick = ! skipTick;

    if (! wasSkipping)
        return;

    const int numNew = source->fillAnalysisBuffer (buffer);
    const int w = getWidth() - 4;
    const int perColumn = bufferSize / juce::jmax (1, w);
    // New samples are converted to plot columns. At a width of 260, w is 256 and a column covers
    // 256 samples, so 1280 new samples add 5 columns. The lower limit of 1 above avoids a division
    // by zero before the owner has set a width.
    pendingPixels += (float) numNew / (float) perColumn;

    rebuildBars();

    if (pendingPixels > 4.0f)
    {
        // The remainder is kept, so no signal is lost from the count: 5 pending columns trigger a
        // repaint and leave 1. Exactly 4 do not trigger one yet.
        pendingPixels = std::fmod (pendingPixels, 4.0f);
        ++numRepaintRequests;
        repaint();
    }
}

void ModulationSourcePlotter::rebuildBars()
{
    bars.clear();

    const int w = getWidth() - 4;

    if (w <= 0)
        return;

    // Rounding down keeps every read inside the buffer: 300 columns of 218 samples cover 65400 of
    // the 65536.
    const int perColumn = bufferSize / w;
    const float h = (float) juce::jmax (0, getHeight() - 4);
    const bool clear = buffer.hasBeenCleared();
    const float* data = buffer.getReadPointer (0);
    bars.ensureStorageAllocated (w);

    for (int x = 0; x < w; ++x)
    {
        float v = 0.0f;

        if (! clear)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (data + x * perColumn, perColumn);
            // The peak counts regardless of sign: a range from -0.8 to 0.5 gives 0.8. Anything
            // louder than full scale is held at 1 so that the bar stays inside the frame.
            v = juce::jlimit (0.0f, 1.0f, juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd())));
        }

        // Not a number counts as nothing.
        if (! std::isfinite (v))
            v = 0.0f;

        // Bars grow upwards from the bottom edge. At the default height h is 56, so v = 0.5 gives
        // a top of 2 + 56 - 28 = 30 and a height of 28, ending at 58. The columns never overlap,
        // so no merging is needed.
        bars.addWithoutMerging ({ (float) (x + 2), 2.0f + h - v * h, 1.0f, v * h });
    }
}

void ModulationSourcePlotter::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it has to fill its whole area itself with a solid
    // colour.
    g.fillAll (juce::Colour (0xff333333));
    g.setColour (juce::Colour (0xff999999));
    g.fillRectList (bars);
    // The base class paints last, which puts the frame and the text on top of the bars.
    ModulationSourceBaseComponent::paint (g);
}
} // namespace vennet
