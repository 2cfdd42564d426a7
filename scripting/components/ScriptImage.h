#pragma once

#include "pools/SharedPool.h"
#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** One image of the image pool in the interface ("ScriptImage"): a background, a logo, or a frame
    of a filmstrip chosen by "offset". The widget can report mouse events and open a popup menu.
    Where the image is missing it shows the "Missing" placeholder at the component's size. Script
    thread or message thread (designer). */
class ScriptingApi::Content::ScriptImage : public ScriptComponent
{
public:
    enum Properties
    {
        alpha = numBaseProperties,
        fileName,
        offset,
        scale,
        allowCallbacks,
        popupMenuItems,
        popupOnRightClick,
        numProperties
    };

    ScriptImage (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptImage() override;

    juce::Identifier getObjectName() const override { return "ScriptImage"; }
    juce::String getDebugValue() const override { return getScriptObjectProperty (fileName).toString(); }

    /** Loads the pool entry of the reference and stores it as "fileName" (with notification); an
        empty reference releases the image. */
    void setImageFile (const juce::String& reference);

    /** Sets "alpha" through the single precision the widget draws with. */
    void setAlpha (float newAlpha);

    /** The loaded image, or the "Missing" placeholder of "width" by "height". */
    juce::Image getImage() const;
    bool hasImage() const;

    /** The lines of "popupMenuItems" without empty or blank ones. */
    juce::StringArray getPopupMenuItems() const { return getLineList (getScriptObjectProperty (popupMenuItems).toString()); }

    /** The position of "allowCallbacks" among the callback-level names; 0 for any other text. */
    int getCallbackLevel() const;

    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;

    /** An image wrapper (scripting/components/wrappers). */
    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override;

private:
    PoolItemHandle<juce::Image> image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptImage)
};
} // namespace ovra
