#pragma once

#include "pools/SharedPool.h"
#include "ui/floating_tiles/FloatingTileContent.h"

namespace ovra
{
/** "ActivityLed": a MIDI activity lamp. Every 100 ms it takes the main controller's MIDI-input
    flag (set by every audio block that carried events) and shows its "OnImage" or "OffImage" from
    the image pool, after the label "MIDI" unless "ShowMidiLabel" is off; without an image only the
    black background and the label show. Owned by its tile. Message thread only. */
class ActivityLedPanel : public FloatingTileContent,
                         public juce::Timer,
                         public juce::Component
{
public:
    enum LedPropertyId
    {
        OnImage = numPanelProperties,
        OffImage,
        ShowMidiLabel,
        numLedProperties
    };

    static constexpr int pollIntervalMs = 100;

    explicit ActivityLedPanel (FloatingTile* parent);
    ~ActivityLedPanel() override;

    static juce::Identifier getPanelId() { return "ActivityLed"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    int getNumDefaultableProperties() const override { return numLedProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    /** The panel keys, then "OffImage", "OnImage" and "ShowMidiLabel" where they differ from their
        defaults. */
    juce::var toDynamicObject() const override;

    /** An empty image reference keeps the image loaded before; one the pools cannot resolve
        leaves that image empty. */
    void fromDynamicObject (const juce::var& object) override;

    /** Takes the MIDI-input flag (one exchange, which clears it) and repaints. */
    void timerCallback() override;

    bool isOn() const noexcept { return on; }
    bool hasOnImage() const noexcept { return onImage.getData() != nullptr; }
    bool hasOffImage() const noexcept { return offImage.getData() != nullptr; }

    void paint (juce::Graphics& g) override;

private:
    /** The pooled image of a reference text (default load mode), or the empty handle. */
    ImagePool::Handle loadImage (const juce::String& reference) const;

    bool showMidiLabel = true;
    juce::String onImageReference;
    juce::String offImageReference;
    bool on = false;
    ImagePool::Handle onImage, offImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityLedPanel)
};
} // namespace ovra
