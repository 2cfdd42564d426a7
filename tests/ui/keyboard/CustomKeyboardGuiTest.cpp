// The on-screen keyboard: its range, channel and octave settings, mouse notes through the window's
// peer that reach the synthesiser through the real audio callback, host notes that light keys,
// toggle mode, the three drawing styles by pixels, and key images from the project's image pool
// and from the current expansion.
#include "tests/ui/keyboard/KeyboardTestHelpers.h"

#include "expansions/ExpansionHandler.h"
#include "pools/PoolBase.h"
#include "pools/PoolCollection.h"
#include "tests/scripting/api/ApiTreeFixture.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/PooledImages.h"
#include "ui/keyboard/CustomKeyboardLookAndFeel.h"
#include "ui/keyboard/KeyImageLoader.h"
#include "ui/keyboard/KeyboardBase.h"
#include "vq_core/main/SampleManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace CustomKeyboardGuiTest
{
using namespace ovra;
using namespace ovra::test;

// The mean of the three colour channels from 0 to 255, with alpha left out: a fully transparent
// pixel counts as black here, so tests of drawn length look at the alpha instead.
int brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3; }

// The limits are loose on purpose, so that a key colour still counts as red under the shading that
// a style lays over it.
bool isRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; }

// Each channel, alpha included, may differ by the tolerance on its own. The default of 3 absorbs
// the rounding of blended colours.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Pixel-identical within the rectangle. */
bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> r)
{
    // getBottom() and getRight() lie one past the last pixel. An empty rectangle compares as
    // equal, so callers have to pass an area that really covers something.
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST (CustomKeyboard, AFreshKeyboardShowsItsRangeAndTheSettersLimitTheirValues)
{
    AudioTestController mc;
    CustomKeyboard kb (&mc);
    // The bounds are set first because the positions checked below depend on a laid out keyboard.
    kb.setBounds (0, 0, 600, 72);

    EXPECT_FALSE (kb.isMPEKeyboard());
    EXPECT_EQ (kb.getRangeStart(), 9);
    EXPECT_EQ (kb.getRangeEnd(), 127);
    // The keyboard can show keys from 9 on but starts scrolled to 48, whose left edge therefore
    // lies at x 0.
    EXPECT_EQ (kb.getLowestVisibleKey(), 48);
    EXPECT_EQ (kb.getRectangleForKey (48).getX(), 0.0f);
    EXPECT_EQ (kb.getKeyWidth(), 14.0f);
    EXPECT_EQ (kb.getLowKey(), 12);
    EXPECT_EQ (kb.getHiKey(), 127);
    EXPECT_FLOAT_EQ (kb.getBlackKeyRatio(), 0.7f);
    EXPECT_EQ (kb.getMidiChannel(), 1);
    // One bit for each of the 16 MIDI channels: notes of every channel light keys until a channel
    // is chosen.
    EXPECT_EQ (kb.getMidiChannelsToDisplay(), 0xffff);
    EXPECT_TRUE (kb.isOpaque());
    EXPECT_EQ (kb.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xff000000));
    EXPECT_FALSE (kb.isUsingVectorGraphics() || kb.isUsingFlatStyle() || kb.isUsingCustomGraphics()
                  || kb.isToggleModeEnabled() || kb.isDisplayingOctaveNumber());

    for (auto* child : kb.getChildren())
        EXPECT_FALSE (child->isVisible()) << "no scroll buttons";

    struct RangeCase
    {
        // The stored pair is what getLowKey() and getHiKey() give back; the shown pair is the
        // range the keyboard component really uses. They can differ, as the high key may be stored
        // as 128 or below the low key.
        int low, high, storedLow, storedHigh, shownLow, shownHigh;
    };

    // The low key is limited to 100 at the top and 0 at the bottom, the high key to 128 and 10. So
    // 120 to 127 is stored as 100 to 127, and 50 to 5 as 50 to 10; as that high key lies below the
    // low one, only key 50 is shown.
    for (const auto& c : { RangeCase { -5, 200, 0, 128, 0, 127 }, RangeCase { 24, 60, 24, 60, 24, 60 },
                           RangeCase { 50, 5, 50, 10, 50, 50 }, RangeCase { 120, 127, 100, 127, 100, 127 } })
    {
        SCOPED_TRACE (juce::String (c.low) + ", " + juce::String (c.high));
        kb.setRange (c.low, c.high);
        EXPECT_EQ (kb.getLowKey(), c.storedLow);
        EXPECT_EQ (kb.getHiKey(), c.storedHigh);
        EXPECT_EQ (kb.getRangeStart(), c.shownLow);
        EXPECT_EQ (kb.getRangeEnd(), c.shownHigh);
    }

    // Widths and ratios that would break the layout keep the values before them.
    for (float width : { std::nanf (""), INFINITY, -3.0f, 0.0f })
        kb.setKeyWidth (width);
    EXPECT_EQ (kb.getKeyWidth(), 14.0f);
    kb.setKeyWidth (20.0f);
    EXPECT_EQ (kb.getKeyWidth(), 20.0f);

    // These values are refused, not limited to the nearest valid one: 1.5 leaves the ratio at 0.7
    // and does not make it 1.0.
    for (float ratio : { std::nanf (""), -0.1f, 1.5f, 1e30f })
        kb.setBlackKeyRatio (ratio);
    EXPECT_FLOAT_EQ (kb.getBlackKeyRatio(), 0.7f);
    kb.setBlackKeyRatio (0.5f);
    EXPECT_FLOAT_EQ (kb.getBlackKeyRatio(), 0.5f);

    // The octave buttons shift the stored low key and show 20 keys from it.
    CustomKeyboard octaves (&mc);
    octaves.setBounds (0, 0, 600, 72);
    // The buttons are no children of the keyboard. It only listens to them and has nothing but
    // their names to tell up from down.
    juce::TextButton up ("OctaveUp"), down ("OctaveDown");
    up.addListener (&octaves);
    down.addListener (&octaves);

    // triggerClick() posts a message and returns at once, so the listener is called while the loop
    // is pumped and not before.
    up.triggerClick();
    ScopedWindow::pump (50);
    // One octave up from the stored 12 is 24, and 20 keys from there end at 24 + 19 = 43.
    EXPECT_EQ (octaves.getLowKey(), 24);
    EXPECT_EQ (octaves.getRangeStart(), 24);
    EXPECT_EQ (octaves.getRangeEnd(), 43);

    for (int i = 0; i < 3; ++i)
        down.triggerClick();
    ScopedWindow::pump (50);
    // Three octaves down from 24.
    EXPECT_EQ (octaves.getLowKey(), -12); // not limited itself
    EXPECT_EQ (octaves.getRangeStart(), 0);
    // The upper end is counted from the stored low key and not from the shown one: -12 + 19 = 7,
    // so just eight keys remain.
    EXPECT_EQ (octaves.getRangeEnd(), 7);

    up.removeListener (&octaves);
    down.removeListener (&octaves);
}

// Two engines with the same settings play the same note, one from the mouse and one from a host's
// MIDI event, and their output is compared sample by sample. The sine fit then shows that the
// common result is a real tone and not two equal silences.
TEST (CustomKeyboard, MousePressesSoundTheSynthAsAHostNoteDoes)
{
    AudioTestController mc (true, false);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    // Both engines render one block before their note, so that they are at the same point when it
    // starts.
    at.block (512);

    AudioTestController host (true, false);
    host.prepareToPlay (44100.0, 512);
    HostAudioThread hostThread (host);
    hostThread.block (512);

    ShownKeyboard shown (mc);
    auto& state = mc.getKeyboardState();

    // Pressed near its front edge the key plays at full velocity.
    shown.mouse.press (shown.parent, shown.pointOn (60, 0.98f));
    // The keyboard state knows the note as soon as the mouse is down, while a voice starts only
    // when the next block is rendered.
    EXPECT_TRUE (state.isNoteOn (1, 60));
    const auto& played = at.block (512);
    EXPECT_EQ (mc.root->getNumActiveVoices(), 1);

    const auto& fromHost = hostThread.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } }));

    // The same samples as the host's note; and a sine of middle C from the block's first sample,
    // by a least-squares fit of its amplitude.
    const double omega = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz (60) / 44100.0;
    double sxy = 0.0, sxx = 0.0, maxDifference = 0.0;

    // sxy / sxx is the amplitude whose sine, with phase zero at sample 0, lies closest to the
    // output in the sense of least squares.
    for (int i = 0; i < 512; ++i)
    {
        const double x = std::sin (omega * i), y = played.getSample (0, i);
        sxy += x * y;
        sxx += x * x;
        maxDifference = std::max (maxDifference, std::abs (y - (double) fromHost.getSample (0, i)));
    }

    EXPECT_LT (maxDifference, 1e-6);
    const double amplitude = sxy / sxx;
    // Guards the other checks: silence from both engines would pass the comparison above.
    EXPECT_GT (amplitude, 0.1);

    // The largest distance of any sample from the fitted sine. A limit of a thousandth of the
    // amplitude leaves no room for a fade-in, a late start or another pitch.
    double residual = 0.0;
    for (int i = 0; i < 512; ++i)
        residual = std::max (residual, std::abs (played.getSample (0, i) - amplitude * std::sin (omega * i)));
    EXPECT_LT (residual, 1e-3 * amplitude);

    shown.mouse.release (shown.parent, shown.pointOn (60, 0.98f));
    EXPECT_FALSE (state.isNoteOn (1, 60));
    // The release ends the note in the keyboard state at once, but the voice needs further blocks
    // to finish.
    EXPECT_TRUE (at.renderUntil ([&] { return mc.root->getNumActiveVoices() == 0; }));

    // Channel 3 plays on 3 only; 20 plays on 16.
    shown.keyboard->setMidiChannel (3);
    shown.mouse.press (shown.parent, shown.pointOn (64));
    EXPECT_TRUE (state.isNoteOn (3, 64));
    EXPECT_FALSE (state.isNoteOn (1, 64));

    // Changing the channel releases what the mouse holds.
    shown.keyboard->setMidiChannel (20);
    // No mouse release has been sent for key 64, so the channel change alone has ended the note,
    // and on the channel where it was started.
    EXPECT_FALSE (state.isNoteOn (3, 64));
    EXPECT_EQ (shown.keyboard->getMidiChannel(), 16);
    shown.mouse.press (shown.parent, shown.pointOn (65));
    EXPECT_TRUE (state.isNoteOn (16, 65));
    shown.mouse.release (shown.parent, shown.pointOn (65));
    EXPECT_FALSE (state.isNoteOn (16, 65));
}

TEST (CustomKeyboard, HostNotesLightTheKeysOfTheDisplayedChannel)
{
    // These notes come from the audio side and the keys are repainted later on the message thread,
    // so each change is waited for with pumpUntil() and read from a snapshot.
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    at.block (512);

    ShownKeyboard shown (mc);
    shown.keyboard->setUseVectorGraphics (true, false);

    // A released white key stops 1/20 of its length above the bottom (the black background shows
    // there); a pressed one reaches the bottom.
    const auto lit = [&] (const juce::Image& image, int note) {
        // 0.975 lies in the middle of the last twentieth of the key. A released key ends at 0.95,
        // so this point is black background unless the key is down.
        const auto p = shown.pointOn (note, 0.975f);
        return brightness (image.getPixelAt (p.x, p.y)) > 0x60;
    };

    at.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                             { juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 0 } }));
    // The keys follow through the pooled updater and the keyboard's own check: waited for by
    // what they show, as a sanitizer's slowdown stretches both timers.
    EXPECT_TRUE (pumpUntil ([&] {
        const auto image = shown.snapshot();
        return lit (image, 60) && lit (image, 64);
    }));
    // A key without a note is the control: it shows that the point is dark when nothing is played.
    EXPECT_FALSE (lit (shown.snapshot(), 62));

    // With channel 3 chosen only its notes light.
    shown.keyboard->setMidiChannel (3);
    // Choosing a channel narrows the display as well as the mouse notes. Note 60 is still held on
    // channel 1, but its key goes dark.
    EXPECT_TRUE (pumpUntil ([&] {
        const auto image = shown.snapshot();
        return ! lit (image, 60) && lit (image, 64);
    }));

    at.block (512, midiOf ({ { juce::MidiMessage::noteOff (3, 64), 0 } }));
    EXPECT_TRUE (pumpUntil ([&] { return ! lit (shown.snapshot(), 64); }));
}

// In toggle mode a press switches a key on or off. The test looks both at the keyboard state and
// at the MIDI events waiting for the audio thread, as a lit key alone would not prove that exactly
// one event was sent.
TEST (CustomKeyboard, ToggleModeStartsAndStopsNotesWithFullVelocityAndIgnoresDrags)
{
    AudioTestController mc;
    ShownKeyboard shown (mc);
    auto& state = mc.getKeyboardState();
    shown.keyboard->setToggleMode (true);
    EXPECT_TRUE (shown.keyboard->isToggleModeEnabled());

    // What the audio thread would merge into the next block.
    const auto queued = [&] {
        // Passing true merges the waiting on-screen events into the buffer and takes them off the
        // queue, so each call returns just what happened since the one before.
        juce::MidiBuffer b;
        state.processNextMidiBuffer (b, 0, 512, true);
        std::vector<juce::MidiMessage> messages;
        for (const auto m : b)
            messages.push_back (m.getMessage());
        return messages;
    };

    // A press this far up the key would be soft in normal mode, where the position sets the
    // velocity. The 127 expected below shows that toggle mode ignores the position.
    shown.mouse.click (shown.parent, shown.pointOn (60, 0.2f));
    EXPECT_TRUE (state.isNoteOn (1, 60));
    auto messages = queued();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_EQ (messages[0].getNoteNumber(), 60);
    EXPECT_EQ (messages[0].getVelocity(), 127);

    // A drag across keys starts the pressed one only, and the release leaves it on.
    shown.mouse.press (shown.parent, shown.pointOn (62, 0.9f));
    shown.mouse.drag (shown.parent, shown.pointOn (64, 0.9f));
    shown.mouse.drag (shown.parent, shown.pointOn (65, 0.9f));
    shown.mouse.release (shown.parent, shown.pointOn (65, 0.9f));
    EXPECT_TRUE (state.isNoteOn (1, 62));
    EXPECT_FALSE (state.isNoteOn (1, 64));
    EXPECT_FALSE (state.isNoteOn (1, 65));
    // The one event is the start of note 62. Any key crossed by the drag, or the release, would
    // have added another.
    EXPECT_EQ (queued().size(), 1u);

    // A click on a sounding key stops it with velocity 1.0, the next starts it again.
    shown.mouse.click (shown.parent, shown.pointOn (60, 0.2f));
    EXPECT_FALSE (state.isNoteOn (1, 60));
    messages = queued();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].isNoteOff());
    EXPECT_EQ (messages[0].getVelocity(), 127);

    shown.mouse.click (shown.parent, shown.pointOn (60, 0.2f));
    EXPECT_TRUE (state.isNoteOn (1, 60));

    // A press beside every key plays nothing.
    shown.keyboard->setRange (60, 72);
    // Empties the queue, which still holds the start of note 60 from the click before. Without
    // this call the check for no events would find that one.
    queued();
    // Between 60 and 72 lie just eight white keys, so x 590 falls to the right of them all.
    shown.mouse.click (shown.parent, { 590, 60 });
    EXPECT_TRUE (queued().empty());
}

// --- Drawing styles, by pixels ------------------------------------------------------------------

struct DrawnKey
{
    // The order matters because the table of cases fills these fields by position: { true, false,
    // true, 61 } is black key 61 under the mouse, and {} is the released white key 60.
    bool black = false, down = false, over = false;
    int note = 60;
};

/** One key drawn by the look-and-feel alone into a transparent image of the key's size (black
    keys 20 x 96, so that the bitmap style's 92-pixel image is drawn at its own size). */
juce::Image drawKey (CustomKeyboardLookAndFeel& laf, CustomKeyboardState& state, const DrawnKey& k)
{
    const int w = k.black ? 20 : 27, h = k.black ? 96 : 151;
    // The image starts out transparent, so a pixel with alpha 0 was left untouched. The cases use
    // this to find where a key ends or is trimmed.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    if (k.black)
        laf.drawBlackNote (&state, k.note, g, 0, 0, w, h, k.down, k.over, juce::Colours::black);
    else
        laf.drawWhiteNote (&state, k.note, g, 0, 0, w, h, k.down, k.over, juce::Colours::black, juce::Colours::black);

    return image;
}

// One key, drawn in one style, and the rule its pixels have to meet. The rule also receives the
// look-and-feel, so that it can compare with the images and colours this object holds and needs no
// fixed values.
struct StyleCase
{
    const char* what;
    bool vector, flat;
    DrawnKey key;
    bool redKeyColour;
    std::function<bool (const juce::Image&, CustomKeyboardLookAndFeel&)> holds;
};

TEST (CustomKeyboardLookAndFeel, EachStyleDrawsItsKeysByItsRules)
{
    AudioTestController mc;
    auto& state = mc.getKeyboardState();
    const juce::Colour red (0xffff0000);

    const auto px = [] (const juce::Image& i, int x, int y) { return i.getPixelAt (x, y); };
    // Zero for any grey, and above zero once the slate overlay of a hovered key lies on it.
    const auto blueShift = [] (juce::Colour c) { return (int) c.getBlue() - (int) c.getRed(); };

    // White keys are 27 x 151, so x 13 is the middle column. A released vector key ends at 0.95 *
    // 151, about 143, which leaves row 148 empty, while a pressed one still covers row 149.
    const StyleCase cases[] = {
        // Vector style: a gradient lighter at the top; a released key stops short of the bottom.
        { "vector white: gradient and length", true, false, {}, false,
          [&] (const juce::Image& i, auto&) { return brightness (px (i, 13, 20)) > brightness (px (i, 13, 130)) && px (i, 13, 148).getAlpha() == 0; } },
        { "vector white down: full length, darker front", true, false, { false, true }, false,
          [&] (const juce::Image& i, auto&) { return px (i, 13, 149).getAlpha() == 255 && brightness (px (i, 13, 140)) < 0xb8; } },
        { "vector white hover: slate fill", true, false, { false, false, true }, false,
          [&] (const juce::Image& i, auto&) { return blueShift (px (i, 13, 80)) > 6; } },
        { "vector white: top shadow under the line", true, false, {}, false,
          [&] (const juce::Image& i, auto&) { return near (px (i, 13, 0), juce::Colour (0xff646464), 12) && brightness (px (i, 13, 3)) < brightness (px (i, 13, 12)) - 10; } },
        { "vector white: key colour", true, false, {}, true,
          [&] (const juce::Image& i, auto&) { return isRed (px (i, 13, 80)); } },
        { "vector white 127: never coloured", true, false, { false, false, false, 127 }, true,
          [&] (const juce::Image& i, auto&) { return ! isRed (px (i, 13, 80)); } },
        { "vector black: body, lighter inset when up", true, false, { true }, false,
          [&] (const juce::Image& i, auto&) { return near (px (i, 1, 40), juce::Colour (0xff333333)) && brightness (px (i, 10, 60)) > 0x3c; } },
        { "vector black down: flat inset", true, false, { true, true, false, 61 }, false,
          [&] (const juce::Image& i, auto&) { return near (px (i, 10, 60), juce::Colour (0xff333333)); } },
        { "vector black hover", true, false, { true, false, true, 61 }, false,
          [&] (const juce::Image& i, auto&) { return blueShift (px (i, 1, 40)) > 6; } },
        { "vector black: key colour", true, false, { true, false, false, 61 }, true,
          [&] (const juce::Image& i, auto&) { return isRed (px (i, 10, 40)); } },

        // Flat style: plain fills, the top trimmed, no key colour, the fill over pressed keys.
        { "flat white: plain fill, trimmed top", true, true, {}, true,
          [&] (const juce::Image& i, auto& l) { return px (i, 13, 80) == l.bright && px (i, 13, 3).getAlpha() == 0 && px (i, 0, 80).getAlpha() == 0; } },
        { "flat white down: activity fill", true, true, { false, true }, false,
          [&] (const juce::Image& i, auto&) { return isRed (px (i, 13, 80)); } },
        { "flat black: plain fill, no key colour", true, true, { true, false, false, 61 }, true,
          [&] (const juce::Image& i, auto& l) { return px (i, 10, 40) == l.dark; } },

        // Bitmap style: the key images, a grey veil over released white keys, labels on C keys.
        { "bitmap white up: image under a grey veil", false, false, {}, false,
          [&] (const juce::Image& i, auto& l) { return near (px (i, 13, 75), l.whiteUp.getPixelAt (13, 75).overlaidWith (juce::Colour (0x33808080))); } },
        { "bitmap white down: the down image", false, false, { false, true, false, 62 }, false,
          [&] (const juce::Image& i, auto& l) { return near (px (i, 13, 75), l.whiteDown.getPixelAt (13, 75), 6); } },
        { "bitmap white hover: yellow", false, false, { false, false, true, 62 }, false,
          [&] (const juce::Image& i, auto&) { const auto c = px (i, 13, 75); return c.getRed() > c.getBlue() + 40 && c.getGreen() > c.getBlue() + 40; } },
        { "bitmap white: key colour", false, false, { false, false, false, 62 }, true,
          [&] (const juce::Image& i, auto&) { return isRed (px (i, 13, 75)); } },
        { "bitmap black C#: image shifted by 2", false, false, { true, false, false, 61 }, false,
          [&] (const juce::Image& i, auto& l) { return px (i, 1, 40).getAlpha() == 0 && near (px (i, 12, 40), l.blackUp.getPixelAt (10, 40)); } },
        { "bitmap black D#: image in place, hover red", false, false, { true, false, true, 63 }, false,
          [&] (const juce::Image& i, auto&) { const auto c = px (i, 5, 40); return px (i, 1, 40).getAlpha() > 0 && c.getRed() > c.getGreen() + 6; } },
        { "bitmap black: key colour", false, false, { true, false, false, 63 }, true,
          [&] (const juce::Image& i, auto&) { return isRed (px (i, 5, 40)); } },
    };

    // Each case gets a new look-and-feel, but they all share the engine's keyboard state, so its
    // key colours are reset before every drawing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CustomKeyboardLookAndFeel laf;
        laf.useVectorGraphics = c.vector;
        laf.useFlatStyle = c.flat;
        laf.activityColour = red;
        state.resetKeyColours();

        // Key 126 is coloured along with the case's own key. With key 127 this shows that neither
        // a colour set for it nor that of the key below it appears.
        if (c.redKeyColour)
            for (int n : { c.key.note, 126 })
                state.setColourForSingleKey (n, red);

        EXPECT_TRUE (c.holds (drawKey (laf, state, c.key), laf));
    }

    // The bitmap labels read the note with middle C in octave 3: darker pixels above the bottom of
    // C keys only.
    CustomKeyboardLookAndFeel bitmap;
    state.resetKeyColours();
    // Counts the dark pixels in 18 rows of 23 pixels near the bottom of a white key, where the
    // label is drawn.
    const auto labelInk = [&] (int note) {
        const auto i = drawKey (bitmap, state, { false, false, false, note });
        int ink = 0;
        for (int y = 130; y < 148; ++y)
            for (int x = 2; x < 25; ++x) // inside the key's darker sides
                ink += brightness (i.getPixelAt (x, y)) < 0x90 ? 1 : 0;
        return ink;
    };
    // More than five pixels are enough for a label and do not tie the test to the exact shapes of
    // a font. The zero for key 62 shows that the key image itself has no dark pixels there.
    EXPECT_GT (labelInk (60), 5);
    EXPECT_EQ (labelInk (62), 0);

    // Only the vector and bitmap styles draw a background.
    CustomKeyboardLookAndFeel styles;
    for (bool flat : { false, true })
    {
        // Vector graphics stay on in both rounds, so the flat flag alone decides whether a
        // background is drawn.
        styles.useVectorGraphics = true;
        styles.useFlatStyle = flat;
        juce::Image background (juce::Image::ARGB, 100, 72, true);
        juce::Graphics g (background);
        styles.drawKeyboardBackground (g, 100, 72);
        // Columns 1 and 98 are the same distance from the two ends of the 100-pixel image. The
        // background shades both ends and leaves the middle clear.
        EXPECT_EQ (background.getPixelAt (1, 30).getAlpha() > 0, ! flat);
        EXPECT_EQ (background.getPixelAt (98, 30).getAlpha() > 0, ! flat);
        EXPECT_EQ (background.getPixelAt (50, 30).getAlpha(), 0);
    }
}

TEST (CustomKeyboard, ScriptKeyColoursOctaveNumbersAndTheFlatStyleOnTheWholeKeyboard)
{
    ApiTree t;
    // The script runs before any keyboard exists. The colour is kept in the engine's keyboard
    // state, where a keyboard made later finds it.
    ASSERT_TRUE (t.compile ("Engine.setKeyColour(62, 0xFFFF0000);").result.wasOk());
    ASSERT_EQ (t.mc.getKeyboardState().getColourForSingleKey (62), juce::Colour (0xffff0000));

    ShownKeyboard shown (t.mc);
    auto& kb = *shown.keyboard;
    settle();

    // Takes a new snapshot at each call, so it follows every change of style. At 0.85 of the
    // length the point lies below the black keys, which end at 0.7 by default, and so on the white
    // key alone.
    const auto colourOf = [&] (int note) {
        const auto p = shown.pointOn (note, 0.85f);
        return shown.snapshot().getPixelAt (p.x, p.y);
    };

    // Bitmap (the default) and vector styles show the script's colour; the flat style does not.
    EXPECT_TRUE (isRed (colourOf (62)));
    EXPECT_FALSE (isRed (colourOf (64)));
    kb.setUseVectorGraphics (true, false);
    EXPECT_TRUE (isRed (colourOf (62)));

    // The mouse over a key lays the slate overlay on it.
    shown.mouse.hover (shown.parent, shown.pointOn (64, 0.85f));
    // Read once and kept, as both channels have to come from the same snapshot.
    const auto hovered = colourOf (64);
    EXPECT_GT ((int) hovered.getBlue() - (int) hovered.getRed(), 6);

    kb.setUseVectorGraphics (true, true);
    // An opaque component promises to cover its whole area. The flat style leaves gaps between its
    // keys, so the parent has to be painted behind them.
    EXPECT_FALSE (kb.isOpaque());
    EXPECT_TRUE (kb.findColour (juce::MidiKeyboardComponent::whiteNoteColourId).isTransparent());
    EXPECT_FALSE (isRed (colourOf (62)));
    EXPECT_EQ (colourOf (62), kb.getKeyboardLookAndFeel().bright);

    // Between two white keys without a black key the flat style leaves the background clear.
    const auto gapX = juce::roundToInt (kb.getRectangleForKey (65).getX());
    EXPECT_EQ (shown.snapshot().getPixelAt (gapX, 60).getAlpha(), 0);

    // Off again, the white-note colour stays transparent.
    kb.setUseVectorGraphics (true, false);
    EXPECT_TRUE (kb.isOpaque());
    EXPECT_TRUE (kb.findColour (juce::MidiKeyboardComponent::whiteNoteColourId).isTransparent());

    // Octave numbers: grey labels on C keys only, naming middle C "C3" and key 0 "C-2".
    kb.setKeyWidth (42.0f);
    kb.setRange (0, 127);
    // Brings key 0 into view at the left, since the labels are compared in the visible pixels.
    kb.setLowestKeyToDisplay (0);
    const auto without = shown.snapshot();
    kb.setDisplayOctaveNumber (true);
    EXPECT_TRUE (kb.isDisplayingOctaveNumber());
    const auto labelled = shown.snapshot();

    // The lowest quarter of the key: one 72 pixels high gives an area from y 54 with a height of
    // 18. It has to match the area the keyboard centres its text in, or the drawn label would be
    // off by pixels.
    const auto labelArea = [&] (int note) {
        const auto r = kb.getRectangleForKey (note).toNearestInt();
        return juce::Rectangle<int> (r.getX(), 3 * r.getHeight() / 4, r.getWidth(), r.getHeight() / 4);
    };
    // Draws the label on a copy of the snapshot without labels, with the same colour and font, so
    // that a correct label matches it pixel for pixel.
    const auto expectedLabel = [&] (int note, const juce::String& text) {
        auto expected = without.createCopy();
        juce::Graphics g (expected);
        g.setColour (juce::Colour (0xff808080));
        g.setFont (juce::Font (14.0f));
        g.drawText (text, labelArea (note), juce::Justification::centred, true);
        return expected;
    };

    EXPECT_FALSE (sameIn (labelled, without, labelArea (0)));
    EXPECT_TRUE (sameIn (labelled, expectedLabel (0, "C-2"), labelArea (0)));
    // A wrong octave has to fail the same comparison; this shows that it really tells one text
    // from another.
    EXPECT_FALSE (sameIn (labelled, expectedLabel (0, "C-1"), labelArea (0)));
    EXPECT_TRUE (sameIn (labelled, without, labelArea (2)));
    EXPECT_TRUE (sameIn (labelled, without, labelArea (4)));

    // The labels are still on, so the labelled snapshot comes first here and the plain one after
    // switching them off. The earlier pair cannot be used again, as the keys have moved.
    kb.setLowestKeyToDisplay (60);
    const auto middle = shown.snapshot();
    kb.setDisplayOctaveNumber (false);
    const auto middleWithout = shown.snapshot();
    auto expected = middleWithout.createCopy();
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colour (0xff808080));
        g.setFont (juce::Font (14.0f));
        g.drawText ("C3", labelArea (60), juce::Justification::centred, true);
    }
    // The octave is the note divided by 12, less 2: 60 / 12 - 2 = 3, and key 0 gives -2.
    EXPECT_TRUE (sameIn (middle, expected, labelArea (60)));
    EXPECT_TRUE (sameIn (middle, middleWithout, labelArea (62)));
}

// --- Key images from the pools -------------------------------------------------------------------

juce::Colour keyImageColour (bool down, int pitchClass, juce::uint8 blue)
{
    // Every image has a colour of its own: red tells up from down, green the pitch class and blue
    // the source. The down image of pitch class 5 from the project is (220, 110, 90). The highest
    // green value, 20 + 11 * 18 = 218, still fits a byte.
    return juce::Colour ((juce::uint8) (down ? 220 : 30), (juce::uint8) (20 + pitchClass * 18), blue);
}

/** The project's image pool with the 24 key images (one down image left out when asked). */
void fillProjectPool (MainController& mc, int missingDownImage = -1)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> items;

    for (int i = 0; i < 12; ++i)
    {
        items.emplace_back ("{PROJECT_FOLDER}keyboard/up_" + juce::String (i) + ".png", solidPng (keyImageColour (false, i, 90)));

        // The default of -1 matches no index, so all 24 images are added. Leaving one out gives
        // 23.
        if (i != missingDownImage)
            items.emplace_back ("{PROJECT_FOLDER}keyboard/down_" + juce::String (i) + ".png", solidPng (keyImageColour (true, i, 90)));
    }

    fillProjectImagePool (mc, items);
}

// The mode is a global switch that would reach later tests. The destructor turns it off even when
// a failed ASSERT leaves the test early; it does not bring back an earlier value, so scopes must
// not be nested.
struct ScopedFullExpansionMode
{
    ScopedFullExpansionMode() { FullExpansionMode::setEnabled (true); }
    ~ScopedFullExpansionMode() { FullExpansionMode::setEnabled (false); }
};

TEST (CustomKeyboard, KeyImagesComeFromTheProjectsImagePoolOrTheCurrentExpansion)
{
    ScopedHome home;
    AudioTestController mc;
    // The pool has to be filled before custom graphics are switched on, as a missing image makes
    // that call fail.
    fillProjectPool (mc);
    ShownKeyboard shown (mc);
    auto& kb = *shown.keyboard;

    const auto colourOf = [&] (int note, float share) {
        const auto p = shown.pointOn (note, share);
        return shown.snapshot().getPixelAt (p.x, p.y);
    };

    kb.setUseCustomGraphics (true);
    EXPECT_TRUE (kb.isUsingCustomGraphics());
    mc.getKeyboardState().noteOn (1, 60, 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return colourOf (60, 0.9f) == keyImageColour (true, 0, 90); })) << "the pressed key's image";
    // The image is chosen by the note modulo 12: 71 uses number 11 and 61 number 1. The black key
    // is read at 0.3 of the length because it does not reach down to 0.9.
    EXPECT_EQ (colourOf (71, 0.9f), keyImageColour (false, 11, 90));
    EXPECT_EQ (colourOf (61, 0.3f), keyImageColour (false, 1, 90));

    // In full-expansion mode with a current expansion the images are the expansion's.
    auto& expansions = mc.getExpansionHandler();
    // The handler makes its expansions through this function, so it is set before the folder is
    // searched.
    expansions.setCreateFunction ([&mc] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
    const auto folder = expansions.getExpansionFolder().getChildFile ("Keys");
    ASSERT_TRUE (folder.getChildFile ("Images/keyboard").createDirectory());
    // The file is created empty; being there is enough for the folder to be accepted as an
    // expansion in this test.
    folder.getChildFile ("expansion_info.xml").replaceWithText ("");

    for (int i = 0; i < 12; ++i)
        for (bool down : { false, true })
        {
            // Blue is 200 here and 90 in the project's pool, so a single pixel tells which source
            // an image came from.
            const auto bytes = solidPng (keyImageColour (down, i, 200));
            folder.getChildFile ("Images/keyboard/" + juce::String (down ? "down_" : "up_") + juce::String (i) + ".png")
                .replaceWithData (bytes.getData(), bytes.getSize());
        }

    // Searches the folder, so the info file and all images have to be written by now.
    expansions.createNewExpansions();
    ASSERT_TRUE (expansions.setCurrentExpansion ("Keys"));

    // Switched on again although it is on already, so that the images are looked up anew. The
    // current expansion alone changes nothing; the mode has to be on too.
    kb.setUseCustomGraphics (true);
    EXPECT_EQ (colourOf (71, 0.9f), keyImageColour (false, 11, 90)) << "not in full-expansion mode";

    {
        ScopedFullExpansionMode full;
        kb.setUseCustomGraphics (true);
        EXPECT_TRUE (kb.isUsingCustomGraphics());
        // Note 60 is still held from the start of the test, so its key shows the down image, now
        // the expansion's.
        EXPECT_EQ (colourOf (60, 0.9f), keyImageColour (true, 0, 200));
        EXPECT_EQ (colourOf (71, 0.9f), keyImageColour (false, 11, 200));
    }

    // Switched off, the look-and-feel draws the keys again.
    kb.setUseCustomGraphics (false);
    EXPECT_FALSE (kb.isUsingCustomGraphics());
    EXPECT_NE (colourOf (71, 0.9f), keyImageColour (false, 11, 200));
}

TEST (CustomKeyboard, AMissingKeyImageTurnsCustomGraphicsOffAndTheLookAndFeelDrawsEveryKey)
{
    ScopedHome home;
    AudioTestController mc;
    fillProjectPool (mc, 5);
    // Key 64 uses image 4, so the missing down image 5 is not even needed for what is shown. The
    // keyboard still has to give up all custom images and not just that one.
    mc.getKeyboardState().noteOn (1, 64, 1.0f);

    // Both keyboards show the same engine; the second never asks for custom graphics and is the
    // picture the first has to match.
    ShownKeyboard tried (mc), plain (mc);
    tried.keyboard->setUseCustomGraphics (true);
    EXPECT_FALSE (tried.keyboard->isUsingCustomGraphics());
    settle();

    const auto a = tried.snapshot(), b = plain.snapshot();
    EXPECT_TRUE (sameIn (a, b, a.getBounds()));

    // Without a registered loader every image counts as missing.
    AudioTestController complete;
    // All 24 images are in this pool, so only the absent loader can make the attempt below fail.
    fillProjectPool (complete);
    CustomKeyboard unregistered (&complete);
    {
        // Takes the loader out for this block. setKeyImageLoader() returns the one that was set
        // before; the member keeps it and the destructor puts it back, so later tests still find a
        // loader.
        struct ScopedNoLoader
        {
            ~ScopedNoLoader() { setKeyImageLoader (before); }
            KeyImageLoader before = setKeyImageLoader (nullptr);
        } noLoader;

        unregistered.setUseCustomGraphics (true);
        EXPECT_FALSE (unregistered.isUsingCustomGraphics());
    }
    // The same keyboard succeeds once the loader is back, so a failed attempt leaves nothing
    // behind that blocks the next.
    unregistered.setUseCustomGraphics (true);
    EXPECT_TRUE (unregistered.isUsingCustomGraphics());
}

// The search starts at the parent of the given component and stops at the first owner it meets on
// the way up.
TEST (ComponentWithKeyboard, FindKeyboardForWalksUpToTheFirstOwner)
{
    AudioTestController mc;

    struct Owner : public juce::Component, public ComponentWithKeyboard
    {
        juce::Component* getKeyboard() const override { return keyboard; }
        juce::Component* keyboard = nullptr;
    };

    Owner outer, inner;
    juce::Component middle, leaf;
    CustomKeyboard kb (&mc);
    outer.keyboard = &kb;
    // The tree is outer, middle, leaf. The middle component is no owner, so the search has to pass
    // over it.
    outer.addChildComponent (middle);
    middle.addChildComponent (leaf);

    EXPECT_EQ (ComponentWithKeyboard::findKeyboardFor (&leaf), &kb);
    EXPECT_EQ (ComponentWithKeyboard::findKeyboardFor (&outer), nullptr); // itself does not count
    EXPECT_EQ (ComponentWithKeyboard::findKeyboardFor (nullptr), nullptr);

    // The nearest owner answers, even with no keyboard.
    outer.removeChildComponent (&middle);
    inner.addChildComponent (middle);
    // Now inner stands between outer and middle and its keyboard is null. The search ends there
    // and does not go on to outer, which still has one.
    outer.addChildComponent (inner);
    EXPECT_EQ (ComponentWithKeyboard::findKeyboardFor (&leaf), nullptr);
    outer.removeChildComponent (&inner);
    inner.removeChildComponent (&middle);
    middle.removeChildComponent (&leaf);
}

// Draws one keyboard per style into a screenshot to be looked at. Only the saving is checked, so a
// change in the drawing does not fail this test.
TEST (CustomKeyboard, TheThreeStylesForAPerson)
{
    ApiTree t;
    ASSERT_TRUE (t.compile ("Engine.setKeyColour(62, 0x80FF4040);").result.wasOk());

    KeyboardParent parent;
    // The parent only refers to its children, so this list owns the keyboards. It is declared
    // after the parent and is therefore destroyed first.
    std::vector<std::unique_ptr<CustomKeyboard>> keyboards;

    for (int style = 0; style < 3; ++style)
    {
        auto kb = std::make_unique<CustomKeyboard> (&t.mc);
        // Style 0 is the bitmap style, 1 the vector style and 2 the flat style, which needs both
        // flags.
        kb->setUseVectorGraphics (style > 0, style == 2);
        kb->setDisplayOctaveNumber (true);
        kb->setKeyWidth (20.0f);
        // The rows start at 0, 80 and 160, eight pixels apart. The last ends at 160 + 72 = 232,
        // the height of the window below.
        kb->setBounds (0, style * 80, 700, 72);
        parent.addAndMakeVisible (*kb);
        keyboards.push_back (std::move (kb));
    }

    // All three keyboards read the same state, so each shows the same four keys pressed, the black
    // key 70 among them.
    for (int note : { 60, 64, 67, 70 })
        t.mc.getKeyboardState().noteOn (1, note, 1.0f);

    ScopedWindow window (parent, 700, 232);
    settle();
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("CustomKeyboardStyles")));
}

} // namespace CustomKeyboardGuiTest
