#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

namespace ovra
{
class VqPropertyPanelLookAndFeel;

/** The audio-device dialog: JUCE's device selector over the device manager, a save button that
    stores the device state in the settings file ("DeviceSettings.xml"), and a close button. A
    failed save keeps the old file and says so in a message window. Shown as a popup of the
    editor or the standalone window; the device manager and the file belong to whoever opens it.
    Message thread only. */
class AudioDeviceDialog : public juce::Component,
                          public juce::Button::Listener
{
public:
    AudioDeviceDialog (juce::AudioDeviceManager& manager, const juce::File& settingsFile);
    ~AudioDeviceDialog() override;

    /** The selector's area above, the two buttons in a 36-pixel strip at the bottom. JUCE's
        selector makes itself as high as its rows, so it lies in a viewport that takes the area
        and scrolls when the rows do not fit. */
    void resized() override;
    void paint (juce::Graphics& g) override;

    void buttonClicked (juce::Button* b) override;

    /** Stores the device state; a failure is shown in a message window and returned. */
    juce::Result saveDeviceSettings();

    /** What the close button does; without it the ModalBaseWindow that shows the dialog deletes
        it (and nothing happens outside one). */
    std::function<void()> onClose;

    juce::AudioDeviceSelectorComponent& getSelector() noexcept { return *selector; }
    juce::Viewport& getSelectorArea() noexcept { return selectorArea; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }
    const juce::File& getSettingsFile() const noexcept { return settingsFile; }

    static constexpr int buttonStripHeight = 36;

private:
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<VqPropertyPanelLookAndFeel> propertyLookAndFeel;
    std::unique_ptr<juce::LookAndFeel_V3> buttonLookAndFeel;

    juce::AudioDeviceManager& deviceManager;
    const juce::File settingsFile;
    juce::Viewport selectorArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceDialog)
};
} // namespace ovra
