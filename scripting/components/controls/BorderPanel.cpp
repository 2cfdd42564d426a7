#include "scripting/components/controls/BorderPanel.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"

#include <cmath>

namespace ovra
{
namespace
{
constexpr int closeImageSide = 48;

// Where the close image lives in JUCE's image cache: made once, then shared by every panel.
constexpr juce::int64 closeImageHash = 0x4f76726150616e43LL;

juce::Image makeCloseImage()
{
    juce::Image image (juce::Image::ARGB, closeImageSide, closeImageSide, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (6.0f);

    g.setColour (juce::Colour (0x88000000));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.drawEllipse (area.reduced (1.5f), 3.0f);

    const auto cross = area.reduced (area.getWidth() * 0.3f);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 4.0f);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 4.0f);
    return image;
}
} // namespace

juce::Image BorderPanel::getCloseButtonImage()
{
    auto image = juce::ImageCache::getFromHashCode (closeImageHash);

    if (! image.isValid())
    {
        image = makeCloseImage();
        juce::ImageCache::addImageToCache (image, closeImageHash);
    }

    return image;
}

BorderPanel::BorderPanel (DrawActions::Handler* handler) : drawHandler (handler)
{
    const auto image = getCloseButtonImage();
    closeButton.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                           juce::Colour (0x0cffffff), image, 1.0f, juce::Colour (0x19ffffff));
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);

    jassert (handler != nullptr);

    if (handler != nullptr)
        handler->addDrawActionListener (this);
}

BorderPanel::~BorderPanel()
{
    if (auto* h = drawHandler.get())
        h->removeDrawActionListener (this);

    animation = nullptr;
    closeButton.removeListener (this);
}

void BorderPanel::newPaintActionsAvailable() { repaint (0, 0, getWidth(), getHeight()); }

void BorderPanel::resized()
{
    if (isPopupPanel)
        closeButton.setBounds (getWidth() - closeButtonSize, 0, closeButtonSize, closeButtonSize);
    else
        closeButton.setVisible (false);
}

void BorderPanel::buttonClicked (juce::Button*)
{
    auto* cc = findParentComponentOfClass<ScriptContentComponent>();

    if (cc == nullptr)
        return;

    if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (cc->getScriptComponentFor (this)))
        panel->closeAsPopup();
}

// ------------------------------------------------------------------------------------ painting

juce::Rectangle<float> BorderPanel::getDefaultBoxArea() const
{
    // The border line is centred on the box's edge: half of it lies outside, so the box keeps half
    // a border from the edges.
    float inset = borderSize - borderSize * 0.5f;
    float w = juce::jmax ((float) getWidth() - borderSize, 0.0f);
    float h = juce::jmax ((float) getHeight() - borderSize, 0.0f);

    if (isPopupPanel)
    {
        inset += popupMargin;
        w = juce::jmax (w - 2.0f * popupMargin, 0.0f);
        h = juce::jmax (h - 2.0f * popupMargin, 0.0f);
    }

    // Written so that a size or border that is not a number draws nothing.
    if (! (w > 0.0f && h > 0.0f && inset >= 0.0f) || ! std::isfinite (inset + w + h))
        return {};

    return { inset, inset, w, h };
}

void BorderPanel::paintDefaultBox (juce::Graphics& g)
{
    const auto box = getDefaultBoxArea();

    if (box.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (colour1, 0.0f, 0.0f, colour2, 0.0f, (float) getHeight(), false));
    g.fillRoundedRectangle (box, borderRadius);
    g.setColour (borderColour);
    g.drawRoundedRectangle (box, borderRadius, borderSize);
}

juce::Image BorderPanel::createImageFor (const DrawActions::ActionBase& action)
{
    auto* parent = getParentComponent();

    if (parent != nullptr && action.wantsToDrawOnParent())
    {
        // The parent paints this panel too: while the snapshot is taken, this panel paints nothing.
        const auto previous = isTakingSnapshot;
        isTakingSnapshot = true;
        const auto bounds = getBoundsInParent();
        const auto area = bounds.getIntersection (parent->getLocalBounds());
        auto snapshot = area.isEmpty() ? juce::Image() : parent->createComponentSnapshot (area, true, 1.0f);
        isTakingSnapshot = previous;

        if (area == bounds || isTransformed())
            return snapshot;

        // Partly outside its parent: the parent's pixels go where they lie under the panel, so
        // that the layer's commands meet them in the panel's coordinates.
        juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::NativeImageType());

        if (snapshot.isValid())
        {
            juce::Graphics g (image);
            g.drawImageAt (snapshot, area.getX() - bounds.getX(), area.getY() - bounds.getY());
        }

        return image;
    }

    return juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::NativeImageType());
}

void BorderPanel::paintRecordedActions (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (juce::Colour (0xff000000));

    const auto actions = DrawActions::Handler::getActionListCopy (drawHandler.get());

    bool anyWantsImage = false;

    for (auto* a : actions)
        anyWantsImage = anyWantsImage || a->wantsCachedImage();

    if (! anyWantsImage)
    {
        for (auto* a : actions)
            a->perform (g);

        return;
    }

    // No picture can be made without an area: an action that needs one is left out instead of
    // drawing into an image that has no pixels.
    const bool canMakeImages = getWidth() > 0 && getHeight() > 0;

    for (auto* a : actions)
    {
        if (! a->wantsCachedImage())
        {
            a->perform (g);
            continue;
        }

        if (! canMakeImages)
            continue;

        a->cachedImage = createImageFor (*a);

        if (! a->cachedImage.isValid())
            continue;

        {
            juce::Graphics imageContext (a->cachedImage);
            a->perform (imageContext);
        }

        if (! g.getClipBounds().isEmpty())
        {
            // The picture shows as the layer drew it, whatever colour the commands before it left
            // set; the commands after it find that colour again.
            const juce::Graphics::ScopedSaveState state (g);
            g.setOpacity (1.0f);
            g.drawImageTransformed (a->cachedImage, juce::AffineTransform());
        }
    }
}

void BorderPanel::paint (juce::Graphics& g)
{
    if (isTakingSnapshot)
        return;

    if (auto a = animation)
    {
        // The panel may move the frame or the size on the scripting thread meanwhile.
        const juce::ScopedLock sl (a->lock);
        a->animation->render (g);
        return;
    }

    if (! isUsingCustomPaintRoutine)
        paintDefaultBox (g);
    else
        paintRecordedActions (g);
}
} // namespace ovra
