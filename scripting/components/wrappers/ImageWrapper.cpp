/*
 * Keeps an image component in step with its script image and passes mouse events the other way.
 * updateImage() handles the picture, offset, scale and alpha, updateCallbacks() the mouse and
 * popup settings; single property changes pick one of them, and the full refresh also sets the
 * bounds. Both paths share showsPlaceholder, which has to be set along with each image change.
 */
#include "scripting/components/wrappers/ImageWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "pools/MissingImage.h"
#include "scripting/components/controls/ImageComponentWithMouseCallback.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using SI = ScriptingApi::Content::ScriptImage;

// The image component is registered before initAllProperties(), because the helpers look it up
// through getComponent() and return early when it is missing.
ImageWrapper::ImageWrapper (ScriptContentComponent* cc, ScriptImage* image, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* ic = new juce::RealPaintProfiler::Profiled<ImageComponentWithMouseCallback>();
    ic->setName (image->getName().toString());
    ic->addMouseCallbackListener (this);
    setComponent (ic);

    initAllProperties();
}

// The listener is removed while the base class still exists and can give the image component.
ImageWrapper::~ImageWrapper()
{
    if (auto* ic = getImageComponent())
        ic->removeMouseCallbackListener (this);
}

ImageComponentWithMouseCallback* ImageWrapper::getImageComponent() const
{
    return dynamic_cast<ImageComponentWithMouseCallback*> (getComponent());
}

SI* ImageWrapper::getScriptImage() const { return dynamic_cast<SI*> (getScriptComponent()); }

juce::var ImageWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

// No null check is needed here, since both helpers make their own.
void ImageWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    switch (propertyIndex)
    {
        case SI::alpha:
        case SI::fileName:
        case SI::offset:
        case SI::scale: updateImage(); break;
        case SI::allowCallbacks:
        case SI::popupMenuItems:
        case SI::popupOnRightClick: updateCallbacks(); break;
        default: break;
    }
}

void ImageWrapper::updateComponent()
{
    auto* ic = getImageComponent();
    auto* si = getScriptImage();

    if (ic == nullptr || si == nullptr)
        return;

    const auto area = si->getPosition();

    if (si->hasImage())
    {
        updateCallbacks();
        ic->setBounds (area);
        updateImage();
    }
    else
    {
        ic->setBounds (area);
        // The flag set with this placeholder lets updateImage() keep it as long as the size stays
        // the same.
        ic->setImage (createMissingImage (area.getWidth(), area.getHeight()));
        showsPlaceholder = true;
    }

    if (auto* cc = getContentComponent())
        cc->repaint();
}

void ImageWrapper::updateImage()
{
    auto* ic = getImageComponent();
    auto* si = getScriptImage();

    if (ic == nullptr || si == nullptr)
        return;

    if (si->hasImage())
    {
        ic->setImage (si->getImage());
        showsPlaceholder = false;
    }
    else
    {
        // The placeholder is made again only when the size changed: a new one would be another
        // image, and every property change would then redraw.
        const auto area = si->getPosition();
        const auto& shown = ic->getImage();

        // The flag is needed besides the size: a real image of 100 by 50 in an area of 100 by 50
        // would otherwise pass for the placeholder once it is removed. Sizes are compared as at
        // least 1, so an area of 0 by 20 matches a placeholder of 1 by 20.
        if (! showsPlaceholder || shown.getWidth() != juce::jmax (1, area.getWidth()) || shown.getHeight() != juce::jmax (1, area.getHeight()))
        {
            ic->setImage (createMissingImage (area.getWidth(), area.getHeight()));
            showsPlaceholder = true;
        }
    }

    ic->setOffset ((int) property (SI::offset));

    // Compared before the lower bound: a scale below it is stored as the bound, and asking for it
    // again still redraws.
    const double scale = (double) property (SI::scale);

    if (scale != ic->getScale())
    {
        ic->setScale (scale);
        ic->repaint();
    }

    ic->setAlpha ((float) (double) property (SI::alpha));
}

void ImageWrapper::updateCallbacks()
{
    auto* ic = getImageComponent();
    auto* si = getScriptImage();

    if (ic == nullptr || si == nullptr)
        return;

    ic->setAllowCallback (property (SI::allowCallbacks).toString());
    // The image itself takes the clicks and its children do not. This holds at each callback
    // level, so clicks do not fall through to a component beneath it.
    ic->setInterceptsMouseClicks (true, false);
    ic->setPopupMenuItems (si->getPopupMenuItems());
    ic->setUseRightClickForPopup ((bool) property (SI::popupOnRightClick));
}

void ImageWrapper::mouseCallback (const juce::var& callbackObject) { changed (callbackObject); }
} // namespace ovra::ScriptCreatedComponentWrappers
