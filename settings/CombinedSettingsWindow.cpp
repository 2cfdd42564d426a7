/*
 * Stacks the audio settings form and a list of MIDI input toggles in one window and links both to
 * the driver behind the main controller. Row i of the list stands for device i of JUCE's MIDI
 * input list, and that index is the only link between a toggle and its device. Toggles take effect
 * at once, while closing saves the device state and opens the device again from it. The list calls
 * back into this window, both for clicks and for its periodic check of the connected devices.
 */
#include "settings/CombinedSettingsWindow.h"

#include "settings/AudioProcessorDriver.h"
#include "settings/MidiPanels.h"
#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
namespace
{
juce::StringArray midiInputNames()
{
    juce::StringArray names;

    for (const auto& d : juce::MidiInput::getAvailableDevices())
        names.add (d.name);

    return names;
}

// Two diagonals of a unit square, turned into an outline because ShapeButton fills its shape and
// bare lines have no area. The button scales it to its own size, so the 0.15 stroke is relative to
// the square.
juce::Path crossShape()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.lineTo (1.0f, 1.0f);
    p.startNewSubPath (1.0f, 0.0f);
    p.lineTo (0.0f, 1.0f);
    juce::Path stroked;
    juce::PathStrokeType (0.15f).createStrokedPath (stroked, p);
    return stroked;
}

constexpr int headerHeight = 25;
} // namespace

CombinedSettingsWindow::CombinedSettingsWindow (MainController* mainController)
    : mc (mainController),
      form (std::make_unique<CustomSettingsWindow> (mainController, true)),
      midiInputList (std::make_unique<ToggleButtonList> (midiInputNames(), this)),
      closeButton (std::make_unique<juce::ShapeButton> ("Close", juce::Colours::white.withAlpha (0.6f), juce::Colours::white,
                                                        juce::Colours::white))
{
    numMidiDevices = midiInputList->getNumButtons();

    // The driver knows which inputs are on (nothing inside a host).
    if (auto* driver = dynamic_cast<AudioProcessorDriver*> (mc))
    {
        const auto state = driver->getMidiInputState();

        // The driver's bits use the same device order as the rows, so bit 2 sets the third toggle.
        for (int i = 0; i < numMidiDevices; ++i)
            midiInputList->setValue (i, state[i]);
    }

    closeButton->setShape (crossShape(), false, true, false);
    closeButton->setBorderSize (juce::BorderSize<int> (4));
    closeButton->addListener (this);

    addAndMakeVisible (*form);
    addAndMakeVisible (*midiInputList);
    addAndMakeVisible (*closeButton);

    // Tall enough that the "MIDI Inputs" bar, which overlaps the form's last 22 pixels, lies
    // below its last row.
    form->setSize (form->getWidth(), form->getHeightForShownRows() + headerHeight);

    setLookAndFeel (&globalLookAndFeel);
    // Comes last because setSize triggers resized, which places all the children. A form of 500 x
    // 300 with a list 100 high gives 540 x 475: 20 pixels on each side, 40 above the form, 15
    // between the two and 20 at the bottom.
    setSize (form->getWidth() + 40, 40 + form->getHeight() + 15 + midiInputList->getHeight() + 20);
}

CombinedSettingsWindow::~CombinedSettingsWindow()
{
    // The list holds a pointer to this window, so its periodic check is stopped before anything
    // the callback uses is destroyed.
    midiInputList->stopTimer();
    closeButton->removeListener (this);
    closeButton.reset();
    form.reset();
    midiInputList.reset();
    setLookAndFeel (nullptr);
}

void CombinedSettingsWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xeb111111));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.drawRect (getLocalBounds(), 1);

    const int barWidth = juce::jmax (0, getWidth() - 2);
    const juce::Rectangle<int> audioBar (1, 1, barWidth, headerHeight);
    // With the form's bottom at 340 the bar covers 318 to 343, and the list starts at 355.
    const juce::Rectangle<int> midiBar (1, form->getBottom() - 22, barWidth, headerHeight);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    g.fillRect (audioBar);
    g.fillRect (midiBar);

    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText ("Audio Settings", audioBar, juce::Justification::centred);
    g.drawText ("MIDI Inputs", midiBar, juce::Justification::centred);
}

void CombinedSettingsWindow::resized()
{
    const int w = getWidth();
    closeButton->setBounds (w - 24, 2, 20, 20);
    form->setTopLeftPosition ((w - form->getWidth()) / 2, 40);
    midiInputList->setBounds (form->getX(), form->getBottom() + 15, form->getWidth(), midiInputList->getHeight());
}

void CombinedSettingsWindow::buttonClicked (juce::Button* b)
{
    if (b != closeButton.get())
        return;

    // Inside a host there is no device manager, so closing skips straight to removing the window.
    // Otherwise the state is written first and then used to reopen the device; a null state makes
    // the driver open the defaults.
    if (auto* driver = dynamic_cast<AudioProcessorDriver*> (mc); driver != nullptr && driver->deviceManager != nullptr)
    {
        driver->saveDeviceSettingsAsXml();
        const auto state = driver->deviceManager->createStateXml();
        driver->initialiseAudioDriver (state.get());
    }

    // The window deletes this one: nothing of it is touched afterwards.
    if (auto* window = ModalBaseWindow::findFor (getParentComponent()))
        if (window->getModalComponent() == this)
            window->clearModalComponent();
}

void CombinedSettingsWindow::periodicCheckCallback (ToggleButtonList* list)
{
    const auto names = midiInputNames();

    if (list != nullptr && names.size() != numMidiDevices)
    {
        list->rebuildList (names);
        numMidiDevices = names.size();
        // The rebuilt list may have another height, so its bounds are set again.
        resized();
    }
}

void CombinedSettingsWindow::toggleButtonWasClicked (ToggleButtonList*, int index, bool value)
{
    setMidiInputEnabled (mc, index, value);
}
} // namespace ovra
