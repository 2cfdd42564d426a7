// The keyboard panel and the MIDI activity lamp: their JSON (defaults, what is stored, refused
// values), the keyboard's place in the panel, the swap to the MPE keyboard when the engine's MPE
// mode changes, and the lamp following notes played through the engine, by pixels.
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/PooledImages.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "ui/floating_tiles/panels/ActivityLedPanel.h"
#include "ui/floating_tiles/panels/MidiKeyboardPanel.h"
#include "ui/keyboard/CustomKeyboard.h"
#include "ui/widgets/MPEKeyboard.h"

#include <limits>

namespace KeyboardAndLedPanelsTest
{
using namespace ovra;
using namespace ovra::test;

using KeyboardPanel = TileFixture;
using LedPanel = TileFixture;

// Every test here puts a panel into a FloatingTile from JSON and reads it back through getters,
// toDynamicObject or a snapshot. New content brings a new panel, so the tests take a fresh
// reference after each load. Two tests also drive the engine: one switches the MPE mode through
// the reference this helper returns and lets the message loop carry the keyboard swap, the other
// sends audio blocks and calls the lamp's tick by hand after each. The MPE test leaves the mode
// off at its end.
MidiControllerAutomationHandler::MPEData& mpeOf (MainController& mc)
{
    return mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData();
}

// The order counts: entry i must be the panel's property 7 + i, as the defaults test checks. The
// 14 names take ids 7 to 20, so a name inserted in the middle has to go to the same place in the
// panel's own ids.
const juce::StringArray keyboardKeys { "CustomGraphics", "KeyWidth", "LowKey", "HiKey", "BlackKeyRatio",
                                       "DefaultAppearance", "DisplayOctaveNumber", "ToggleMode", "MidiChannel",
                                       "MPEKeyboard", "MPEStartChannel", "MPEEndChannel", "UseVectorGraphics",
                                       "UseFlatStyle" };

// Gives the names from the list above that were stored, in list order, so the result can be
// compared with a plain array. Other keys, such as Type, are left out. The argument must hold an
// object, since it is dereferenced unchecked.
juce::StringArray storedKeyboardKeys (const juce::var& stored)
{
    juce::StringArray keys;

    for (auto& key : keyboardKeys)
        if (stored.getDynamicObject()->hasProperty (key))
            keys.add (key);

    return keys;
}

TEST_F (KeyboardPanel, AnEmptyObjectGivesTheDefaultsAndStoresOnlyTheBlackKeyRatio)
{
    FloatingTile root (&mc, nullptr);
    auto& panel = buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard"})");
    auto& kb = panel.getKeyboardBase();

    // The standard keyboard is what a panel starts with, even though the channel range for the MPE
    // one already has its defaults, 2 to 16.
    EXPECT_FALSE (kb.isMPEKeyboard());
    EXPECT_NE (dynamic_cast<CustomKeyboard*> (panel.getKeyboard()), nullptr);
    EXPECT_EQ (kb.getLowKey(), 9);
    EXPECT_EQ (kb.getHiKey(), 127);
    EXPECT_EQ (kb.getKeyWidth(), 14.0f);
    EXPECT_FLOAT_EQ (kb.getBlackKeyRatio(), 0.7f);
    EXPECT_EQ (kb.getMidiChannel(), 1);
    EXPECT_TRUE (kb.isUsingVectorGraphics());
    EXPECT_FALSE (kb.isUsingFlatStyle() || kb.isDisplayingOctaveNumber() || kb.isToggleModeEnabled() || kb.isUsingCustomGraphics());
    EXPECT_EQ (panel.getFixedPanelHeight(), 72);
    EXPECT_FALSE (panel.wantsTitleBar());
    EXPECT_EQ (panel.getMpeChannelRange(), juce::Range<int> (2, 16));
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::bgColour), juce::Colour (0xff646464));

    // The keys by index; the typed defaults.
    EXPECT_EQ (panel.getNumDefaultableProperties(), 21);
    // For example i = 1 asks for id 8 and expects KeyWidth, and the last, i = 13, asks for id 20
    // and expects UseFlatStyle.
    for (int i = 0; i < keyboardKeys.size(); ++i)
        EXPECT_EQ (panel.getDefaultablePropertyId (i + 7).toString(), keyboardKeys[i]);
    // 21 is one past the last id. It must answer with a null identifier and a void value.
    EXPECT_TRUE (panel.getDefaultablePropertyId (21).isNull());
    EXPECT_TRUE (panel.getDefaultProperty (21).isVoid());
    EXPECT_TRUE (panel.getDefaultProperty (MidiKeyboardPanel::KeyWidth).isInt());
    EXPECT_TRUE (panel.getDefaultProperty (MidiKeyboardPanel::BlackKeyRatio).isDouble());

    // The keyboard keeps its ratio as a float, which is not the default by var equality.
    const auto stored = panel.toDynamicObject();
    // 0.7f widened to a double is about 0.69999999, which is not equal to the double 0.7, so the
    // ratio counts as changed. The other keyboard values equal their defaults and are left out.
    EXPECT_EQ (storedKeyboardKeys (stored), juce::StringArray ({ "BlackKeyRatio" })) << jsonText (stored);

    // What is stored comes back as it was.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "Keyboard", "LowKey": 24, "HiKey": 96, "KeyWidth": 20,
        "MidiChannel": 5, "ToggleMode": true, "DisplayOctaveNumber": true, "UseFlatStyle": true})")).wasOk());
    // Fetched from the tile again, because the panel and kb references above belong to the content
    // that was just replaced.
    auto& changed = *dynamic_cast<MidiKeyboardPanel*> (root.getCurrentFloatingPanel());
    const auto again = changed.toDynamicObject();
    EXPECT_EQ (again["LowKey"], juce::var (24));
    EXPECT_EQ (again["HiKey"], juce::var (96));
    // The JSON gave the integer 20 and the keyboard holds a float. 20 is exact in both float and
    // double, so this equality holds where the one for 0.7 does not.
    EXPECT_EQ (again["KeyWidth"], juce::var (20.0));
    EXPECT_EQ (again["MidiChannel"], juce::var (5));
    EXPECT_EQ (again["ToggleMode"], juce::var (true));
    EXPECT_EQ (again["DisplayOctaveNumber"], juce::var (true));
    EXPECT_EQ (again["UseFlatStyle"], juce::var (true));
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (KeyboardPanel, TheDefaultAppearanceIsAtMost868By72AndCentred)
{
    FloatingTile root (&mc, nullptr);
    auto& panel = buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard"})");

    struct SizeCase
    {
        int panelWidth;
        juce::Rectangle<int> keyboard;
    };

    // The spare width is halved in whole pixels: 1000 leaves 132, so the keyboard starts at 66;
    // 869 leaves 1, which halves to 0, so it starts at 0. At 500 there is no spare width and the
    // keyboard takes all of it. The panel is 200 high each time, yet the keyboard stays at 72.
    for (const auto& c : { SizeCase { 1000, { 66, 0, 868, 72 } }, SizeCase { 500, { 0, 0, 500, 72 } }, SizeCase { 869, { 0, 0, 868, 72 } } })
    {
        panel.setBounds (0, 0, c.panelWidth, 200);
        EXPECT_EQ (panel.getKeyboard()->getBounds(), c.keyboard) << c.panelWidth;
    }

    // Without the default appearance neither limit applies: the keyboard fills the panel, and a
    // fixed height of 0 leaves the height to the layout.
    auto& plain = buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard", "DefaultAppearance": false})");
    plain.setBounds (0, 0, 1000, 200);
    EXPECT_EQ (plain.getKeyboard()->getBounds(), juce::Rectangle<int> (0, 0, 1000, 200));
    EXPECT_EQ (plain.getFixedPanelHeight(), 0);
    EXPECT_EQ (plain.toDynamicObject()["DefaultAppearance"], juce::var (false));
}

TEST_F (KeyboardPanel, TheMpeKeyboardShowsOnlyWhileTheEngineIsInMpeMode)
{
    FloatingTile root (&mc, nullptr);

    // A mode change before any JSON changes nothing.
    {
        // Made directly, without buildPanel, so it has read no JSON. The block ends its life and
        // puts the mode back before the panel under test is built, which therefore starts with MPE
        // off.
        MidiKeyboardPanel unread (&root);
        mpeOf (mc).setMpeMode (true);
        // That something does not happen cannot be awaited with a condition, so the message loop
        // gets a fixed time in which a swap could have come.
        runMessageLoopFor (50);
        EXPECT_FALSE (unread.getKeyboardBase().isMPEKeyboard());
        mpeOf (mc).setMpeMode (false);
    }

    auto& panel = buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard", "MPEKeyboard": true, "MPEStartChannel": 3,
        "MPEEndChannel": 9, "ColourData": {"bgColour": "ff102030", "itemColour1": "ff405060", "itemColour2": "ffa0b0c0",
        "itemColour3": "ffd0e0f0"}})");
    panel.setBounds (0, 0, 1000, 200);
    // The JSON flag alone is not enough: the MPE keyboard needs both MPEKeyboard in the panel and
    // the mode in the engine.
    runMessageLoopFor (50);
    EXPECT_FALSE (panel.getKeyboardBase().isMPEKeyboard()) << "MPE is off in the engine";

    mpeOf (mc).setMpeMode (true);
    // The swap comes through the message loop, not inside setMpeMode, hence the wait. The keyboard
    // is asked for anew on each pass, since the swap replaces the object.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getKeyboardBase().isMPEKeyboard(); }));

    auto* mpe = dynamic_cast<MPEKeyboard*> (panel.getKeyboard());
    ASSERT_NE (mpe, nullptr);
    EXPECT_EQ (mpe->getParentComponent(), &panel);
    EXPECT_TRUE (mpe->isVisible());
    EXPECT_EQ (mpe->getBounds(), panel.getLocalBounds()) << "the MPE keyboard fills the panel";
    EXPECT_EQ (mpe->getLowestChannel(), 3);
    EXPECT_EQ (mpe->getHighestChannel(), 9);
    // The next channel starts at the lowest of the range, here 3.
    EXPECT_EQ (mpe->getNextChannel(), 3);
    // Four different colours, so a mix-up between the colour ids would show.
    EXPECT_EQ (mpe->findColour (MPEKeyboard::bgColour), juce::Colour (0xff102030));
    EXPECT_EQ (mpe->findColour (MPEKeyboard::keyColour), juce::Colour (0xff405060));
    EXPECT_EQ (mpe->findColour (MPEKeyboard::noteColour), juce::Colour (0xffa0b0c0));
    EXPECT_EQ (mpe->findColour (MPEKeyboard::lineColour), juce::Colour (0xffd0e0f0));

    // Stored, the keyboard values are the MPE keyboard's own answers.
    const auto stored = panel.toDynamicObject();
    // The width follows from the panel's 1000 pixels, about 41.67 per key, so it depends on the
    // bounds set above. The division is done in float and then widened, as a division in double
    // would give a slightly different number and fail the equality.
    EXPECT_EQ (stored["KeyWidth"], juce::var ((double) (1000.0f / 24.0f)));
    EXPECT_FALSE (stored.getDynamicObject()->hasProperty ("LowKey")) << "9, the default";
    // 33 is the low key 9 plus 24, the same 24 that divides the width above.
    EXPECT_EQ (stored["HiKey"], juce::var (33));
    EXPECT_EQ (stored["BlackKeyRatio"], juce::var (0.5));
    EXPECT_EQ (stored["MidiChannel"], juce::var (-1));
    EXPECT_EQ (stored["MPEKeyboard"], juce::var (true));
    EXPECT_EQ (stored["MPEStartChannel"], juce::var (3));
    EXPECT_EQ (stored["MPEEndChannel"], juce::var (9));

    mpeOf (mc).setMpeMode (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getKeyboardBase().isMPEKeyboard(); }));
    // The standard keyboard is back in its default place, centred in the 1000 pixels, and not in
    // the full bounds that the MPE keyboard had. The mpe pointer must not be used from here on.
    EXPECT_EQ (panel.getKeyboard()->getBounds(), juce::Rectangle<int> (66, 0, 868, 72));
}

TEST_F (KeyboardPanel, AnMpeEndBelowTheStartIsCorrected)
{
    FloatingTile root (&mc, nullptr);

    struct ChannelCase
    {
        const char* json;
        int start, end;
    };

    // An end below the start is raised to it, so 7 and 3 give 7 and 7. Values outside the MIDI
    // channels are clamped, so 0 and 99 give 1 and 16. A start that is no number falls back to the
    // default 2 while the valid end 5 is kept. The range holds the last channel itself as its end,
    // not one past it.
    for (const auto& c : { ChannelCase { R"({"MPEStartChannel": 7, "MPEEndChannel": 3})", 7, 7 },
                           ChannelCase { R"({"MPEStartChannel": 0, "MPEEndChannel": 99})", 1, 16 },
                           ChannelCase { R"({"MPEStartChannel": "x", "MPEEndChannel": 5})", 2, 5 } })
    {
        auto json = juce::JSON::parse (c.json);
        json.getDynamicObject()->setProperty ("Type", "Keyboard");
        ASSERT_TRUE (root.setContent (json).wasOk());
        auto& panel = *dynamic_cast<MidiKeyboardPanel*> (root.getCurrentFloatingPanel());
        EXPECT_EQ (panel.getMpeChannelRange(), juce::Range<int> (c.start, c.end)) << c.json;

        const auto stored = panel.toDynamicObject();
        // A value equal to its default is not stored, so the fallbacks 2 and 16 stand in for a
        // missing key, as with the start in the third case.
        EXPECT_EQ ((int) stored.getProperty ("MPEStartChannel", 2), c.start) << c.json;
        EXPECT_EQ ((int) stored.getProperty ("MPEEndChannel", 16), c.end) << c.json;
    }
}

TEST_F (KeyboardPanel, KeyWidthsAndRatiosTheLayoutCannotUseAreRefused)
{
    FloatingTile root (&mc, nullptr);
    buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard", "KeyWidth": 20, "BlackKeyRatio": 0.5})");
    // 20 and 0.5 are the fillers used below, so they must first be shown to pass without a
    // message.
    EXPECT_TRUE (takeConsoleMessages().isEmpty());

    struct RefusedCase
    {
        const char* json;
        const char* key;
    };

    // Text is refused even when it reads as a usable number, as with "0.5", and so is an array
    // holding a valid width. 1e30 is a finite number, so a check for NaN and sign alone would let
    // it through.
    for (const auto& c : { RefusedCase { R"({"KeyWidth": -3})", "KeyWidth" }, RefusedCase { R"({"KeyWidth": "nan"})", "KeyWidth" },
                           RefusedCase { R"({"KeyWidth": 0})", "KeyWidth" }, RefusedCase { R"({"KeyWidth": 1e30})", "KeyWidth" },
                           RefusedCase { R"({"KeyWidth": [14]})", "KeyWidth" }, RefusedCase { R"({"BlackKeyRatio": 1.5})", "BlackKeyRatio" },
                           RefusedCase { R"({"BlackKeyRatio": -0.1})", "BlackKeyRatio" },
                           RefusedCase { R"({"BlackKeyRatio": "0.5"})", "BlackKeyRatio" } })
    {
        auto panelJson = juce::JSON::parse (c.json);
        auto* o = panelJson.getDynamicObject();
        o->setProperty ("Type", "Keyboard");

        // The other value as the keyboard has it, so only the refused one speaks.
        if (! o->hasProperty ("KeyWidth"))
            o->setProperty ("KeyWidth", 20);
        if (! o->hasProperty ("BlackKeyRatio"))
            o->setProperty ("BlackKeyRatio", 0.5);

        auto& panel = buildPanel<MidiKeyboardPanel> (root, jsonText (panelJson));
        expectConsoleLine ({ "Keyboard", c.key }, c.json);

        // A new panel: its keyboard keeps its own value (14 wide, 0.7 long).
        EXPECT_EQ (panel.getKeyboardBase().getKeyWidth(), juce::String (c.key) == "KeyWidth" ? 14.0f : 20.0f) << c.json;
        // If the width was refused, the filler ratio 0.5 must have been taken; if the ratio was
        // refused, it stays at 0.7 and the width is the filler 20. One bad value must not stop the
        // other.
        EXPECT_FLOAT_EQ (panel.getKeyboardBase().getBlackKeyRatio(), juce::String (c.key) == "KeyWidth" ? 0.5f : 0.7f) << c.json;
    }

    // A script's NaN reaches the panel as a double.
    auto& panel = buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard", "KeyWidth": 30})");
    // JSON text has no way to write NaN, so the object is built by hand and applied to the panel
    // that is already there. That is why the width stays at 30 here, and does not go to the 14 of
    // a new keyboard.
    juce::var nanJson (new juce::DynamicObject());
    nanJson.getDynamicObject()->setProperty ("KeyWidth", std::numeric_limits<double>::quiet_NaN());
    panel.applyProperties (nanJson);
    EXPECT_EQ (panel.getKeyboardBase().getKeyWidth(), 30.0f);
    expectConsoleLine ({ "KeyWidth", "30" }, "NaN");
}

TEST_F (KeyboardPanel, TheFlatStyleTakesThePanelColours)
{
    FloatingTile root (&mc, nullptr);
    auto& panel = buildPanel<MidiKeyboardPanel> (root, R"({"Type": "Keyboard", "UseFlatStyle": true,
        "ColourData": {"bgColour": "ff111111", "itemColour1": "ff222222", "itemColour2": "ff333333", "itemColour3": "ff444444"}})");

    auto* kb = dynamic_cast<CustomKeyboard*> (panel.getKeyboard());
    ASSERT_NE (kb, nullptr);
    auto& laf = kb->getKeyboardLookAndFeel();
    // The item colours do not map in the order of their numbers: the second is the dark colour and
    // the first the overlay.
    EXPECT_EQ (laf.bright, juce::Colour (0xff111111));
    EXPECT_EQ (laf.dark, juce::Colour (0xff333333));
    EXPECT_EQ (laf.overlayColour, juce::Colour (0xff222222));
    EXPECT_EQ (laf.activityColour, juce::Colour (0xff444444));
}

// ------------------------------------------------------------------------------------ activity lamp

void fillImagePool (MainController& mc)
{
    // Two plain colours, so one pixel tells which image is drawn: green for on, red for off. The
    // pool has to be filled before a panel reads JSON that names these references.
    fillProjectImagePool (mc, { { "{PROJECT_FOLDER}led/on.png", solidPng (juce::Colour (0xff00ff00), 8) },
                                { "{PROJECT_FOLDER}led/off.png", solidPng (juce::Colour (0xffff0000), 8) } });
}

// Paints the component at once into an image, without a window. At scale 1.0 an image pixel has
// the same coordinates as in the component.
juce::Image snapshotOf (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f); }

// Brightness is that of the strongest colour channel, from 0 to 1. The right and bottom edges are
// not included, and an empty area gives false.
bool anyBrightIn (const juce::Image& image, juce::Rectangle<int> r)
{
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                return true;

    return false;
}

TEST_F (LedPanel, WithoutImagesItIsBlackWithTheLabelAndDefaultsStoreNothing)
{
    FloatingTile root (&mc, nullptr);
    auto& led = buildPanel<ActivityLedPanel> (root, R"({"Type": "ActivityLed"})");
    led.setBounds (0, 0, 100, 28);

    EXPECT_TRUE (led.isOpaque());
    EXPECT_TRUE (led.isTimerRunning());
    EXPECT_EQ (led.getTimerInterval(), 100);
    EXPECT_TRUE (led.getDefaultablePropertyId (10).isNull());

    const auto stored = led.toDynamicObject();
    for (auto* key : { "OnImage", "OffImage", "ShowMidiLabel" })
        EXPECT_FALSE (stored.getDynamicObject()->hasProperty (key)) << key;

    const auto image = snapshotOf (led);
    EXPECT_TRUE (anyBrightIn (image, { 0, 0, 36, 28 })) << "the label";
    // 50 is 38 + 12, the point where the next test finds the lamp image, so black here means that
    // no image is drawn.
    EXPECT_EQ (image.getPixelAt (50, 14), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (99, 0), juce::Colour (0xff000000));
}

TEST_F (LedPanel, ANoteThroughTheEngineLightsItForOneTick)
{
    fillImagePool (mc);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);

    FloatingTile root (&mc, nullptr);
    auto& led = buildPanel<ActivityLedPanel> (root, R"({"Type": "ActivityLed", "OnImage": "{PROJECT_FOLDER}led/on.png",
        "OffImage": "{PROJECT_FOLDER}led/off.png"})");
    led.setBounds (0, 0, 100, 28);
    ASSERT_TRUE (led.hasOnImage() && led.hasOffImage());

    // With the label the image starts at x 38, and 12 more pixels lead well into it. A new
    // snapshot is taken on every call, so it shows the state after the latest tick.
    const auto lampPixel = [&] { return snapshotOf (led).getPixelAt (38 + 12, 16); };

    audio.block (512);
    {
        // Counting starts only around the tick, which keeps the audio block before it and the
        // snapshot after it out of the number.
        ScopedAllocationCount counting;
        // Called by hand so the test decides where the tick falls between the blocks, without
        // waiting for the 100 ms timer.
        led.timerCallback();
        EXPECT_EQ (allocationCount.load(), 0) << "a tick allocates nothing";
    }
    EXPECT_FALSE (led.isOn());
    EXPECT_EQ (lampPixel(), juce::Colour (0xffff0000));

    // The tick after a block with a note shows the on image; the tick after that, with no
    // events in between, the off image again.
    audio.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    led.timerCallback();
    EXPECT_TRUE (led.isOn());
    EXPECT_EQ (lampPixel(), juce::Colour (0xff00ff00));

    // No note-off was sent, so the note is still held, yet the lamp goes out: it shows that events
    // arrived since the last tick, not that keys are down.
    audio.block (512);
    led.timerCallback();
    EXPECT_FALSE (led.isOn());
    EXPECT_EQ (lampPixel(), juce::Colour (0xffff0000));

    // Without the label the image moves to x 2.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "ActivityLed", "ShowMidiLabel": false,
        "OffImage": "{PROJECT_FOLDER}led/off.png"})")).wasOk());
    auto& unlabelled = *dynamic_cast<ActivityLedPanel*> (root.getCurrentFloatingPanel());
    unlabelled.setBounds (0, 0, 100, 28);
    const auto image = snapshotOf (unlabelled);
    EXPECT_EQ (image.getPixelAt (2 + 12, 16), juce::Colour (0xffff0000));
    // This point showed the lamp while the label was there; now the image has moved left and only
    // the black background is left.
    EXPECT_EQ (image.getPixelAt (38 + 12, 16), juce::Colour (0xff000000));
    EXPECT_EQ (unlabelled.toDynamicObject()["ShowMidiLabel"], juce::var (false));
    EXPECT_EQ (unlabelled.toDynamicObject()["OffImage"], juce::var ("{PROJECT_FOLDER}led/off.png"));

    // An empty reference keeps the image read before; one the pool cannot resolve leaves none.
    unlabelled.fromDynamicObject (juce::JSON::parse (R"({"OnImage": "{PROJECT_FOLDER}led/missing.png"})"));
    // The JSON just read does not name OffImage, and that counts as an empty reference, so the off
    // image from the first load stays.
    EXPECT_TRUE (unlabelled.hasOffImage());
    EXPECT_FALSE (unlabelled.hasOnImage());
}
} // namespace KeyboardAndLedPanelsTest
