#pragma once

#include "scripting/components/ScriptImage.h"
#include "scripting/components/controls/MouseCallbackComponent.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

namespace ovra
{
class ImageComponentWithMouseCallback;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script image as an image component: the pooled image (or the "Missing" placeholder)
    with the script's offset, scale and alpha. At a callback level above none its mouse events
    become the component's value, one control callback per event. Message thread only. */
class ImageWrapper : public ScriptCreatedComponentWrapper,
                     public MouseCallbackComponent::Listener
{
public:
    using ScriptImage = ScriptingApi::Content::ScriptImage;

    ImageWrapper (ScriptContentComponent* contentComponent, ScriptImage* image, int index);
    ~ImageWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;

    /** The event object becomes the component's value and the control callback runs with it. */
    void mouseCallback (const juce::var& callbackObject) override;

private:
    ImageComponentWithMouseCallback* getImageComponent() const;
    ScriptImage* getScriptImage() const;
    juce::var property (int index) const;

    void updateImage();
    void updateCallbacks();

    /** Whether the component shows the "Missing" placeholder this wrapper made. */
    bool showsPlaceholder = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
