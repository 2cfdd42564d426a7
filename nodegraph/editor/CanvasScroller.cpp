/*
 * Shows a network's canvas in a viewport that can be zoomed, and lays one popup window at a time
 * over it. Opening runs through setCurrentModalWindow, which wraps the popup in a Holder above the
 * Dark veil, centres it and hands it a blurred snapshot of the scroller. The Holder passes its
 * bounds to the veil whenever it is placed or dragged, and a click on the veil calls back into the
 * scroller to close the window. Holder and veil find the scroller through their parents, so those
 * steps do nothing while they are detached. Resizing and zooming both end in centerCanvas.
 */
#include "nodegraph/editor/CanvasScroller.h"

#include "nodegraph/editor/KeyboardPopup.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace vennet
{
using ScrollableParent = DspNetworkGraph::ScrollableParent;

// --------------------------------------------------------------------------------------------- veil

void ScrollableParent::Dark::paint (juce::Graphics& g)
{
    g.fillAll (veilColour);
    g.setColour (markColour);
    g.fillRoundedRectangle (markedArea, 2.0f);
    juce::DropShadow (shadowColour, 40, {}).drawForRectangle (g, holderArea);
}

void ScrollableParent::Dark::mouseDown (const juce::MouseEvent&)
{
    // Closing from this callback is possible because the veil is a member of the scroller: it is
    // taken out of the component tree but not deleted while its own mouseDown runs.
    if (auto* scroller = findParentComponentOfClass<ScrollableParent>())
        scroller->setCurrentModalWindow (nullptr, {});
}

// ------------------------------------------------------------------------------------------- holder

ScrollableParent::Holder::Holder (juce::Component* c, juce::Rectangle<int> area) : targetArea (area), content (c)
{
    addAndMakeVisible (content.get());
    content->addComponentListener (this);
    // The extras mirror the margins in resized(): a 300 x 200 popup gives a 320 x 252 frame, and
    // resized() then puts the popup at (10, 42) with 300 x 200 again. Changing one side without
    // the other would change the popup's size on opening.
    setSize (content->getWidth() + extraWidth, content->getHeight() + extraHeight);
}

ScrollableParent::Holder::~Holder()
{
    content->removeComponentListener (this);
}

void ScrollableParent::Holder::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);

    g.fillAll (fillColour);

    const auto titleBar = juce::Rectangle<int> (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, juce::jmin (getHeight(), titleHeight) - 2));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    g.drawRect (getLocalBounds(), 1);
    g.fillRect (titleBar);

    g.setColour (titleColour);
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenBold, 16.0f));
    g.drawText (content->getName(), titleBar, juce::Justification::centred, true);
}

void ScrollableParent::Holder::resized()
{
    const int t = juce::jmin (getHeight(), titleHeight);
    content->setBounds (10, t + 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - t - 20));
}

void ScrollableParent::Holder::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void ScrollableParent::Holder::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, nullptr);
    updateArea();
}

void ScrollableParent::Holder::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c != content.get() || ! wasResized)
        return;

    // This resizes the popup's own parent, whose resized() sets the popup's bounds again. As the
    // size comes out the same, the listener is told of a move at most and returns above instead of
    // looping.
    setSize (content->getWidth() + extraWidth, content->getHeight() + extraHeight);
    updatePosition();

    // The blurred copy of what lies behind was taken at the old size.
    if (auto* scroller = findParentComponentOfClass<ScrollableParent>())
        scroller->updateModalBackground();
}

void ScrollableParent::Holder::updatePosition()
{
    if (auto* p = getParentComponent())
        setTopLeftPosition ((p->getWidth() - getWidth()) / 2, (p->getHeight() - getHeight()) / 2);

    placed = true;
    updateArea();
}

void ScrollableParent::Holder::updateArea()
{
    if (auto* scroller = findParentComponentOfClass<ScrollableParent>())
    {
        auto& dark = scroller->getDark();
        dark.holderArea = getBoundsInParent();
        dark.markedArea = targetArea.toFloat();
        dark.repaint();
    }
}

void ScrollableParent::Holder::setBackground (juce::Image image)
{
    background = image;

    if (background.isValid())
    {
        // A blur radius of 60 on a 7 x 7 kernel gives almost equal weights, so this comes close to
        // a plain average of the surrounding pixels.
        juce::ImageConvolutionKernel kernel (7);
        kernel.createGaussianBlur (60.0f);
        kernel.applyToImage (background, background, background.getBounds());
    }

    repaint();
}

// ----------------------------------------------------------------------------------------- scroller

ScrollableParent::ScrollableParent (DspNetwork* network) : viewport (juce::String())
{
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (new DspNetworkGraph (network), true);
    addChildComponent (dark);
    openGLContext.attachTo (*this);
    setOpaque (true);
}

ScrollableParent::~ScrollableParent()
{
    // The context draws this component and its children, so it is detached before any of them is
    // destroyed.
    openGLContext.detach();
    currentModalWindow.reset();
}

DspNetworkGraph* ScrollableParent::getGraph() const
{
    return dynamic_cast<DspNetworkGraph*> (viewport.getViewedComponent());
}

void ScrollableParent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void ScrollableParent::resized()
{
    viewport.setBounds (getLocalBounds());
    dark.setBounds (getLocalBounds());
    centerCanvas();
}

void ScrollableParent::centerCanvas()
{
    auto* canvas = viewport.getViewedComponent();

    if (canvas == nullptr)
        return;

    // The size the canvas shows at the zoom: its bounds with its scale applied.
    const auto shown = canvas->getBoundsInParent();
    // The viewport itself is moved, not the canvas, whose position belongs to the viewport's
    // scrolling. An 800-pixel canvas at zoom 0.5 shows 400 pixels, so in a 1000-pixel scroller x
    // is 300; a canvas at least as wide as the scroller gives 0.
    const int cw = shown.getWidth();
    const int ch = shown.getHeight();
    const int x = cw < getWidth() ? (getWidth() - cw) / 2 : 0;
    const int y = ch < getHeight() ? (getHeight() - ch) / 2 : 0;
    viewport.setTopLeftPosition (x, y);
}

void ScrollableParent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! (e.mods.isCtrlDown() || e.mods.isCommandDown()))
        return;

    // Only the sign of deltaY counts, one step per event: from 1.0 down to 0.15 takes 43 events,
    // the last one cut off by the limit.
    zoomFactor += wheel.deltaY > 0.0f ? zoomStep : -zoomStep;
    zoomFactor = juce::jlimit (minZoom, maxZoom, zoomFactor);

    if (auto* canvas = viewport.getViewedComponent())
        canvas->setTransform (juce::AffineTransform::scale (zoomFactor));

    centerCanvas();
}

void ScrollableParent::setCurrentModalWindow (juce::Component* newComponent, juce::Rectangle<int> targetArea)
{
    currentModalWindow.reset();

    if (newComponent != nullptr)
    {
        if (dark.getParentComponent() != this)
            addChildComponent (dark);

        // The veil goes to the front first and the frame is added after it, which leaves the frame
        // on top and able to receive clicks.
        dark.toFront (false);
        currentModalWindow = std::make_unique<Holder> (newComponent, targetArea);
        addAndMakeVisible (currentModalWindow.get());
        currentModalWindow->updatePosition();

        updateModalBackground();

        dark.holderArea = currentModalWindow->getBounds();
        // Focus is taken after the snapshot, since that hides the frame for a moment and a hidden
        // component cannot keep the keyboard focus.
        currentModalWindow->grabKeyboardFocus();
    }
    else
    {
        removeChildComponent (&dark);

        if (auto* canvas = viewport.getViewedComponent())
            canvas->grabKeyboardFocus();

        dark.holderArea = {};
    }

    dark.markedArea = targetArea.toFloat();
    dark.repaint();
    dark.setVisible (currentModalWindow != nullptr);
}

void ScrollableParent::updateModalBackground()
{
    if (currentModalWindow == nullptr)
        return;

    // What lies behind the frame, without the frame and the veil.
    const bool veilShown = dark.isVisible();
    // The previous visibility is put back afterwards because a window that is just opening has its
    // veil still hidden; setCurrentModalWindow shows it at the end.
    dark.setVisible (false);
    currentModalWindow->setVisible (false);
    const auto area = currentModalWindow->getBounds().getIntersection (getLocalBounds());
    auto snapshot = area.isEmpty() ? juce::Image() : createComponentSnapshot (area, true, 1.0f);
    currentModalWindow->setVisible (true);
    dark.setVisible (veilShown);
    currentModalWindow->setBackground (snapshot);
}

void ScrollableParent::closeModalWindowIfShowing (const juce::Component* content)
{
    if (content != nullptr && currentModalWindow != nullptr && currentModalWindow->getContent() == content)
        setCurrentModalWindow (nullptr, {});
}

std::unique_ptr<ScrollableParent> createNetworkEditor (DspNetwork* network)
{
    // The canvas's "N" and clicks on a container's free area open the node search popup.
    KeyboardPopup::installAsCreatePopup();
    return std::make_unique<ScrollableParent> (network);
}
} // namespace vennet
