/*
 * Shows a piano keyboard in a tile and swaps it between the plain and the MPE kind. JSON is
 * applied at once and also kept, because a change of MPE mode later applies the same object again
 * to a keyboard that may be new. That mode change only sets an atomic flag and triggers an
 * asynchronous update, which does the work on the message thread. Settings live mostly in the
 * keyboard itself and are read back from it for saving; the MPE wish, the channel range and the
 * default appearance are kept in the panel.
 */
#include "ui/floating_tiles/panels/MidiKeyboardPanel.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/keyboard/CustomKeyboard.h"
#include "ui/keyboard/CustomKeyboardLookAndFeel.h"
#include "ui/widgets/MPEKeyboard.h"
#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{
namespace
{
// The order must match the property enum, because getDefaultablePropertyId() looks a key up by its
// index minus numPanelProperties. The assertion below checks the count, not the order.
const juce::Identifier keyboardIds[] = { "CustomGraphics", "KeyWidth", "LowKey", "HiKey", "BlackKeyRatio",
                                         "DefaultAppearance", "DisplayOctaveNumber", "ToggleMode", "MidiChannel",
                                         "MPEKeyboard", "MPEStartChannel", "MPEEndChannel", "UseVectorGraphics",
                                         "UseFlatStyle" };

static_assert (sizeof (keyboardIds) / sizeof (keyboardIds[0])
                   == MidiKeyboardPanel::numKeyboardProperties - MidiKeyboardPanel::numPanelProperties,
               "one key per keyboard property");

// A bool or a string is not a number here, so a "KeyWidth" given as the text "14" is refused.
bool isNumber (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }
} // namespace

MidiKeyboardPanel::MidiKeyboardPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0xff646464));
    // The panel itself lets clicks through, while the keyboard inside it still receives them.
    setInterceptsMouseClicks (false, true);

    // The start is always the plain keyboard; an MPE one can come only once properties are
    // applied.
    makeKeyboard (false);

    // A tile always has a main controller; without one there is nothing to play into.
    jassert (keyboard != nullptr);

    if (keyboard != nullptr)
    {
        keyboard->setLowestKeyToDisplay (12);
        keyboard->setUseVectorGraphics (true, false);
    }

    setDefaultPanelColour (itemColour1, juce::Colour (0x19ffffff));
    setDefaultPanelColour (itemColour2, juce::Colour (0xffffffff));
    setDefaultPanelColour (itemColour3, juce::Colour (0xff90ffb1));

    if (auto* mc = getMainController())
        if (auto* mpe = mc->getMpeConnections())
            mpe->addListener (this);
}

MidiKeyboardPanel::~MidiKeyboardPanel()
{
    // The order matters: first no new mode change can arrive, then an update already triggered is
    // dropped, and then the keyboard goes. Cancelling first would leave room for another trigger
    // before the listener is removed.
    if (auto* mc = getMainController())
        if (auto* mpe = mc->getMpeConnections())
            mpe->removeListener (this);

    updater.cancelPendingUpdate();
    keyboard.reset();
}

// ------------------------------------------------------------------------------------ properties

juce::Identifier MidiKeyboardPanel::getDefaultablePropertyId (int index) const
{
    if (index < numPanelProperties)
        return FloatingTileContent::getDefaultablePropertyId (index);

    if (index < numKeyboardProperties)
        return keyboardIds[index - numPanelProperties];

    return {};
}

juce::var MidiKeyboardPanel::getDefaultProperty (int index) const
{
    if (index < numPanelProperties)
        return FloatingTileContent::getDefaultProperty (index);

    switch (index)
    {
        case CustomGraphics: return false;
        case KeyWidth: return 14;
        case LowKey: return 9;
        case HiKey: return 127;
        case BlackKeyRatio: return 0.7;
        case DefaultAppearance: return true;
        case DisplayOctaveNumber: return false;
        case ToggleMode: return false;
        case MidiChannel: return 1;
        case MPEKeyboard: return false;
        case MPEStartChannel: return 2;
        case MPEEndChannel: return 16;
        case UseVectorGraphics: return true;
        case UseFlatStyle: return false;
        default: return {};
    }
}

juce::var MidiKeyboardPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    if (keyboard == nullptr)
        return object;

    // Handing over the default lets a property that equals it be left out of the object; reading
    // fills the gap with the same default.
    const auto store = [&] (int index, const juce::var& value) { storePropertyInObject (object, index, value, getDefaultProperty (index)); };

    store (KeyWidth, (double) keyboard->getKeyWidth());
    store (DisplayOctaveNumber, keyboard->isDisplayingOctaveNumber());
    store (LowKey, keyboard->getLowKey());
    store (HiKey, keyboard->getHiKey());
    store (CustomGraphics, keyboard->isUsingCustomGraphics());
    store (DefaultAppearance, defaultAppearance);
    store (BlackKeyRatio, (double) keyboard->getBlackKeyRatio());
    store (ToggleMode, keyboard->isToggleModeEnabled());
    store (MidiChannel, keyboard->getMidiChannel());
    store (UseVectorGraphics, keyboard->isUsingVectorGraphics());
    store (UseFlatStyle, keyboard->isUsingFlatStyle());
    // The wish is stored, not the kind of keyboard now in place, so a layout saved while MPE mode
    // is off still asks for the MPE keyboard.
    store (MPEKeyboard, mpeKeyboardWanted);
    store (MPEStartChannel, mpeChannelRange.getStart());
    store (MPEEndChannel, mpeChannelRange.getEnd());
    return object;
}

void MidiKeyboardPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    // The updater keeps the object so that a change of MPE mode can apply it again without new
    // JSON.
    updater.data = object;
    applyProperties (object);
}

// Reads a whole number without failing on odd input: 60.9 gives 60, true gives 1, 5e9 is cut to
// 1000000, and a string, NaN or infinity gives the property's default.
int MidiKeyboardPanel::readInt (const juce::var& object, int index) const
{
    const auto v = getPropertyWithDefault (object, index);

    // Integers far outside any key or channel are limited by the keyboard; this only keeps the
    // conversion defined.
    if (v.isBool() || (isNumber (v) && std::isfinite ((double) v)))
        return (int) juce::jlimit (-1.0e6, 1.0e6, (double) v);

    return (int) getDefaultProperty (index);
}

void MidiKeyboardPanel::applyProperties (const juce::var& object)
{
    const auto get = [&] (int index) { return getPropertyWithDefault (object, index); };

    mpeKeyboardWanted = (bool) get (MPEKeyboard);
    // The MPE keyboard needs both the wish in the JSON and the mode switched on. This comes before
    // the other settings because it may put in a new keyboard, which knows none of them yet.
    makeKeyboard (mpeKeyboardWanted && mpeModeOn.load());

    if (keyboard == nullptr)
        return;

    keyboard->setUseCustomGraphics ((bool) get (CustomGraphics));
    keyboard->setRange (readInt (object, LowKey), readInt (object, HiKey));

    // Outside data: a width or ratio the layout cannot use is refused, the keyboard keeps its own.
    const auto width = get (KeyWidth);

    // NaN fails the comparisons and is refused too. A missing key arrives as the default 14 and
    // passes, so it resets the width, unlike a refused value.
    if (isNumber (width) && (double) width > 0.0 && (double) width <= maxKeyWidth)
        keyboard->setKeyWidth ((float) (double) width);
    else
        reportToConsole ("Keyboard: \"KeyWidth\" " + describeValue (width) + " is not a width above 0 and up to "
                         + juce::String (maxKeyWidth) + ", so the keys stay " + juce::String (keyboard->getKeyWidth())
                         + " pixels wide");

    defaultAppearance = (bool) get (DefaultAppearance);
    keyboard->setDisplayOctaveNumber ((bool) get (DisplayOctaveNumber));

    const auto ratio = get (BlackKeyRatio);

    // Both ends are allowed here, whereas a key width of 0 is not.
    if (isNumber (ratio) && (double) ratio >= 0.0 && (double) ratio <= 1.0)
        keyboard->setBlackKeyRatio ((float) (double) ratio);
    else
        reportToConsole ("Keyboard: \"BlackKeyRatio\" " + describeValue (ratio) + " is not a ratio from 0 to 1, so it stays "
                         + juce::String (keyboard->getBlackKeyRatio()));

    keyboard->setToggleMode ((bool) get (ToggleMode));
    keyboard->setMidiChannel (readInt (object, MidiChannel));
    keyboard->setUseVectorGraphics ((bool) get (UseVectorGraphics), (bool) get (UseFlatStyle));

    // Channels outside 1-16 would name no channel; an end below the start is the start.
    const int start = juce::jlimit (1, 16, readInt (object, MPEStartChannel));
    // A start of 0 and an end of 20 become 1 to 16; a start of 5 and an end of 3 become 5 to 5.
    // The limited values are also the ones saved.
    const int end = juce::jlimit (1, 16, readInt (object, MPEEndChannel));
    mpeChannelRange = { start, juce::jmax (start, end) };

    auto* component = getKeyboard();

    // The ovra:: prefix is needed because inside this class MPEKeyboard alone names the property
    // index. For the plain keyboard the cast gives null and the block is skipped.
    if (auto* mpe = dynamic_cast<ovra::MPEKeyboard*> (keyboard.get()))
    {
        mpe->setColour (ovra::MPEKeyboard::bgColour, getPanelColour (bgColour));
        mpe->setColour (ovra::MPEKeyboard::keyColour, getPanelColour (itemColour1));
        mpe->setColour (ovra::MPEKeyboard::noteColour, getPanelColour (itemColour2));
        mpe->setColour (ovra::MPEKeyboard::lineColour, getPanelColour (itemColour3));
        mpe->setChannelRange (mpeChannelRange);
    }

    // This reads the flat style set a few lines above, so it has to come after it. The colours are
    // plain fields of the look and feel, and writing them triggers no redraw, hence the explicit
    // repaint.
    if (keyboard->isUsingFlatStyle() && component != nullptr)
    {
        if (auto* laf = dynamic_cast<CustomKeyboardLookAndFeel*> (&component->getLookAndFeel()))
        {
            laf->bright = getPanelColour (bgColour);
            laf->dark = getPanelColour (itemColour2);
            laf->overlayColour = getPanelColour (itemColour1);
            laf->activityColour = getPanelColour (itemColour3);
            component->repaint();
        }
    }
}

void MidiKeyboardPanel::makeKeyboard (bool mpe)
{
    // A keyboard of the wanted kind stays, so new JSON changes its settings without rebuilding it.
    if (keyboard != nullptr && keyboard->isMPEKeyboard() == mpe)
        return;

    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    std::unique_ptr<KeyboardBase> next;

    if (mpe)
        next = std::make_unique<ovra::MPEKeyboard> (mc);
    else
        next = std::make_unique<CustomKeyboard> (mc);

    // The new one takes the place before the old one goes, so the panel never shows none.
    std::swap (keyboard, next);
    // After the swap next holds the old keyboard, and deleting it takes its component out of this
    // panel.
    next.reset();

    if (auto* c = getKeyboard())
        addAndMakeVisible (c);
}

juce::Component* MidiKeyboardPanel::getKeyboard() const
{
    // The keyboard is held through KeyboardBase, so the component side is reached by a cast. The
    // result is null when there is no keyboard, and callers test for that.
    return dynamic_cast<juce::Component*> (keyboard.get());
}

// ------------------------------------------------------------------------------------ MPE mode

void MidiKeyboardPanel::mpeModeChanged (bool isEnabled)
{
    // The flag is stored before the trigger, so the update sees the new mode. Several quick
    // changes may merge into one update, which then uses the latest flag.
    mpeModeOn.store (isEnabled);
    updater.triggerAsyncUpdate();
}

void MidiKeyboardPanel::Updater::handleAsyncUpdate()
{
    // Before the first JSON there is nothing to apply; the flag is stored all the same, and
    // fromDynamicObject() will read it.
    if (data.getDynamicObject() == nullptr)
        return;

    // Holds its own reference: applying may not replace the object, but the var stays valid.
    const auto object = data;
    panel.applyProperties (object);
    // A keyboard just created has no bounds yet, and the panel's own size has not changed, so the
    // layout is run by hand.
    panel.resized();
}

// ------------------------------------------------------------------------------------ drawing

void MidiKeyboardPanel::paint (juce::Graphics& g)
{
    g.fillAll (getPanelColour (bgColour));
}

void MidiKeyboardPanel::resized()
{
    auto* c = getKeyboard();

    if (c == nullptr)
        return;

    // The MPE keyboard fills the panel whatever the appearance setting says, and the plain one
    // does so when the default appearance is off.
    if (keyboard->isMPEKeyboard() || ! defaultAppearance)
    {
        c->setBounds (getLocalBounds());
        return;
    }

    // The default appearance keeps a fixed height at the top and centres the keys: a panel 100
    // pixels wider than maxDefaultWidth leaves 50 free on each side, and a narrower one is used in
    // full from x 0.
    const int width = juce::jmin (getWidth(), maxDefaultWidth);
    c->setBounds ((getWidth() - width) / 2, 0, width, defaultHeight);
}
} // namespace ovra
