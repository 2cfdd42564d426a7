/*
 * Builds, lays out and runs the settings form. Tables indexed by property give the rows their
 * texts, and the constructor makes the boxes and buttons from them once. Layout and painting walk
 * the rows separately, so both must step over hidden rows alike. Filling a list reads the global
 * settings and notifies no one; a user's choice goes the other way, through comboBoxChanged or
 * buttonClicked, into the settings, the engine or the device manager. The settings and driver
 * pointers may be null, and what depends on them is then left out.
 */
#include "settings/CustomSettingsWindow.h"

#include "devtools/DebugLogger.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/files/FrontendHandler.h"
#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "settings/AudioProcessorDriver.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>

namespace ovra
{
namespace
{
using Property = CustomSettingsWindow::Property;

/** One row's texts: the property id, the label drawn left of a choice box (none for a button),
    and the box's component name or the button's text. */
struct RowText
{
    const char* id;
    const char* label;
    const char* control;
};

// By property, in the order of CustomSettingsWindow::Property.
const RowText rowTexts[CustomSettingsWindow::numProperties] = {
    { "Driver", "Driver", "Driver" },
    { "Device", "Audio Device", "Device" },
    { "Output", "Output", "Output" },
    { "BufferSize", "Buffer Size", "Buffer Sizes" },
    { "SampleRate", "Sample Rate", "Sample Rate" },
    { "GlobalBPM", "Global BPM", "Global BPM" },
    { "ScaleFactor", "UI Zoom Factor", "Scale Factor" },
    { "StreamingMode", "Streaming Mode", "Hard Disk" },
    { "VoiceAmountMultiplier", "Max Voices", "Voice Amount" },
    { "ClearMidiCC", nullptr, "Clear MIDI CC" },
    { "SampleLocation", nullptr, "Change sample folder location" },
    { "DebugMode", nullptr, "Toggle Debug Mode" },
    { "ScaleFactorList", nullptr, nullptr },
    { "UseOpenGL", "Use OpenGL", "Open GL" },
};

// The first ten entries of rowOrder are the rows with a box, and resized and paint walk just that
// part. A new box row has to go before ClearMidiCC there and raise this count.
constexpr int numBoxRows = 10;

// Screen order, which is not the enum's: UseOpenGL is the enum's last row but is drawn eighth. The
// enum's order is bound to the panel's property numbers, so rows are rearranged here.
const std::array<Property, 13> rowOrder = {
    CustomSettingsWindow::Driver, CustomSettingsWindow::Device, CustomSettingsWindow::Output,
    CustomSettingsWindow::BufferSize, CustomSettingsWindow::SampleRate, CustomSettingsWindow::GlobalBPM,
    CustomSettingsWindow::ScaleFactor, CustomSettingsWindow::UseOpenGL, CustomSettingsWindow::StreamingMode,
    CustomSettingsWindow::VoiceAmountMultiplier, CustomSettingsWindow::ClearMidiCC,
    CustomSettingsWindow::SampleLocation, CustomSettingsWindow::DebugMode,
};

// The order the boxes become children in (the tab order).
const Property boxCreationOrder[numBoxRows] = {
    CustomSettingsWindow::Driver, CustomSettingsWindow::Device, CustomSettingsWindow::Output,
    CustomSettingsWindow::SampleRate, CustomSettingsWindow::BufferSize, CustomSettingsWindow::GlobalBPM,
    CustomSettingsWindow::UseOpenGL, CustomSettingsWindow::ScaleFactor, CustomSettingsWindow::StreamingMode,
    CustomSettingsWindow::VoiceAmountMultiplier,
};

const Property buttonProperties[3] = { CustomSettingsWindow::ClearMidiCC, CustomSettingsWindow::SampleLocation,
                                       CustomSettingsWindow::DebugMode };

// The voice entries and the multiplier each stands for (its id).
const std::pair<int, int> voiceEntries[] = { { 256, 1 }, { 128, 2 }, { 64, 4 }, { 32, 8 } };

/** A fixed tempo the global settings keep (32 ... 280 bpm). */
bool isUsableTempo (int bpm) { return bpm >= 32 && bpm <= 280; }
} // namespace

juce::Identifier CustomSettingsWindow::getPropertyId (Property p)
{
    return juce::isPositiveAndBelow ((int) p, (int) numProperties) ? juce::Identifier (rowTexts[p].id) : juce::Identifier();
}

const std::array<CustomSettingsWindow::Property, 13>& CustomSettingsWindow::getRowOrder() { return rowOrder; }

// Both casts give null for a null controller or one without that base, and the methods using the
// results test for it.
CustomSettingsWindow::CustomSettingsWindow (MainController* mainController, bool buildLists)
    : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f)),
      mc (mainController),
      settings (dynamic_cast<GlobalSettingManager*> (mainController)),
      driver (dynamic_cast<AudioProcessorDriver*> (mainController))
{
    setColour (labelColourId, juce::Colours::white);
    shown.fill (true);
    shown[UseOpenGL] = false;
    shown[ScaleFactorList] = false;
    // Has to be filled before rebuildMenus below, which builds the zoom entries from it.
    scaleFactorList = { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };

    // Slots of properties without a box stay null, here and in the buttons array; the getters pass
    // that null on and the destructor tests for it.
    for (auto p : boxCreationOrder)
    {
        boxes[p] = std::make_unique<juce::ComboBox> (rowTexts[p].control);
        addAndMakeVisible (*boxes[p]);
        boxes[p]->addListener (this);
    }

    for (auto p : buttonProperties)
    {
        buttons[p] = std::make_unique<juce::TextButton> (rowTexts[p].control);
        addAndMakeVisible (*buttons[p]);
        buttons[p]->addListener (this);
        buttons[p]->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        buttons[p]->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    for (auto* child : getChildren())
        setDefaultColours (*child, false);

    if (buildLists)
        rebuildMenus();

    // A script that draws the interface draws these controls too.
    if (mc != nullptr && mc->getCurrentScriptLookAndFeel() != nullptr)
        scriptedLookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);

    // Both candidates are members declared before the controls, because a component does not own
    // the look-and-feel it is given.
    auto& laf = scriptedLookAndFeel != nullptr ? *scriptedLookAndFeel : static_cast<juce::LookAndFeel&> (globalLookAndFeel);

    for (auto* child : getChildren())
        child->setLookAndFeel (&laf);

    // Calls resized at once, which uses the boxes and buttons without a null test, so they must
    // exist by now.
    setSize (320, 400);
}

// Each control drops its look-and-feel before it is deleted, and all are deleted here while both
// look-and-feels still exist.
CustomSettingsWindow::~CustomSettingsWindow()
{
    for (auto& b : boxes)
        if (b != nullptr)
        {
            b->removeListener (this);
            b->setLookAndFeel (nullptr);
        }

    for (auto& b : buttons)
        if (b != nullptr)
        {
            b->removeListener (this);
            b->setLookAndFeel (nullptr);
        }

    for (auto& b : boxes)
        b.reset();

    for (auto& b : buttons)
        b.reset();
}

// Only the flag changes; resized turns it into visibility and position, so it has to run
// afterwards even when the size stays the same.
void CustomSettingsWindow::setPropertyShown (Property p, bool shouldBeShown)
{
    if (juce::isPositiveAndBelow ((int) p, (int) numProperties) && p != ScaleFactorList)
        shown[p] = shouldBeShown;
}

bool CustomSettingsWindow::isPropertyShown (Property p) const
{
    return juce::isPositiveAndBelow ((int) p, (int) numProperties) && shown[p];
}

juce::ComboBox* CustomSettingsWindow::getComboBox (Property p) const
{
    return juce::isPositiveAndBelow ((int) p, (int) numProperties) ? boxes[p].get() : nullptr;
}

juce::TextButton* CustomSettingsWindow::getButton (Property p) const
{
    return juce::isPositiveAndBelow ((int) p, (int) numProperties) ? buttons[p].get() : nullptr;
}

// Counts from Driver to DebugMode in the enum. All twelve shown give 12 * 40 + 40 = 520: with the
// OpenGL row hidden, resized puts the last button at y = 490, and it ends 30 lower, at 520.
int CustomSettingsWindow::getHeightForShownRows() const
{
    int rows = 0;

    for (int p = Driver; p <= DebugMode; ++p)
        rows += shown[(size_t) p] ? 1 : 0;

    return rowHeight * rows + (shown[SampleLocation] ? rowHeight : 0);
}

// ==================================================================================== lists

void CustomSettingsWindow::rebuildScaleFactorList()
{
    auto& box = *boxes[ScaleFactor];
    box.clear (juce::dontSendNotification);

    for (int i = 0; i < scaleFactorList.size(); ++i)
    {
        // The panel lets only zoom factors in; whatever else a caller hands over still gives a
        // defined text.
        const double f = (double) scaleFactorList.getReference (i) * 100.0;
        const auto percent = std::isfinite (f) ? (int) juce::jlimit (-1.0e6, 1.0e6, f) : 0;
        box.addItem (juce::String (percent) + "%", i + 1);
    }

    // The interface reads its zoom as a float: a factor that float cannot hold is never current.
    const double current = settings != nullptr ? (double) (float) settings->getGlobalScaleFactor() : 1.0;
    // indexOf gives -1 for no match, which clears the selection. 1.25 survives the float exactly
    // and is found; 1.1 becomes about 1.10000002 and is not.
    box.setSelectedItemIndex (scaleFactorList.indexOf (juce::var (current)), juce::dontSendNotification);
}

void CustomSettingsWindow::rebuildMenus()
{
    rebuildScaleFactorList();

    auto& streaming = *boxes[StreamingMode];
    streaming.clear (juce::dontSendNotification);
    // The position is the stored disk mode, 0 for SSD and 1 for HDD, because comboBoxChanged keeps
    // the index. Swapping the entries would change what a stored setting means.
    streaming.addItem ("Fast - SSD", 1);
    streaming.addItem ("Slow - HDD", 2);

    auto& voices = *boxes[VoiceAmountMultiplier];
    voices.clear (juce::dontSendNotification);

    // The multiplier serves as the id, so a setting of 4 selects "64 voices" directly and
    // comboBoxChanged can store the id as it is.
    for (const auto& [count, multiplier] : voiceEntries)
        voices.addItem (juce::String (count) + " voices", multiplier);

    auto& openGL = *boxes[UseOpenGL];
    openGL.clear (juce::dontSendNotification);
    openGL.addItem ("Yes", 1);
    openGL.addItem ("No", 2);

    if (settings == nullptr)
        return;

    // An id or index no entry has selects nothing.
    voices.setSelectedId (settings->voiceAmountMultiplier, juce::dontSendNotification);
    openGL.setSelectedItemIndex (settings->useOpenGL ? 0 : 1, juce::dontSendNotification);

    const double bpm = settings->globalBPM.load();
    // Id 1 stands for no fixed tempo, which comboBoxChanged stores as -1, so zero or less asks for
    // id 1. A tempo is its own id, cut to a whole number: 120.5 asks for 120.
    boxes[GlobalBPM]->setSelectedId (bpm > 0.0 ? (int) bpm : 1, juce::dontSendNotification);

    streaming.setSelectedItemIndex (settings->diskMode, juce::dontSendNotification);
}

// ==================================================================================== layout

void CustomSettingsWindow::resized()
{
    const int w = getWidth();
    int y = firstRowY;

    // A hidden row takes no height, so the rows below move up. At a width of 320 a box runs from x
    // = 140 to 300, while paint ends its label at 130.
    for (int i = 0; i < numBoxRows; ++i)
    {
        const auto p = rowOrder[(size_t) i];

        if (shown[p])
        {
            boxes[p]->setBounds (w / 2 - 20, y, w / 2, 30);
            boxes[p]->setVisible (true);
            y += rowHeight;
        }
        else
            boxes[p]->setVisible (false);
    }

    for (auto p : { ClearMidiCC, SampleLocation })
    {
        if (shown[p])
        {
            buttons[p]->setBounds (10, y, w - 20, 30);
            buttons[p]->setVisible (true);
            y += rowHeight;
        }
        else
            buttons[p]->setVisible (false);
    }

    // The sample location text takes the row below its button.
    if (shown[DebugMode])
    {
        // y is already past the sample button and points at the text's row, so one more step
        // leaves that row free.
        buttons[DebugMode]->setBounds (10, shown[SampleLocation] ? y + rowHeight : y, w - 20, 30);
        buttons[DebugMode]->setVisible (true);
    }
    else
        buttons[DebugMode]->setVisible (false);
}

void CustomSettingsWindow::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (findColour (labelColourId));
    g.setFont (font);

    int y = firstRowY;

    for (int i = 0; i < numBoxRows; ++i)
    {
        const auto p = rowOrder[(size_t) i];

        if (! shown[p])
            continue;

        g.drawText (rowTexts[p].label, 0, y, w / 2 - 30, 30, juce::Justification::centredRight, true);
        y += rowHeight;
    }

    if (shown[ClearMidiCC])
        y += rowHeight;

    // Unlike in resized, y is still the top of the sample button here, so the text row is one step
    // further down. The heading and the path share it, at its top and bottom.
    if (shown[SampleLocation])
    {
        // Asked for on every paint, so after a move a repaint is enough to show the new folder.
        const auto folder = FrontendHandler::getSampleLocationForCompiledPlugin();
        g.drawText ("Sample Location:", 15, y + rowHeight, w - 30, 30, juce::Justification::centredTop, true);
        g.drawText (folder.getFullPathName(), 10, y + rowHeight, w - 20, 30, juce::Justification::centredBottom, true);
    }
}

// ==================================================================================== choices

void CustomSettingsWindow::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || settings == nullptr || mc == nullptr)
        return;

    const int index = box->getSelectedItemIndex();
    const int id = box->getSelectedId();

    // An empty box (the device rows inside a host) selects nothing: no choice, no effect.
    if (index < 0)
        return;

    if (box == boxes[ScaleFactor].get())
    {
        // The box keeps its old entries until rebuildScaleFactorList runs. An index beyond a
        // shorter new list gives an empty var, which reads as 0 and is refused below.
        const double factor = scaleFactorList[index];

        if (std::isfinite (factor) && factor > 0.0)
            settings->setGlobalScaleFactor (factor, juce::sendNotificationSync);
    }
    else if (box == boxes[StreamingMode].get())
    {
        settings->diskMode = index;
        mc->getSampleManager().setDiskMode (index);
    }
    else if (box == boxes[VoiceAmountMultiplier].get())
    {
        settings->voiceAmountMultiplier = id;
        mc->rebuildVoiceLimits();
    }
    else if (box == boxes[UseOpenGL].get())
    {
        settings->useOpenGL = index == 0;
        showMessageWindow ("Open GL Setting changed", "Close this window and reopen it in order to apply the changes", 0);
    }
    else if (box == boxes[GlobalBPM].get())
    {
        // Id 1 lies below the range isUsableTempo accepts, so it is tested first. Another id
        // outside 32 to 280 leaves the tempo as it was.
        if (id == 1)
            settings->globalBPM.store (-1.0);
        else if (isUsableTempo (id))
            settings->globalBPM.store ((double) id);
    }
    else if (driver != nullptr && driver->deviceManager != nullptr)
    {
        // The device rows act on the standalone application's device manager only.
        const auto text = box->getText();

        if (box == boxes[Driver].get())
        {
            driver->setAudioDeviceType (text);
            rebuildMenus();
        }
        else if (box == boxes[Device].get())
        {
            driver->setAudioDevice (text);
            rebuildMenus();
        }
        else if (box == boxes[Output].get())
        {
            auto setup = driver->deviceManager->getAudioDeviceSetup();
            setup.outputChannels.clear();
            // Entry n is the stereo pair 2n and 2n + 1: index 1 turns on channels 2 and 3, counted
            // from zero.
            setup.outputChannels.setRange (2 * index, 2, true);
            // While this flag is set, JUCE picks the channels itself and ignores outputChannels.
            setup.useDefaultOutputChannels = false;
            // The true marks the setup as the user's own choice, so the device manager includes it
            // when it writes its state.
            driver->deviceManager->setAudioDeviceSetup (setup, true);
        }
        else if (box == boxes[BufferSize].get())
            driver->setCurrentBlockSize (text.getIntValue());
        else if (box == boxes[SampleRate].get())
            driver->setCurrentSampleRate ((double) text.getIntValue());
    }
}

// ==================================================================================== buttons

void CustomSettingsWindow::buttonClicked (juce::Button* b)
{
    // Covers the three handlers below, which use mc without a test of their own.
    if (mc == nullptr)
        return;

    if (b == buttons[ClearMidiCC].get())
        clearMidiLearn();
    else if (b == buttons[DebugMode].get())
        toggleDebugMode();
    else if (b == buttons[SampleLocation].get())
        changeSampleFolder();
}

void CustomSettingsWindow::clearMidiLearn()
{
    // The audio thread reads the learned controllers of every block.
    const LockHelpers::SafeLock sl (mc, LockHelpers::AudioLock);
    mc->getMacroManager().getMidiControlAutomationHandler()->clear();
}

void CustomSettingsWindow::toggleDebugMode()
{
    // A logger that is switched on but full counts as not logging: the click starts it afresh.
    getDebugLogger (*mc).toggleLogging();
}

// Goes on only while each step succeeds: an existing folder is chosen, its location is stored,
// then the samples are checked again. A cancelled dialog or a failed write returns before that
// check.
void CustomSettingsWindow::changeSampleFolder()
{
    const auto chosen = chooseFolderWindow ("Select new Sample folder", FrontendHandler::getSampleLocationForCompiledPlugin(), "*");

    // Cancelled, or an answer that is no existing folder (a file, a path that is gone).
    if (chosen == juce::File() || ! chosen.isDirectory())
        return;

    if (! FrontendHandler::setSampleLocation (chosen))
    {
        mc->writeToConsole ("The sample folder stays where it was: its link file could not be written");
        return;
    }

    auto& handler = mc->getSampleManager().getFileHandler();
    // Has to follow setSampleLocation, so that the new folder is in place, and to precede
    // areSamplesFound, which asks for the outcome.
    handler.checkAllSampleReferences();
    repaint();

    // A missing sample is reported by the check itself, as an overlay.
    if (handler.areSamplesFound())
        showMessageWindow ("Sample Folder relocated", "You need to close and reopen the plugin to complete this step", 0);
}
} // namespace ovra
