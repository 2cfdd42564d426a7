/*
 * Shows a markdown text as a picture in a call-out box when a small button is clicked, and keeps
 * that button beside another component. The button owns the renderer; each popup draws from it
 * into its own image and holds it only weakly, so an open popup can outlive the button. The button
 * listens to its owner to copy place and visibility, and to delete itself when the owner goes.
 * Text and font size can change at any time, but a popup needs the renderer that the first text
 * creates.
 */
#include "docs/help/MarkdownHelpButton.h"

#include "ui/buttons/PathFactory.h"

#include "docs/renderer/MarkdownRenderer.h"

#include <cmath>

namespace ovra
{
// ------------------------------------------------------------------------------------ help

MarkdownHelpButton::MarkdownHelp::MarkdownHelp (MarkdownRenderer* r, int lineWidth)
    : renderer (r), width (juce::jlimit (1, maxImageSide, lineWidth))
{
    render();
}

// Runs once from the constructor and again after a listing expands. Width 400 and a laid-out
// height of 250.3 give a 400 x 251 image and a 440 x 291 component; without a renderer only the
// margins remain, 40 x 40.
void MarkdownHelpButton::MarkdownHelp::render()
{
    img = {};
    textHeight = 0.0f;

    if (auto* r = renderer.get())
    {
        const auto h = r->getHeightForWidth ((float) width);
        // A height that is NaN, infinite or negative counts as zero, because converting such a
        // float to int below would be undefined or give a useless image size.
        textHeight = std::isfinite (h) && h > 0.0f ? h : 0.0f;

        // The picture stops at maxImageHeight: one picture of a text of a hundred thousand lines
        // would be millions of pixels high.
        const auto height = (int) std::ceil (juce::jmin (textHeight, (float) maxImageHeight));

        if (height > 0)
        {
            img = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (img);
            // The text gets its full laid-out height even when the image is shorter, so a cut text
            // keeps its scale and loses only its lower end.
            r->draw (g, { 0.0f, 0.0f, (float) width, textHeight }, img.getBounds());
        }
    }

    setSize (img.getWidth() + 2 * margin, img.getHeight() + 2 * margin);
}

void MarkdownHelpButton::MarkdownHelp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));

    if (img.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (img, margin, margin);
}

void MarkdownHelpButton::MarkdownHelp::mouseDown (const juce::MouseEvent& e)
{
    // The picture is painted at (margin, margin), so the click is moved back by that much: (30,
    // 50) in the component is (10, 30) in the picture.
    if (auto* r = renderer.get(); r != nullptr && r->expandListingAt (e.getPosition() - juce::Point<int> (margin, margin), img.getBounds().toFloat()))
    {
        render();
        repaint();
        return;
    }

    // The search climbs through all parents, so the box is also found when a viewport lies in
    // between.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

// ------------------------------------------------------------------------------------ button

MarkdownHelpButton::MarkdownHelpButton()
    : juce::ShapeButton ("?", juce::Colours::white.withAlpha ((juce::uint8) 0xb3), juce::Colours::white, juce::Colours::white)
{
    setShape (createHelpIcon(), false, true, false);
    setWantsKeyboardFocus (false);
    setSize (buttonSize, buttonSize);
    addListener (this);
}

MarkdownHelpButton::~MarkdownHelpButton()
{
    // Null when the owner is already gone or componentBeingDeleted has cleared it; then there is
    // nothing to unregister from.
    if (auto* o = owner.getComponent())
        o->removeComponentListener (this);

    removeListener (this);
}

MarkdownHelpButton* MarkdownHelpButton::createAndAttachToComponent (juce::Component* component, const juce::String& markdownText)
{
    auto* b = new MarkdownHelpButton();
    b->attachTo (component, AboveTopRight);
    b->setHelpText (markdownText);
    b->setPopupWidth (defaultPopupWidth);
    return b;
}

void MarkdownHelpButton::attachTo (juce::Component* componentToAttachTo, int attachmentType)
{
    // Without this the button would still follow the previous owner and be deleted along with it.
    if (auto* old = owner.getComponent())
        old->removeComponentListener (this);

    owner = componentToAttachTo;
    attachment = attachmentType;

    if (componentToAttachTo == nullptr)
        return;

    if (auto* p = componentToAttachTo->getParentComponent())
        p->addAndMakeVisible (this);

    // Has to come after addAndMakeVisible, which would otherwise show the button beside a hidden
    // owner.
    setVisible (componentToAttachTo->isVisible());
    componentToAttachTo->addComponentListener (this);
    updatePosition();
}

// For bounds (100, 50, 200, 30), InsideRight gives x = 100 + 200 - 20 + 2 = 282 and y = 50 + 7 =
// 57. With a width of only 10 the inset shrinks to 10, and InsideLeft and InsideRight both give x
// = 97, centring the button over the narrow owner. On false, topLeft is left untouched.
bool MarkdownHelpButton::getTopLeftFor (int attachmentType, juce::Rectangle<int> b, juce::Point<int>& topLeft) noexcept
{
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const auto inset = juce::jmin (w, 20);
    const auto middleY = y + (h - buttonSize) / 2;

    switch (attachmentType)
    {
        case CentredOnOwner: topLeft = { x + (w - buttonSize) / 2, middleY }; return true;
        case InsideLeft: topLeft = { w < 20 ? x + (inset - buttonSize) / 2 : x + 2, middleY }; return true;
        case InsideRight: topLeft = { x + w - inset + (inset - buttonSize) / 2, middleY }; return true;
        case AboveTopRight: topLeft = { x + w - buttonSize, y - buttonSize }; return true;
        case LeftOfOwner: topLeft = { x - 20, y + 2 }; return true;
        default: return false;
    }
}

void MarkdownHelpButton::updatePosition()
{
    auto* o = owner.getComponent();

    if (o == nullptr)
        return;

    juce::Point<int> topLeft;

    // The owner's bounds are in its parent's coordinates, which are the button's own too as its
    // sibling, so no conversion is needed.
    if (getTopLeftFor (attachment, o->getBoundsInParent(), topLeft))
        setBounds (topLeft.x, topLeft.y, buttonSize, buttonSize);
}

void MarkdownHelpButton::componentMovedOrResized (juce::Component&, bool, bool) { updatePosition(); }

void MarkdownHelpButton::componentVisibilityChanged (juce::Component& component) { setVisible (component.isVisible()); }

void MarkdownHelpButton::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    // Cleared before the delete, so the destructor does not unregister a second time.
    owner = nullptr;

    if (auto* p = getParentComponent())
        p->removeChildComponent (this);

    // Must stay the last statement: no member may be touched after it.
    delete this;
}

// ------------------------------------------------------------------------------------ text

void MarkdownHelpButton::createRenderer()
{
    renderer = std::make_unique<MarkdownRenderer> (juce::String(), nullptr);
    renderer->setStyleData (getTextStyle());
    renderer->setBaseFontSize (fontSize);
}

MarkdownLayout::StyleData MarkdownHelpButton::getTextStyle() const
{
    // Help texts read smaller than pages: the button's own size replaces the style's.
    auto s = styleData;
    s.fontSize = fontSize;
    return s;
}

void MarkdownHelpButton::setHelpText (const juce::String& markdownText)
{
    if (renderer == nullptr)
        createRenderer();

    renderer->setNewText (markdownText);

    // A renderer starts with the base provider, so this one is discarded by its id: however often
    // the text changes, one base provider stays.
    renderer->setImageProvider (new MarkdownParser::ImageProvider (renderer.get()));

    // Parses the new text again in the button's style (an empty text stays parsed as it is).
    renderer->setStyleData (getTextStyle());
}

void MarkdownHelpButton::setFontSize (float newSize)
{
    if (! std::isfinite (newSize))
        return;

    // Kept even while there is no renderer, since createRenderer reads it later.
    fontSize = MarkdownLayout::StyleData::clampFontSize (newSize);

    if (renderer != nullptr)
        renderer->setStyleData (getTextStyle());
}

// ------------------------------------------------------------------------------------ popup

void MarkdownHelpButton::buttonClicked (juce::Button*)
{
    if (renderer == nullptr)
        return;

    if (auto* shown = currentPopup.getComponent())
    {
        shown->dismiss();
        return;
    }

    auto help = std::make_unique<MarkdownHelp> (renderer.get(), popupWidth);
    std::unique_ptr<juce::Component> content;

    // The height compared includes both margins: a 660-pixel text just fits without scrolling, a
    // 1000-pixel one makes 1040 and gets the viewport.
    if (help->getHeight() > maxPopupHeight)
    {
        auto viewport = std::make_unique<juce::Viewport>();
        viewport->setScrollBarsShown (true, false);
        // Room for the scroll bar is added so that it does not cover the text. The width has to be
        // read before release() empties the pointer; from then on the viewport owns the help
        // component.
        const auto width = help->getWidth() + viewport->getScrollBarThickness();
        viewport->setViewedComponent (help.release(), true);
        viewport->setSize (width, maxPopupHeight);
        content = std::move (viewport);
    }
    else
    {
        content = std::move (help);
    }

    auto* top = getTopLevelComponent();
    // The box becomes a child of the top-level component, so the area it points at must be in that
    // component's coordinates.
    const auto area = top->getLocalArea (this, getLocalBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, top);

    box.setWantsKeyboardFocus (! ignoreKeyStrokes);

    if (! ignoreKeyStrokes)
        box.grabKeyboardFocus();

    // A safe pointer that turns null once the box deletes itself, so the next click opens a new
    // popup instead of dismissing a dead one.
    currentPopup = &box;
}

// ------------------------------------------------------------------------------------ icon

juce::Path MarkdownHelpButton::createHelpIcon() { return createHelpIconPath(); }
} // namespace ovra
