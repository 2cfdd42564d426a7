/*
 * Places a box with content, close button and arrow in the root tile and keeps it at the attach
 * point. Listener callbacks from the attached component and the content end in updatePosition,
 * which works out the bounds and the arrow that paint draws. Closing takes the same path: the
 * attached component is dropped first, then updatePosition finds none and asks the root to close
 * the popup. The popup may be gone after that call, so the callers touch no member afterwards.
 */
#include "ui/floating_tiles/FloatingTilePopup.h"

#include "ui/look_and_feel/BuiltInImageData.h"
#include "ui/look_and_feel/BuiltInImages.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/OutsideText.h"

namespace ovra
{
namespace
{
// 6 to the left of the content and 18 to its right, of which 12 lie outside the box.
constexpr int horizontalMargin = 24;  // the content's width to the popup's
constexpr int verticalMargin = 36;    // the content's height to the popup's, without a title
constexpr int titleHeight = 20;       // what a title line adds
constexpr int gapAbovePoint = 30;     // between a popup standing above its point and the point

juce::Image closeImage()
{
    return loadCachedImage (builtin_images::closeButton, builtin_images::closeButtonSize);
}
} // namespace

FloatingTilePopup::FloatingTilePopup (juce::Component* c, juce::Component* attached, juce::Point<int> point)
    : attachedComponent (attached), attachPoint (point), content (c)
{
    setColour (fillColourId, juce::Colour (0xF5000000u));
    setColour (outlineColourId, juce::Colour (0x99FFFFFFu));

    // A tile in a popup brings its panel's colours.
    if (auto* tile = dynamic_cast<FloatingTile*> (c))
    {
        if (auto* panel = tile->getCurrentFloatingPanel())
        {
            setColour (fillColourId, panel->getPanelColour (FloatingTileContent::bgColour));
            setColour (outlineColourId, panel->getPanelColour (FloatingTileContent::itemColour3));
        }
    }

    if (content != nullptr)
        addAndMakeVisible (*content);

    const auto image = closeImage();
    // One image serves all three states, with a faint white overlay for hover and a stronger one
    // for pressed. The last argument, an alpha threshold of 0, lets transparent pixels take clicks
    // too.
    closeButton.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                           juce::Colour (0x0CFFFFFFu), image, 1.0f, juce::Colour (0x19FFFFFFu), 0.0f);
    // Added after the content, so the button lies in front of it.
    addAndMakeVisible (closeButton);

    if (content != nullptr)
        content->addComponentListener (this);

    if (attachedComponent != nullptr)
        attachedComponent->addComponentListener (this);

    closeButton.addListener (this);

    const int w = content != nullptr ? content->getWidth() : 0;
    const int h = content != nullptr ? content->getHeight() : 0;
    // A content of 300 x 200 gives 324 x 236, or 324 x 256 with a title.
    setSize (w + horizontalMargin, h + verticalMargin + (hasTitle() ? titleHeight : 0));
}

FloatingTilePopup::~FloatingTilePopup()
{
    closeButton.removeListener (this);

    // Listeners go before the content is deleted, so its destruction calls nothing back into this
    // half-destroyed popup.
    if (content != nullptr)
        content->removeComponentListener (this);

    dropAttachedComponent();
    content.reset();
}

bool FloatingTilePopup::hasTitle() const
{
    if (content == nullptr)
        return false;

    bool found = false;

    // Skips the space and the codes 9 to 13 (tab to carriage return): a name of blanks gives no
    // title line, " A" gives one.
    ovra::OutsideText::forEachCharacter (content->getName(), [&found] (juce::juce_wchar ch)
                                         { found = found || (ch != ' ' && (ch < 9 || ch > 13)); });

    return found;
}

void FloatingTilePopup::dropAttachedComponent()
{
    if (attachedComponent != nullptr)
        attachedComponent->removeComponentListener (this);

    attachedComponent = nullptr;
}

void FloatingTilePopup::detachFromComponent()
{
    dropAttachedComponent();
    updatePosition(); // closes (and deletes) the popup
}

void FloatingTilePopup::closePopupAroundLater (juce::Component* insidePopup)
{
    juce::Component::SafePointer<juce::Component> safe (insidePopup);

    // The safe pointer turns null if the component dies before the call runs, and the popup is
    // looked up only then, so a component moved elsewhere closes the popup it is in at that time.
    juce::MessageManager::callAsync ([safe] {
        if (safe == nullptr)
            return;

        if (auto* popup = safe->findParentComponentOfClass<FloatingTilePopup>())
            popup->detachFromComponent();
    });
}

void FloatingTilePopup::updatePosition()
{
    auto* root = findParentComponentOfClass<FloatingTile>();

    if (root == nullptr)
        return;

    if (attachedComponent == nullptr)
    {
        // Deletes this popup: nothing of it after this call.
        root->showComponentInRootPopup (nullptr, nullptr, {});
        return;
    }

    const auto p = root->getLocalPoint (attachedComponent.getComponent(), attachPoint);
    const int w = getWidth(), h = getHeight();
    const int half = w / 2;

    // Centred on the point, but kept inside the root. In a root 800 wide, a popup 200 wide at
    // point x 750 has no room for its right half (100 against 50), so x is 600 and the arrow sits
    // at 150.
    const int x = half < root->getWidth() - p.x ? juce::jmax (0, p.x - half) : juce::jmax (0, root->getWidth() - w);
    arrowX = p.x - x;

    int y;

    if (h < root->getHeight() - p.y)
    {
        arrowAtBottom = false;
        y = p.y;
    }
    else
    {
        arrowAtBottom = true;
        // In a root 600 high, a popup 200 high at point y 500 does not fit below, so y is 500 -
        // 200 - 30 = 270. A result of 0 may mean the popup was pushed down over its point, so the
        // arrow is dropped.
        y = juce::jmax (0, p.y - h - gapAbovePoint);

        if (y == 0)
            arrowX = -1;
    }

    setBounds (x, y, w, h);
    // setBounds calls resized only when the size changes, and the arrow can move while the bounds
    // stay the same, so layout and repaint are both requested here.
    resized();
    repaint();
}

void FloatingTilePopup::resized()
{
    // The 24 pixel button is centred on the top right corner of the box, which lies 12 in from
    // both edges.
    closeButton.setBounds (getWidth() - 24, 0, 24, 24);

    if (content != nullptr)
        content->setTopLeftPosition (6, hasTitle() ? 38 : 18);
}

void FloatingTilePopup::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (findColour (fillColourId));

    if (arrowX <= 0)
    {
        g.fillRoundedRectangle (0.0f, 12.0f, w - 12.0f, h - 24.0f, 5.0f);
        g.setColour (juce::Colour (0x99FFFFFFu));
        g.drawRoundedRectangle (1.0f, 13.0f, w - 14.0f, h - 26.0f, 5.0f, 2.0f);
    }
    else
    {
        const float a = (float) arrowX;
        const float half = juce::MathConstants<float>::halfPi, pi = juce::MathConstants<float>::pi;
        // The outline runs clockwise from the top left, with arc angles measured from twelve
        // o'clock. The box keeps 12 free at the top and bottom, where the arrow, 24 wide at its
        // base, finds its room.
        juce::Path box;
        box.startNewSubPath (6.0f, 12.0f);

        if (! arrowAtBottom)
        {
            box.lineTo (a - 12.0f, 12.0f);
            box.lineTo (a, 0.0f);
            box.lineTo (a + 12.0f, 12.0f);
        }

        box.lineTo (w - 17.0f, 12.0f);
        box.addCentredArc (w - 17.0f, 17.0f, 5.0f, 5.0f, 0.0f, 0.0f, half);
        box.lineTo (w - 12.0f, h - 17.0f);
        box.addCentredArc (w - 17.0f, h - 17.0f, 5.0f, 5.0f, 0.0f, half, pi);

        if (arrowAtBottom)
        {
            box.lineTo (a + 12.0f, h - 12.0f);
            box.lineTo (a, h - 1.0f);
            box.lineTo (a - 12.0f, h - 12.0f);
        }

        box.lineTo (6.0f, h - 12.0f);
        box.addCentredArc (6.0f, h - 17.0f, 5.0f, 5.0f, 0.0f, pi, pi + half);
        box.lineTo (1.0f, 17.0f);
        box.addCentredArc (6.0f, 17.0f, 5.0f, 5.0f, 0.0f, pi + half, 2.0f * pi);
        box.closeSubPath();

        g.fillPath (box);
        g.setColour (findColour (outlineColourId));
        g.strokePath (box, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (hasTitle())
    {
        g.setColour (juce::Colours::white);
        g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
        g.drawText (content->getName(), 0, 15, getWidth(), 20, juce::Justification::centred, false);
    }
}

void FloatingTilePopup::buttonClicked (juce::Button*)
{
    detachFromComponent();
}

void FloatingTilePopup::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Only a resize of the content counts: resized moves the content itself, and reacting to that
    // move would lead back into updatePosition.
    if (&c == attachedComponent.getComponent())
    {
        updatePosition();
    }
    else if (&c == content.get() && wasResized)
    {
        // A content that resizes itself: 56 whatever the title, unlike the first size.
        setSize (content->getWidth() + horizontalMargin, content->getHeight() + verticalMargin + titleHeight);
        updatePosition();
    }
}

void FloatingTilePopup::componentBeingDeleted (juce::Component& c)
{
    // JUCE tells listeners before it clears safe pointers, so the comparison still matches, and
    // the pointer must be dropped by hand for updatePosition to see null.
    if (&c != attachedComponent.getComponent())
        return;

    dropAttachedComponent();
    updatePosition(); // closes (and deletes) the popup
}
} // namespace ovra
