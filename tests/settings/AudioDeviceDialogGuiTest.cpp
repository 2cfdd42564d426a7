// The audio-device dialog in a real (virtual) window: its layout, the save button that stores the
// device state as "DeviceSettings.xml" through a temporary file, a failed write that keeps the old
// file and says so, and the close button inside a window that shows it as its popup.
#include <gtest/gtest.h>

#include "settings/AudioDeviceDialog.h"
#include "settings/DeviceSettingsFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/util/ModalDialogs.h"


namespace AudioDeviceDialogGuiTest
{
using ovra::AudioDeviceDialog;
using ovra::test::MouseDriver;
using ovra::test::ScopedTempDir;
using ovra::test::ScopedWindow;

struct RecordingDialogs : public ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        messages.add (title + ": " + text);
        lastType = type;
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray messages;
    int lastType = -1;
};

/** A device manager that has a device state to store: a setup chosen explicitly (no device opened,
    so the test needs no sound card). */
struct ChosenSetup
{
    ChosenSetup()
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        manager.setAudioDeviceSetup (setup, true);
    }

    juce::AudioDeviceManager manager;
};

struct Holder : public juce::Component,
                public ovra::ModalBaseWindow
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
};

TEST (AudioDeviceDialog, LaysOutTheSelectorAboveAStripWithItsTwoButtons)
{
    ChosenSetup devices;
    ScopedTempDir temp;
    AudioDeviceDialog dialog (devices.manager, temp.dir.getChildFile (ovra::DeviceSettingsFile::fileName));

    struct Case { int w, h; juce::Rectangle<int> selector, save, close; };
    const Case cases[] = {
        { 400, 300, { 0, 0, 400, 264 }, { 20, 264, 200, 32 }, { 300, 264, 80, 32 } },
        { 640, 480, { 0, 0, 640, 444 }, { 20, 444, 200, 32 }, { 540, 444, 80, 32 } },
        { 0, 0, { 0, 0, 0, 0 }, { 20, -36, 200, 32 }, { -100, -36, 80, 32 } }, // no room: nothing breaks
    };

    for (const auto& c : cases)
    {
        dialog.setSize (c.w, c.h);
        EXPECT_EQ (dialog.getSelectorArea().getBounds(), c.selector) << c.w;
        EXPECT_EQ (dialog.getSelector().getWidth(), dialog.getSelectorArea().getMaximumVisibleWidth()) << c.w;
        EXPECT_EQ (dialog.getSaveButton().getBounds(), c.save) << c.w;
        EXPECT_EQ (dialog.getCloseButton().getBounds(), c.close) << c.w;
    }

    EXPECT_EQ (dialog.getSaveButton().getButtonText(), "Save");
    EXPECT_EQ (dialog.getSelectorArea().getViewedComponent(), &dialog.getSelector());
}

TEST (AudioDeviceDialog, SaveStoresTheDeviceStateAndAFailedWriteKeepsTheOldFile)
{
    ChosenSetup devices;
    ScopedTempDir appData;
    RecordingDialogs answers;
    ovra::ModalDialogs::ScopedHandler scoped (answers);

    const auto file = appData.dir.getChildFile ("DeviceSettings.xml");
    AudioDeviceDialog dialog (devices.manager, file);
    ScopedWindow shown (dialog, 400, 300);
    MouseDriver mouse (dialog);

    mouse.click (dialog.getSaveButton(), { 100, 16 });
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("DEVICESETUP"));
    EXPECT_TRUE (xml->hasAttribute ("deviceType"));
    EXPECT_TRUE (xml->isEquivalentTo (devices.manager.createStateXml().get(), false)) << "the manager's state as it is";
    EXPECT_EQ (appData.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
    EXPECT_TRUE (answers.messages.isEmpty());

    // Files may grow to 16 bytes only, as on a full disk: the new state cannot be written.
    const auto before = file.loadFileAsString();
    {
        ovra::test::ScopedFileSizeLimit small (16);
        ASSERT_TRUE (small.isActive());
        mouse.click (dialog.getSaveButton(), { 100, 16 });
    }

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (appData.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
    ASSERT_EQ (answers.messages.size(), 1);
    EXPECT_TRUE (answers.messages[0].contains (file.getFullPathName())) << answers.messages[0];
    EXPECT_EQ (answers.lastType, 3) << "an error message";

    // A device manager that never had a device chosen has nothing to store: said, nothing written.
    juce::AudioDeviceManager untouched;
    ScopedTempDir other;
    AudioDeviceDialog empty (untouched, other.dir.getChildFile ("DeviceSettings.xml"));
    EXPECT_TRUE (empty.saveDeviceSettings().failed());
    EXPECT_EQ (other.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    EXPECT_EQ (answers.messages.size(), 2);
}

TEST (AudioDeviceDialog, CloseDeletesItInsideAWindowAndTheScreenshotShowsIt)
{
    ChosenSetup devices;
    ScopedTempDir appData;
    Holder window;
    ScopedWindow shown (window, 600, 420);

    auto* dialog = new AudioDeviceDialog (devices.manager, appData.dir.getChildFile ("DeviceSettings.xml"));
    juce::Component::SafePointer<juce::Component> watch (dialog);
    dialog->setSize (400, 300);
    window.setModalComponent (dialog);
    dialog->setCentrePosition (300, 210);
    ScopedWindow::pump (50);

    const auto png = ovra::test::screenshotFile ("audio_device_dialog");
    EXPECT_TRUE (shown.saveScreenshot (png)) << png.getFullPathName();

    MouseDriver mouse (window);
    mouse.click (dialog->getCloseButton(), { 40, 16 });
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (window.getModalComponent(), nullptr);

    // With its own close action the dialog leaves closing to whoever opened it.
    AudioDeviceDialog own (devices.manager, appData.dir.getChildFile ("DeviceSettings.xml"));
    int closes = 0;
    own.onClose = [&closes] { ++closes; };
    own.buttonClicked (&own.getCloseButton());
    EXPECT_EQ (closes, 1);
}
} // namespace AudioDeviceDialogGuiTest
