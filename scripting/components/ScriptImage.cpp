/*
 * Fetches an image from the main image pool by its reference string and keeps it through a pool
 * handle that changes together with "fileName". Script calls and property edits both end in
 * setImageFile, which exchanges the handle and then writes the property. Readers use getImage,
 * which falls back to a placeholder when the handle holds nothing valid.
 */
#include "scripting/components/ScriptImage.h"

#include "pools/MissingImage.h"
#include "pools/PoolReference.h"
#include "scripting/components/ComponentImages.h"

namespace ovra
{
using ImageClass = ScriptingApi::Content::ScriptImage;

ImageClass::ScriptImage (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 50, 50)
{
    addProperty ("alpha", 1.0, SliderEditor, 0.0, 1.0, 0.01);
    addProperty ("fileName", "", FileEditor);
    addProperty ("offset", 0);
    addProperty ("scale", 1.0);
    addProperty ("allowCallbacks", false, ChoiceEditor);
    addProperty ("popupMenuItems", "", TextBlockEditor);
    addProperty ("popupOnRightClick", true, ToggleEditor);
    // Properties are addressed by enum index, so the addProperty calls follow the order of the
    // enum. This debug check compares the count alone; two swapped calls would pass it.
    jassert (getNumPropertyIds() == numProperties);

    priorityProperties.add ("fileName");
    setDefaultValue (saveInPreset, false);

    // Inside a constructor this virtual call runs the version of this class, not that of a derived
    // one.
    deactivateUnsupportedProperties();

    // A stored image is loaded again.
    initPropertyFromTreeOrDefault (fileName);

    addFunction ("setImageFile", [] (ApiClass* a, juce::var reference, juce::var) -> juce::var
                 {
                     static_cast<ImageClass*> (a)->setImageFile (reference.toString());
                     return juce::var::undefined();
                 });
    addFunction ("setAlpha", [] (ApiClass* a, juce::var newAlpha) -> juce::var
                 {
                     static_cast<ImageClass*> (a)->setAlpha ((float) newAlpha);
                     return juce::var::undefined();
                 });
}

ImageClass::~ScriptImage()
{
    image = {};
}

void ImageClass::deactivateUnsupportedProperties()
{
    for (auto* id : { "bgColour", "itemColour", "itemColour2", "max", "min", "defaultValue", "textColour", "macroControl", "linkedTo" })
        deactivatedProperties.addIfNotAlreadyThere (id);
}

void ImageClass::setImageFile (const juce::String& reference)
{
    if (reference.isEmpty())
    {
        image = {};
        setScriptObjectPropertyByIndex (fileName, "", juce::sendNotification);
        return;
    }

    auto* mc = getMainControllerOfContent();
    const PoolReference ref (mc, reference, PoolFileHandler::Images);
    // The old handle is let go before the lookup, so a failed lookup cannot leave the previous
    // picture beside the new file name.
    image = {};

    // Expansions have no pools of their own here: every reference is served by the main pool. A
    // reference the pool cannot find leaves the handle empty (the pool reports it).
    if (auto* pool = ComponentImages::getMainImagePool (mc))
        image = pool->loadFromReference (ref, ImagePool::FindOrLoadWeak);

    setScriptObjectPropertyByIndex (fileName, reference, juce::sendNotification);
}

void ImageClass::setAlpha (float newAlpha)
{
    applyScriptObjectProperty (getPropertyId (alpha), (double) newAlpha, juce::sendNotification);
}

bool ImageClass::hasImage() const
{
    // A handle can be empty, or hold an image object without pixels; both count as no image.
    return image.getData() != nullptr && image.getData()->isValid();
}

juce::Image ImageClass::getImage() const
{
    if (hasImage())
        return *image.getData();

    const auto area = getPosition();
    return createMissingImage (area.getWidth(), area.getHeight());
}

int ImageClass::getCallbackLevel() const
{
    // indexOf gives -1 for a text that is no level name, and jmax turns that into 0. The default
    // false is read as the text "0".
    return juce::jmax (0, getMouseCallbackLevelNames().indexOf (getScriptObjectProperty (allowCallbacks).toString()));
}

juce::StringArray ImageClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id == getPropertyId (fileName))
    {
        juce::StringArray options { "Load new File" };

        if (auto* pool = ComponentImages::getMainImagePool (getMainControllerOfContent()))
            options.addArray (pool->getReferenceStrings());

        return options;
    }

    if (id == getPropertyId (allowCallbacks))
        return getMouseCallbackLevelNames();

    return ScriptComponent::getOptionsFor (id);
}

void ImageClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    // Loads first; the base class call below then stores the value with the caller's own choice of
    // notification.
    if (id == getPropertyId (fileName))
        setImageFile (v.toString());

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}
} // namespace ovra
