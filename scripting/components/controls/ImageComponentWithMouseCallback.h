#pragma once

#include "scripting/components/controls/MouseCallbackComponent.h"

namespace ovra
{
/** The on-screen component of a script image: one frame of a filmstrip-like image, chosen by the
    first source row (the offset), drawn stretched over the whole component with an opacity, and
    reporting the mouse as a MouseCallbackComponent does.

    A frame is as many image rows as the image's width times the component's aspect ratio. The
    scale is kept for the script (never below 0.1) but does not change the drawing.

    Created and configured by the image wrapper. Message thread only. */
class ImageComponentWithMouseCallback : public MouseCallbackComponent
{
public:
    ImageComponentWithMouseCallback() = default;
    ~ImageComponentWithMouseCallback() override;

    /** Each setter stores the value and repaints, and does nothing when it is unchanged. */
    void setImage (const juce::Image& newImage);

    /** Drawn clamped to 0 .. 1; a value that is not a number draws nothing. */
    void setAlpha (float newAlpha);

    /** The first image row drawn; rows outside the image leave their part of the component
        empty. */
    void setOffset (int newOffset);

    /** Stored as at least 0.1; a value that is not finite is refused. */
    void setScale (double newScale);

    const juce::Image& getImage() const noexcept { return image; }
    float getAlpha() const noexcept { return alpha; }
    int getOffset() const noexcept { return offset; }
    double getScale() const noexcept { return scale; }

    static constexpr double minimumScale = 0.1;

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;
    float alpha = 1.0f;
    int offset = 0;
    double scale = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComponentWithMouseCallback)
};
} // namespace ovra
