// The settings panels made by the floating tiles' content factory from layout JSON, the MIDI
// channel switches acting on what the rendered root chain lets through, the toggle-button list,
// and the combined settings window as pixels and inside its modal base window.
#include <gtest/gtest.h>

#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "settings/CombinedSettingsWindow.h"
#include "settings/CustomSettingsWindowPanel.h"
#include "settings/GlobalSettingManager.h"
#include "settings/MidiPanels.h"
#include "settings/SettingsPanelTypes.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/util/ModalDialogs.h"

namespace SettingsPanelsGuiTest
{
using namespace ovra;
using ovra::test::buildPanel;
using ovra::test::DriverController;
using ovra::test::MouseDriver;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;
using Form = CustomSettingsWindow;

// Answers every dialog at once without opening anything, so no test waits for a user: a question
// gets "no" and a request for a name gets an empty one.
struct SilentDialogs : public ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
};

struct Panels : public ::testing::Test
{
    Panels()
    {
        // The type names in the layout JSON are resolved through this registration, so it has to
        // run before the first panel is built.
        registerSettingsPanelTypes();
        // The bounds expected in the tests below are worked out from this size, for example a
        // viewport of 390 by 590 after a margin of 5 on each side.
        root.setBounds (0, 0, 400, 600);
    }

    // Empties the queue as it reads, so a loop that calls this once per layout sees only that
    // layout's lines.
    juce::StringArray console()
    {
        juce::StringArray lines;
        MainController::CodeHandler::ConsoleMessage m;
        while (mc.getConsoleHandler().popMessage (m))
            lines.add (m.text);
        return lines;
    }

    // The order matters: the handler must exist before the seam that refers to it, and the root
    // tile comes last so that it is destroyed first, while the controller it points to is still
    // alive.
    ScopedHome home;
    DriverController mc;
    SilentDialogs dialogs;
    ModalDialogs::ScopedHandler seam { dialogs };
    FloatingTile root { &mc, nullptr };
};

// Keeps the order of the box, so comparing the result checks the order of the items as well as
// their texts.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// ------------------------------------------------------------------------------------ "CustomSettings"

TEST_F (Panels, CustomSettingsJsonChoosesRowsHeightAndZoomList)
{
    using P = Form;
    struct Case
    {
        const char* json;
        std::vector<Form::Property> shown;
        // Height of the whole form: 40 for each shown row, and 40 more when SampleLocation is
        // shown. Twelve rows give 12 * 40 + 40 = 520, eleven without the location give 440, and
        // the six rows of the first case give 280.
        int height;
        juce::StringArray zoom;
    };

    const juce::StringArray defaultZoom { "50%", "75%", "100%", "125%", "150%", "200%" };
    const std::vector<Form::Property> twelve { P::Driver, P::Device, P::Output, P::BufferSize, P::SampleRate, P::GlobalBPM,
                                               P::ScaleFactor, P::StreamingMode, P::VoiceAmountMultiplier,
                                               P::ClearMidiCC, P::SampleLocation, P::DebugMode };

    // A list entry is a factor and the box shows it as a percentage, so [1.0, 2] becomes "100%"
    // and "200%". The last two cases hold a number and a text that merely looks like an array;
    // neither is an array, so the default list stays.
    const Case cases[] = {
        { R"({"Type": "CustomSettings", "Driver": false, "Device": false, "Output": false, "BufferSize": false,
              "SampleRate": false, "GlobalBPM": false})",
          { P::ScaleFactor, P::StreamingMode, P::VoiceAmountMultiplier, P::ClearMidiCC, P::SampleLocation, P::DebugMode },
          280, defaultZoom },
        { R"({"Type": "CustomSettings"})", twelve, 520, defaultZoom },
        { R"({"Type": "CustomSettings", "SampleLocation": false, "UseOpenGL": true})",
          { P::Driver, P::Device, P::Output, P::BufferSize, P::SampleRate, P::GlobalBPM, P::ScaleFactor, P::StreamingMode,
            P::VoiceAmountMultiplier, P::ClearMidiCC, P::DebugMode },
          440, defaultZoom },
        { R"({"Type": "CustomSettings", "ScaleFactorList": [1.0, 2]})", twelve, 520, { "100%", "200%" } },
        { R"({"Type": "CustomSettings", "ScaleFactorList": 1.5})", twelve, 520, defaultZoom },
        { R"({"Type": "CustomSettings", "ScaleFactorList": "[1.0]"})", twelve, 520, defaultZoom },
    };

    for (const auto& c : cases)
    {
        // Every layout goes into the same root tile, so a row also fails if something of the
        // layout before it were carried over.
        auto& panel = buildPanel<CustomSettingsWindowPanel> (root, c.json);
        auto& form = panel.getForm();

        // Walks through all rows of the form and not just the expected ones, so a row that is
        // shown by mistake fails too.
        for (auto p : Form::getRowOrder())
        {
            const bool expected = std::find (c.shown.begin(), c.shown.end(), p) != c.shown.end();
            EXPECT_EQ (form.isPropertyShown (p), expected) << c.json << " " << Form::getPropertyId (p).toString();
        }

        EXPECT_EQ (form.getHeight(), c.height) << c.json;
        EXPECT_EQ (itemTexts (*form.getComboBox (Form::ScaleFactor)), c.zoom) << c.json;
        // The selection follows the text and not a fixed position: "100%" is index 2 in the
        // default list and index 0 in the list of two.
        EXPECT_EQ (form.getComboBox (Form::ScaleFactor)->getSelectedItemIndex(), c.zoom.indexOf ("100%")) << c.json;
        // The box sits 10 below the top of its row. With the six rows before it shown it is at 6 *
        // 40 + 10 = 250; the first case hides those six, which moves it up to 10.
        EXPECT_EQ (form.getComboBox (Form::ScaleFactor)->getY(), c.height == 280 ? 10 : 250) << c.json;
    }

    EXPECT_TRUE (console().isEmpty()) << "a list that is no array is ignored without a word";

    // Lists that are arrays but hold no usable zoom: the list stays, and the console says why.
    for (auto* json : { R"({"Type": "CustomSettings", "ScaleFactorList": ["a"]})",
                        R"({"Type": "CustomSettings", "ScaleFactorList": [1.0, 1e30]})",
                        R"({"Type": "CustomSettings", "ScaleFactorList": [0]})",
                        R"({"Type": "CustomSettings", "ScaleFactorList": [-1.0]})",
                        R"({"Type": "CustomSettings", "ScaleFactorList": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})" })
    {
        // One unusable entry refuses the whole list: [1.0, 1e30] does not leave "100%" behind but
        // keeps all the defaults. The last layout is refused for its length, as each of its
        // entries would do alone.
        auto& panel = buildPanel<CustomSettingsWindowPanel> (root, json);
        EXPECT_EQ (itemTexts (*panel.getForm().getComboBox (Form::ScaleFactor)), defaultZoom) << json;
        // The console is read on every pass, so exactly one line is expected for each layout.
        const auto lines = console();
        ASSERT_EQ (lines.size(), 1) << json;
        EXPECT_TRUE (lines[0].contains ("ScaleFactorList")) << lines[0];
    }
}

TEST_F (Panels, CustomSettingsWritesOnlyWhatDiffersAndReadsItBack)
{
    // This reference is used only until the next panel is built into the same root tile.
    auto& defaults = buildPanel<CustomSettingsWindowPanel> (root, R"({"Type": "CustomSettings"})");
    const auto written = defaults.toDynamicObject();
    auto* object = written.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // The type is written even when everything else is at its default, because a reader needs it
    // to know which panel to build.
    EXPECT_EQ (written["Type"], juce::var ("CustomSettings"));

    for (int i = CustomSettingsWindowPanel::firstFormProperty; i <= CustomSettingsWindowPanel::lastFormProperty; ++i)
    {
        const auto id = defaults.getDefaultablePropertyId (i);
        // Asks for the presence of the property, not its value, since a default that was written
        // out would read just like one that was left out.
        EXPECT_FALSE (object->hasProperty (id)) << id.toString();
    }

    EXPECT_EQ (defaults.getNumDefaultableProperties(), FloatingTileContent::numPanelProperties);
    // Index 19 is the last one with a property. One past it gives a null id and a void default, so
    // a caller that runs too far gets an empty answer.
    EXPECT_EQ (defaults.getDefaultablePropertyId (20), juce::Identifier());
    EXPECT_TRUE (defaults.getDefaultProperty (20).isVoid());
    EXPECT_EQ (defaults.getDefaultablePropertyId (19), juce::Identifier ("ScaleFactorList"));

    // A layout with changes survives a write and a read into a new panel.
    auto& changed = buildPanel<CustomSettingsWindowPanel> (root, R"({"Type": "CustomSettings", "Output": false,
        "ClearMidiCC": false, "DebugMode": false, "ScaleFactorList": [0.75, 1.5]})");
    const auto json = changed.toDynamicObject();
    EXPECT_EQ (json["Output"], juce::var (false));
    EXPECT_FALSE (json.getDynamicObject()->hasProperty ("Driver"));

    // A second tile keeps the changed panel alive, so the two forms can be compared row by row.
    FloatingTile other (&mc, nullptr);
    ASSERT_TRUE (other.setContent (json).wasOk());
    auto* restored = dynamic_cast<CustomSettingsWindowPanel*> (other.getCurrentFloatingPanel());
    ASSERT_NE (restored, nullptr);

    for (auto p : Form::getRowOrder())
        EXPECT_EQ (restored->getForm().isPropertyShown (p), changed.getForm().isPropertyShown (p)) << Form::getPropertyId (p).toString();

    EXPECT_EQ (restored->getForm().getScaleFactorList(), juce::Array<juce::var> ({ 0.75, 1.5 }));
    // Three of the twelve rows are off, which leaves 9 * 40, plus 40 for the sample location.
    EXPECT_EQ (restored->getForm().getHeight(), 400) << "nine rows and the sample location text";
}

TEST_F (Panels, CustomSettingsTakesThePanelsColourAndFillsTheTileWidth)
{
    auto& panel = buildPanel<CustomSettingsWindowPanel> (root, R"({"Type": "CustomSettings",
        "ColourData": {"textColour": "ff10c020"}, "SampleLocation": false})");
    // The colour arrives as hex text with the alpha first, so "ff10c020" has to give exactly this
    // opaque value.
    EXPECT_EQ (panel.getForm().findColour (Form::labelColourId), juce::Colour (0xff10c020));
    EXPECT_FALSE (root.showsTitleBar()) << "the panel asks for no title bar";

    // 440 high in a 600 tile: no scroll bar; the form is the tile's width minus 5.
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (5, 5, 390, 590));
    EXPECT_EQ (panel.getForm().getWidth(), 395);

    // Too little height: the scroll bar shows and takes its width from the form.
    root.setBounds (0, 0, 400, 200);
    // The form is 440 high and the viewport now only 190. The bar has to be visible, or the width
    // checked next would not include its thickness.
    ASSERT_TRUE (panel.getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (panel.getForm().getWidth(), 395 - panel.getViewport().getScrollBarThickness());
    EXPECT_EQ (panel.getForm().getHeight(), 440);

    // The tile is smaller than the margins: 4 - 10 and 2 - 10 would be negative, and the viewport
    // has to stop at zero.
    root.setBounds (0, 0, 4, 2);
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
}

// ------------------------------------------------------------------------------------ MIDI panels

TEST_F (Panels, MidiChannelSwitchesShowTheFilterAndChangeWhatTheRootChainLetsThrough)
{
    auto& panel = buildPanel<MidiChannelPanel> (root, R"({"Type": "MidiChannelList"})");
    auto& list = panel.getList();
    // One button for all channels and sixteen for the single ones, so the index of a button from 1
    // to 16 is also its channel number.
    ASSERT_EQ (list.getNumButtons(), 17);
    EXPECT_EQ (list.getButton (0)->getButtonText(), "All Channels");
    EXPECT_EQ (list.getButton (16)->getButtonText(), "Channel 16");
    EXPECT_EQ (list.getHeight(), 17 * 28);

    // With the filter fully open only the first button is on; the sixteen others stay off although
    // their channels get through.
    ASSERT_TRUE (mc.root->getMidiChannelFilter().areAllChannelsEnabled());
    EXPECT_TRUE (list.getButton (0)->getToggleState());
    for (int i = 1; i <= 16; ++i)
        EXPECT_FALSE (list.getButton (i)->getToggleState()) << i;

    ScopedWindow window (root, 400, 600);
    MouseDriver mouse (root);
    // Switching "All Channels" off leaves no channel active, so what is active after the next
    // click comes from that click alone.
    mouse.click (*list.getButton (0), { 30, 10 });
    EXPECT_EQ (mc.root->getActiveChannels(), 0);
    mouse.click (*list.getButton (3), { 30, 10 });
    // Bit n stands for channel n, so channel 3 alone gives 1 << 3 = 8.
    EXPECT_EQ (mc.root->getActiveChannels(), 1 << 3) << "channel 3 only";

    mc.prepareToPlay (44100.0, 512);
    test::HostAudioThread audio { mc };
    audio.block (512);

    // Plays one note on the channel and tells whether the block holds any sound. The level is read
    // before the next block is rendered, because the result is a reference to the audio's output.
    // The note is then switched off and an empty block follows, so that it does not sound into the
    // next measurement.
    auto sounding = [&] (int channel)
    {
        auto& out = audio.block (512, test::midiOf ({ { juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100), 0 } }));
        const bool heard = out.getMagnitude (0, 0, 512) > 0.0f;
        audio.block (512, test::midiOf ({ { juce::MidiMessage::allNotesOff (channel), 0 } }));
        audio.block (512);
        return heard;
    };

    EXPECT_TRUE (sounding (3));
    EXPECT_FALSE (sounding (4));

    // A panel made now shows the filter as it is.
    FloatingTile other (&mc, nullptr);
    auto& second = buildPanel<MidiChannelPanel> (other, R"({"Type": "MidiChannelList"})");
    // Only button 3 may be on. Button 0 has to be off too, since the filter no longer lets every
    // channel through.
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ (second.getList().getButton (i)->getToggleState(), i == 3) << i;

    // A click on no channel changes nothing.
    panel.toggleButtonWasClicked (&list, 17, true);
    panel.toggleButtonWasClicked (&list, -1, true);
    EXPECT_EQ (mc.root->getActiveChannels(), 1 << 3);
}

TEST_F (Panels, MidiPanelsLeaveTheTitleBarFreeInATileThatShowsOne)
{
    // The three tiles cover a panel below a title bar, a panel that asks for none, and a folded
    // tile that has no room for its content.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "MidiChannelList"}, {"Type": "MidiSources"}, {"Type": "MidiChannelList", "LayoutData": {"Folded": 1}}]})")).wasOk());
    auto* container = root.getContainer();
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 3);

    auto& channelTile = *container->getComponent (0);
    auto& sourceTile = *container->getComponent (1);
    auto& foldedTile = *container->getComponent (2);
    auto* channels = dynamic_cast<MidiChannelPanel*> (channelTile.getCurrentFloatingPanel());
    auto* sources = dynamic_cast<MidiSourcePanel*> (sourceTile.getCurrentFloatingPanel());
    auto* folded = dynamic_cast<MidiChannelPanel*> (foldedTile.getCurrentFloatingPanel());
    // Stops here if a tile built something else, as the casts then give null and the lines below
    // use all three pointers.
    ASSERT_TRUE (channels != nullptr && sources != nullptr && folded != nullptr);

    ASSERT_TRUE (channelTile.showsTitleBar());
    const int tw = channelTile.getWidth(), th = channelTile.getHeight();
    // Makes sure that the tile is large enough for the subtractions below to describe a real area.
    ASSERT_GT (th, 100);
    // The title bar takes 16, so the top is 16 + 5 = 21, and the height loses the bar and both
    // margins of 5.
    EXPECT_EQ (channels->getViewport().getBounds(), juce::Rectangle<int> (5, 21, tw - 10, th - 16 - 10));

    // The source panel asks for no title bar, so its tile draws none.
    EXPECT_FALSE (sourceTile.showsTitleBar());
    EXPECT_EQ (sources->getViewport().getBounds(),
               juce::Rectangle<int> (5, 5, sourceTile.getWidth() - 10, sourceTile.getHeight() - 10));

    EXPECT_TRUE (folded->getViewport().getBounds().isEmpty());
    // The width stops at zero in a folded tile instead of going negative once the margins are
    // taken off.
    EXPECT_EQ (folded->getList().getWidth(), 0);

    // The list follows the viewport's width and the panel's text colour.
    const int bar = channels->getViewport().getVerticalScrollBar().isVisible() ? channels->getViewport().getScrollBarThickness() : 0;
    // The same sum as for the settings form: the tile's width minus 5, and minus the scroll bar if
    // there is one.
    EXPECT_EQ (channels->getList().getWidth(), tw - bar - 5);
    EXPECT_EQ (channels->getList().getButtonLookAndFeel().textColour, juce::Colours::white);
}

TEST_F (Panels, MidiSourcesListNothingInsideAHostAndPollEveryFourSeconds)
{
    auto& panel = buildPanel<MidiSourcePanel> (root, R"({"Type": "MidiSources"})");
    EXPECT_EQ (panel.getList().getNumButtons(), 0);
    // The list does not start its timer by itself; the panel does that as its owner.
    EXPECT_TRUE (panel.getList().isTimerRunning());
    EXPECT_EQ (panel.getList().getTimerInterval(), MidiSourcePanel::checkIntervalMs);

    // Calls the timer by hand, so the test checks a poll without waiting for the interval to pass.
    panel.getList().timerCallback();
    EXPECT_EQ (panel.getList().getNumButtons(), 0);

    // Without a device manager a click switches nothing (and there is none to click).
    ASSERT_EQ (mc.deviceManager, nullptr);
    // The list is empty, so both 0 and the huge index are out of range. There is no state to
    // compare; the calls only have to return.
    panel.toggleButtonWasClicked (&panel.getList(), 0, true);
    panel.toggleButtonWasClicked (&panel.getList(), 1 << 20, true);
}

// ------------------------------------------------------------------------------------ toggle list

struct RecordingListener : public ToggleButtonList::Listener
{
    void toggleButtonWasClicked (ToggleButtonList* l, int index, bool value) override
    {
        // Records which list has called as well as index and state, so a callback that passes the
        // wrong pointer shows up as "other".
        clicks.add ((l == list ? juce::String ("list ") : juce::String ("other ")) + juce::String (index) + (value ? " on" : " off"));
    }
    void periodicCheckCallback (ToggleButtonList*) override { ++ticks; }

    // Set after the list is built, because the list already needs the listener's address in its
    // constructor.
    ToggleButtonList* list = nullptr;
    juce::StringArray clicks;
    int ticks = 0;
};

TEST (ToggleButtonListTest, SizesItselfPerItemAndReportsClicksWithListIndexAndState)
{
    RecordingListener listener;
    ToggleButtonList list ({ "A", "B", "C" }, &listener);
    listener.list = &list;

    // Three items of 28 each give the height of 84; the width of 250 is what the list takes until
    // someone resizes it.
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 250, 84));
    EXPECT_FALSE (list.isTimerRunning()) << "its owner starts it";
    for (int i = 0; i < 3; ++i)
    {
        // A button is 26 high in a step of 28, which leaves a gap of 2 below it.
        EXPECT_EQ (list.getButton (i)->getBounds(), juce::Rectangle<int> (0, 28 * i, 250, 26)) << i;
        EXPECT_EQ (list.getButton (i)->findColour (juce::ToggleButton::textColourId), juce::Colours::white);
    }

    list.setSize (300, list.getHeight());
    EXPECT_EQ (list.getButton (2)->getWidth(), 300);

    juce::Component window;
    window.setSize (300, 84);
    window.addAndMakeVisible (list);
    ScopedWindow shown (window, 300, 84);
    MouseDriver mouse (window);
    // Two clicks on one button have to report on and then off, and the third shows that another
    // button keeps its own state.
    mouse.click (*list.getButton (1), { 40, 10 });
    mouse.click (*list.getButton (1), { 40, 10 });
    mouse.click (*list.getButton (2), { 40, 10 });
    EXPECT_EQ (list.getButton (1)->getToggleState(), false);
    EXPECT_EQ (listener.clicks, juce::StringArray ({ "list 1 on", "list 1 off", "list 2 on" }));

    // setValue tells no one, and ignores indices without a button.
    for (int index : { 0, -1, 3, 1 << 30 })
        list.setValue (index, true);
    // Index 0 was the only valid one of the four, so it proves that setValue works at all while
    // the others were ignored.
    EXPECT_TRUE (list.getButton (0)->getToggleState());
    EXPECT_EQ (listener.clicks.size(), 3);

    list.timerCallback();
    EXPECT_EQ (listener.ticks, 1);

    // An empty list shrinks to no height but keeps the width it was given, here 300.
    list.rebuildList ({});
    EXPECT_EQ (list.getHeight(), 0);
    EXPECT_EQ (list.getWidth(), 300);

    // Without a listener a click and a timer tick have no one to tell and must simply return.
    ToggleButtonList alone ({ "X" }, nullptr);
    alone.buttonClicked (alone.getButton (0));
    alone.timerCallback();
}

// ------------------------------------------------------------------------------------ combined window

struct Holder : public juce::Component,
                public ModalBaseWindow
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

TEST_F (Panels, CombinedWindowPaintsItsBarsAndItsCloseButtonTakesItOutOfTheModalWindow)
{
    Holder holder;
    holder.setSize (600, 800);
    // Not deleted in this test: the modal holder takes the window over in the next line and
    // deletes it when it closes.
    auto* window = new CombinedSettingsWindow (&mc);
    holder.setModalComponent (window);
    window->setTopLeftPosition (20, 10);
    window->setSize (400, 760);
    auto& form = window->getForm();

    // The button is 20 wide and 4 from the right edge: 400 - 4 - 20 = 376.
    EXPECT_EQ (window->getCloseButton().getBounds(), juce::Rectangle<int> (376, 2, 20, 20));
    EXPECT_EQ (form.getPosition(), juce::Point<int> ((400 - form.getWidth()) / 2, 40));
    EXPECT_EQ (window->getMidiInputList().getPosition(), juce::Point<int> (form.getX(), form.getBottom() + 15));
    EXPECT_EQ (window->getMidiInputList().getWidth(), form.getWidth());

    juce::Image image (juce::Image::ARGB, 400, 760, true);
    {
        juce::Graphics g (image);
        // The window's fill is partly transparent, so its pixels depend on what lies beneath; a
        // black ground gives them a known value.
        g.fillAll (juce::Colours::black);
        window->paintEntireComponent (g, false);
    }

    // An independent reference of the layers: black, the window's fill, then the bars' white.
    const auto fill = juce::Colours::black.overlaidWith (juce::Colour (0xeb111111));
    // Both whites are laid over the finished fill, in the order in which the window paints,
    // because blending over plain black would give a different colour.
    const auto bar = fill.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    const auto outline = fill.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    // Allows a difference of 2 per channel, since blending in the image and in overlaidWith may
    // round differently.
    auto near = [] (juce::Colour a, juce::Colour b) { return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2; };

    // The bar starts 22 above the form's lower edge and covers rows 0 to 24 from there, so its
    // last rows reach past the form.
    const int midiBarTop = form.getBottom() - 22;
    // Column 4 is clear of the outline in column 0, and each bar is probed at its edge rows and
    // one row outside, so a shift of one pixel fails.
    const std::tuple<int, int, juce::Colour, const char*> pixels[] = {
        { 4, 1, bar, "top bar, first row" },
        { 4, 25, bar, "top bar, last row" },
        { 4, 26, fill, "below the top bar" },
        { 4, midiBarTop, bar, "MIDI bar, first row" },
        { 4, midiBarTop + 24, bar, "MIDI bar, last row" },
        { 4, midiBarTop - 1, fill, "above the MIDI bar" },
        { 0, 300, outline, "outline" },
        { 1, 300, fill, "inside the outline" },
    };

    for (const auto& [x, y, expected, what] : pixels)
        EXPECT_TRUE (near (image.getPixelAt (x, y), expected)) << what << ": " << image.getPixelAt (x, y).toString() << " vs "
                                                               << expected.toString();

    ScopedWindow shown (holder, 600, 800);
    EXPECT_TRUE (shown.saveScreenshot (ovra::test::screenshotFile ("settings_combined_window")));

    MouseDriver mouse (holder);
    // Hits the middle of the button, which is 20 by 20. From here on the window and the form
    // reference must not be used, so only the holder is asked.
    mouse.click (window->getCloseButton(), { 10, 10 });
    EXPECT_EQ (holder.getModalComponent(), nullptr) << "deleted by the modal window";
    EXPECT_FALSE (ovra::GlobalSettingManager::getDeviceSettingsFile().exists()) << "no device manager, nothing written";
}

// ------------------------------------------------------------------------------------ look-and-feel

TEST_F (Panels, WhileAScriptDrawsTheInterfaceTheFormAndPanelsDrawThroughIt)
{
    using ScriptedLaf = ScriptingObjects::ScriptedLookAndFeel::Laf;
    // Looks at the type of the look-and-feel that a component ends up with, whether it was set on
    // the component or inherited from a parent.
    const auto isScripted = [] (juce::Component& c) { return dynamic_cast<ScriptedLaf*> (&c.getLookAndFeel()) != nullptr; };

    {
        // Built while no script object is set. The block destroys this form before the scripted
        // part begins.
        Form plain (&mc, true);
        for (auto* child : plain.getChildren())
        {
            EXPECT_FALSE (isScripted (*child));
            EXPECT_NE (dynamic_cast<GlobalOvraLookAndFeel*> (&child->getLookAndFeel()), nullptr);
        }
    }

    // An object without any functions will do, as the test asks only which look-and-feel is used
    // and not what it draws.
    struct ScriptObject : public juce::ReferenceCountedObject
    {
    };
    // The counted pointer keeps the object alive until the end of the test, past the call that
    // takes it out of the controller.
    juce::ReferenceCountedObjectPtr<ScriptObject> object (new ScriptObject());
    // Set before the form and the panels are built, so that they find it when they are
    // constructed.
    mc.setCurrentScriptLookAndFeel (object.get());

    {
        Form form (&mc, true);
        for (auto* child : form.getChildren())
            EXPECT_TRUE (isScripted (*child));

        // Two tiles, so that both panels exist side by side while they are checked.
        FloatingTile settingsTile (&mc, nullptr), sourcesTile (&mc, nullptr);
        auto& settings = buildPanel<CustomSettingsWindowPanel> (settingsTile, R"({"Type": "CustomSettings"})");
        auto& sources = buildPanel<MidiSourcePanel> (sourcesTile, R"({"Type": "MidiSources"})");
        EXPECT_TRUE (isScripted (settings.getViewport()));
        EXPECT_TRUE (isScripted (*settings.getForm().getComboBox (Form::ScaleFactor)));
        EXPECT_TRUE (isScripted (sources.getViewport()));
        EXPECT_TRUE (isScripted (sources.getList()));
    }

    // Runs after the block has destroyed the form and the tiles, so none of them still draws
    // through the scripted look-and-feel when it is taken away.
    mc.setCurrentScriptLookAndFeel (nullptr);
}
} // namespace SettingsPanelsGuiTest
