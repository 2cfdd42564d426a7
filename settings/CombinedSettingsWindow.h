#pragma once

#include "settings/CustomSettingsWindow.h"
#include "settings/ToggleButtonList.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

namespace ovra
{
class MainController;

/** A dark window with the settings form under "Audio Settings" and the MIDI input switches under
    "MIDI Inputs", and a close button. Shown as the popup of a ModalBaseWindow, which owns it:
    closing stores the device state, opens the device again from it and deletes the window. The
    MIDI list follows the MIDI input devices once its owner starts the list's timer. Message
    thread only. */
class CombinedSettingsWindow : public juce::Component,
                               public juce::Button::Listener,
                               public ToggleButtonList::Listener
{
public:
    explicit CombinedSettingsWindow (MainController* mc);
    ~CombinedSettingsWindow() override;

    CustomSettingsWindow& getForm() noexcept { return *form; }
    ToggleButtonList& getMidiInputList() noexcept { return *midiInputList; }
    juce::Button& getCloseButton() noexcept { return *closeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The close button: the device state is saved and applied again (only with a device
        manager), then the enclosing ModalBaseWindow deletes this window. Nothing of it is touched
        afterwards. */
    void buttonClicked (juce::Button* b) override;

    void periodicCheckCallback (ToggleButtonList* list) override;
    void toggleButtonWasClicked (ToggleButtonList* list, int index, bool value) override;

private:
    GlobalOvraLookAndFeel globalLookAndFeel;
    MainController* mc;
    std::unique_ptr<CustomSettingsWindow> form;
    std::unique_ptr<ToggleButtonList> midiInputList;
    std::unique_ptr<juce::ShapeButton> closeButton;
    int numMidiDevices = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombinedSettingsWindow)
};
} // namespace ovra
