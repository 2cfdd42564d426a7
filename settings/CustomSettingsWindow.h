#pragma once

#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace ovra
{
class AudioProcessorDriver;
class GlobalSettingManager;
class MainController;

/** The settings form the end user sees inside the interface: one row per setting, each a label
    with a choice box (zoom, streaming mode, voices, OpenGL and the five device rows) or a
    full-width button (forget learned controllers, move the sample folder, switch the debug log).
    It keeps no copy of the settings: its lists read them when they are built, and every choice is
    written at once to the global settings and to the part of the engine it concerns. The five
    device boxes get no entries here (inside a host the audio device belongs to the host), so
    their effects only run for a driver that has a device manager.

    Which rows show, the zoom factors offered, the label colour and the font are set by the owner
    (the "CustomSettings" panel) before its layout. Message thread only. */
class CustomSettingsWindow : public juce::Component,
                             public juce::ComboBox::Listener,
                             public juce::Button::Listener
{
public:
    /** The colour of the row labels (white from construction; the panel gives its text colour). */
    enum ColourIds
    {
        labelColourId = 0xf1244
    };

    /** The form's property ids, in the order the panel numbers its properties from 7 on. Each
        but ScaleFactorList switches one row. */
    enum Property
    {
        Driver = 0,
        Device,
        Output,
        BufferSize,
        SampleRate,
        GlobalBPM,
        ScaleFactor,
        StreamingMode,
        VoiceAmountMultiplier,
        ClearMidiCC,
        SampleLocation,
        DebugMode,
        ScaleFactorList,
        UseOpenGL,
        numProperties
    };

    /** The property's id ("Driver" ... "UseOpenGL"). */
    static juce::Identifier getPropertyId (Property p);

    /** The rows from top to bottom: the ten rows with a choice box, then the three buttons. */
    static const std::array<Property, 13>& getRowOrder();

    /** Vertical step between rows, and the top of the first. */
    static constexpr int rowHeight = 40;
    static constexpr int firstRowY = 10;

    /** With buildLists, the lists are filled and the current values selected at once. */
    CustomSettingsWindow (MainController* mc, bool buildLists);
    ~CustomSettingsWindow() override;

    /** Refills every list from the current settings and selects the current values, telling no
        one. */
    void rebuildMenus();

    /** Refills the zoom list from the zoom factors and selects the current zoom (nothing when
        the current zoom, taken through single precision, equals no factor). */
    void rebuildScaleFactorList();

    /** Only stored: the next paint draws with it. */
    void setFont (juce::Font f) { font = f; }
    const juce::Font& getFont() const noexcept { return font; }

    /** Whether a row shows (all do from construction but the OpenGL row). Takes effect at the
        next layout. ScaleFactorList is no row and is ignored. */
    void setPropertyShown (Property p, bool shouldBeShown);
    bool isPropertyShown (Property p) const;

    /** The zoom factors offered (0.5, 0.75, 1, 1.25, 1.5, 2 from construction); the list shows
        them after rebuildScaleFactorList. */
    void setScaleFactorList (const juce::Array<juce::var>& newList) { scaleFactorList = newList; }
    const juce::Array<juce::var>& getScaleFactorList() const noexcept { return scaleFactorList; }

    /** The choice box or button of a row; null for ScaleFactorList. */
    juce::ComboBox* getComboBox (Property p) const;
    juce::TextButton* getButton (Property p) const;

    /** The height that fits the shown rows of the panel's twelve switches (40 each, 40 more for
        the sample location text). */
    int getHeightForShownRows() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* b) override;

private:
    void changeSampleFolder();
    void toggleDebugMode();
    void clearMidiLearn();

    GlobalSettingManager* getSettings() const noexcept { return settings; }

    // Declared first, so that the look-and-feels outlive the controls that use them.
    GlobalOvraLookAndFeel globalLookAndFeel;
    std::unique_ptr<juce::LookAndFeel> scriptedLookAndFeel;

    juce::Font font;
    std::array<bool, numProperties> shown {};
    juce::Array<juce::var> scaleFactorList;

    MainController* mc;
    GlobalSettingManager* settings;
    AudioProcessorDriver* driver;

    std::array<std::unique_ptr<juce::ComboBox>, numProperties> boxes;
    std::array<std::unique_ptr<juce::TextButton>, numProperties> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomSettingsWindow)
};
} // namespace ovra
