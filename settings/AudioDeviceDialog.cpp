/*
 * Puts JUCE's device selector for the caller's device manager above two buttons and routes their
 * clicks. Changes made in the selector act on the device manager directly, so Save only concerns
 * the settings file and Close undoes nothing. Close goes either to onClose or to the modal window
 * that holds the dialog. The constructor lends two look-and-feel objects to the children, and the
 * destructor takes them back before freeing anything.
 */
#include "settings/AudioDeviceDialog.h"

#include "settings/DeviceSettingsFile.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"
#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
AudioDeviceDialog::AudioDeviceDialog (juce::AudioDeviceManager& manager, const juce::File& file)
    : deviceManager (manager), settingsFile (file)
{
    // No inputs, up to two outputs, MIDI inputs, no MIDI output; channels as stereo pairs.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (manager, 0, 0, 0, 2, true, false, true, false);
    saveButton = std::make_unique<juce::TextButton> ("Save");
    closeButton = std::make_unique<juce::TextButton> ("Close");

    propertyLookAndFeel = std::make_unique<VqPropertyPanelLookAndFeel>();
    buttonLookAndFeel = std::make_unique<juce::LookAndFeel_V3>();
    buttonLookAndFeel->setDefaultSansSerifTypeface (EmbeddedFonts::getTypeface (EmbeddedFonts::Face::OxygenRegular));

    selector->setLookAndFeel (propertyLookAndFeel.get());
    saveButton->setLookAndFeel (buttonLookAndFeel.get());
    closeButton->setLookAndFeel (buttonLookAndFeel.get());

    saveButton->addListener (this);
    closeButton->addListener (this);

    // The false leaves ownership with the unique_ptr; the viewport only shows the selector and
    // must not delete it.
    selectorArea.setViewedComponent (selector.get(), false);
    selectorArea.setScrollBarsShown (true, false);
    addAndMakeVisible (selectorArea);
    addAndMakeVisible (*saveButton);
    addAndMakeVisible (*closeButton);
}

AudioDeviceDialog::~AudioDeviceDialog()
{
    // No child may still refer to a look-and-feel once it goes.
    selectorArea.setViewedComponent (nullptr, false);
    selector->setLookAndFeel (nullptr);
    saveButton->setLookAndFeel (nullptr);
    closeButton->setLookAndFeel (nullptr);

    buttonLookAndFeel->setDefaultSansSerifTypeface (nullptr);
    buttonLookAndFeel.reset();
    propertyLookAndFeel.reset();
    closeButton.reset();
    saveButton.reset();
    selector.reset();
}

void AudioDeviceDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // With h = 400 the viewport gets 364 pixels and the buttons start at y = 364, which leaves 4
    // pixels below their 32.
    selectorArea.setBounds (0, 0, w, h - buttonStripHeight);
    // Comes after setBounds, because the visible width depends on the viewport's new size. The
    // height is passed back unchanged, since the selector sets that itself.
    selector->setSize (selectorArea.getMaximumVisibleWidth(), selector->getHeight());
    saveButton->setBounds (20, h - buttonStripHeight, 200, 32);
    closeButton->setBounds (w - 100, h - buttonStripHeight, 80, 32);
}

void AudioDeviceDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}

juce::Result AudioDeviceDialog::saveDeviceSettings()
{
    const auto result = DeviceSettingsFile::save (deviceManager, settingsFile);

    if (result.failed())
        showMessageWindow ("Audio settings", result.getErrorMessage(), 3);

    return result;
}

void AudioDeviceDialog::buttonClicked (juce::Button* b)
{
    if (b == saveButton.get())
    {
        saveDeviceSettings();
        return;
    }

    if (b != closeButton.get())
        return;

    // A set onClose replaces the window route entirely; the return keeps both from running for one
    // click.
    if (onClose)
    {
        onClose();
        return;
    }

    // The window deletes the dialog: nothing of it is touched afterwards.
    if (auto* window = ModalBaseWindow::findFor (getParentComponent()))
        if (window->getModalComponent() == this)
            window->clearModalComponent();
}
} // namespace ovra
