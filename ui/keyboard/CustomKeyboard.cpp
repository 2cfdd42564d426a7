/*
 * Shows a piano keyboard whose JUCE part works on a mirrored state, while the notes shared with
 * the rest of the program live in the controller's keyboard state. Changes to the shared state
 * arrive through changeListenerCallback, which syncs the mirror and repaints; the mouse handlers
 * sync again after their own edits. In toggle mode a click bypasses the JUCE handling and switches
 * the note in the shared state directly. Painting goes through JUCE, which calls back for the
 * keys, and these are drawn from images or by a look-and-feel.
 */
#include "ui/keyboard/CustomKeyboard.h"

#include "ui/keyboard/KeyImageLoader.h"
#include "vq_core/main/MainController.h"
#include "vq_core/midi/CustomKeyboardState.h"

#include <cmath>

namespace ovra
{
namespace
{
// The index may be at most one past the end, so a first fill has to count up from 0; later loads
// replace entries in place.
void storeAt (juce::Array<juce::Image>& images, int index, const juce::Image& image)
{
    if (index < images.size())
        images.set (index, image);
    else
        images.add (image);
}
} // namespace

// Bases are built in their declared order, so KeyboardStateMirror has to precede the
// MidiKeyboardComponent that is handed its state.
CustomKeyboard::CustomKeyboard (MainController* mainController)
    : KeyboardStateMirror (mainController->getKeyboardState()),
      juce::MidiKeyboardComponent (getMirroredState(), juce::MidiKeyboardComponent::horizontalKeyboard),
      mc (mainController),
      state (&mainController->getKeyboardState())
{
    setLookAndFeel (&lookAndFeel);
    state->addChangeListener (this);

    setColour (whiteNoteColourId, juce::Colour (0xff000000));
    setOpaque (true);
    juce::MidiKeyboardComponent::setKeyWidth (14.0f);
    setAvailableRange (9, 127);

    // Keys that are down already (held from the host, or on another keyboard) show at once.
    syncFromSharedState();
}

CustomKeyboard::~CustomKeyboard()
{
    // A key the mouse still holds would sound on for ever once nothing can release it.
    juce::MidiKeyboardComponent::focusLost (juce::Component::focusChangedDirectly);

    // The look-and-feel is a member and dies before the component base, so it has to be detached
    // here.
    setLookAndFeel (nullptr);
    state->removeChangeListener (this);
}

void CustomKeyboard::resized()
{
    // Without scrolling JUCE pins the first key to the start of the range, and the keyboard must
    // show its lowest key to display leftmost: scrolling stays on, its two buttons stay hidden.
    juce::MidiKeyboardComponent::resized();

    // JUCE's layout sets the visibility of the scroll buttons afresh, so hiding them has to come
    // after it.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr && child->isVisible())
            child->setVisible (false);
}

void CustomKeyboard::setLowestKeyToDisplay (int key)
{
    setLowestVisibleKey (key);
}

void CustomKeyboard::setUseCustomGraphics (bool shouldUseCustomGraphics)
{
    useCustomGraphics = shouldUseCustomGraphics;

    // The flag is part of the loop condition because the break below leaves just the up/down pair.
    // With "up_5" missing, loading stops there and the lists keep what was stored so far.
    for (int i = 0; useCustomGraphics && i < 12; ++i)
    {
        for (auto* kind : { "up", "down" })
        {
            const auto image = loadKeyImage (*mc, "keyboard/" + juce::String (kind) + "_" + juce::String (i) + ".png");
            storeAt (juce::String (kind) == "up" ? upImages : downImages, i, image);

            if (! image.isValid())
            {
                // One missing image is enough to draw every key with the look-and-feel.
                useCustomGraphics = false;
                break;
            }
        }
    }

    repaint();
}

void CustomKeyboard::setRange (int newLowKey, int newHiKey)
{
    // The stored limits differ from the shown ones: a high key of 128 is kept but shown as 127,
    // and a range of 60 to 40 shows 60 to 60.
    lowKey = juce::jlimit (0, 100, newLowKey);
    hiKey = juce::jlimit (10, 128, newHiKey);

    // The component needs its low end at or below its high end: a high key below the low one
    // shows the low key alone.
    const int shownLow = juce::jlimit (0, 127, lowKey);
    const int shownHigh = juce::jmax (shownLow, juce::jlimit (0, 127, hiKey));

    if (shownLow != getRangeStart() || shownHigh != getRangeEnd())
        setAvailableRange (shownLow, shownHigh);
}

void CustomKeyboard::setKeyWidth (float widthInPixels)
{
    if (std::isfinite (widthInPixels) && widthInPixels > 0.0f)
        juce::MidiKeyboardComponent::setKeyWidth (widthInPixels);
}

void CustomKeyboard::setDisplayOctaveNumber (bool shouldDisplay)
{
    displayOctaveNumber = shouldDisplay;
    repaint();
}

void CustomKeyboard::setBlackKeyRatio (float ratio)
{
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    if (! (ratio >= 0.0f && ratio <= 1.0f))
        return;

    if (! juce::approximatelyEqual (ratio, getBlackNoteLengthProportion()))
    {
        setBlackNoteLengthProportion (ratio);
        resized();
        repaint();
    }
}

void CustomKeyboard::setMidiChannel (int midiChannel)
{
    if (midiChannel != getMidiChannel())
    {
        // Releases every key the mouse (or the computer keyboard) holds, on the old channel.
        juce::MidiKeyboardComponent::focusLost (juce::Component::focusChangedDirectly);
        juce::MidiKeyboardComponent::setMidiChannel (juce::jlimit (1, 16, midiChannel));
    }

    // Bit 0 stands for channel 1, so channel 10 gives 512. This runs even when the channel stays
    // the same, because JUCE starts out displaying all channels.
    setMidiChannelsToDisplay (1 << (getMidiChannel() - 1));
}

void CustomKeyboard::setUseVectorGraphics (bool useVectorGraphics, bool useFlatStyle)
{
    lookAndFeel.useVectorGraphics = useVectorGraphics;
    lookAndFeel.useFlatStyle = useFlatStyle;

    // Turning the flat style off again keeps the transparent white-note colour.
    if (useFlatStyle)
        setColour (whiteNoteColourId, juce::Colours::transparentBlack);

    setOpaque (! useFlatStyle);
    repaint();
}

void CustomKeyboard::buttonClicked (juce::Button* b)
{
    // Moves by an octave and shows 20 keys: from 48, "OctaveUp" gives 60 to 79. A button with
    // another name moves down.
    lowKey += b->getName() == "OctaveUp" ? 12 : -12;
    setAvailableRange (juce::jlimit (0, 127, lowKey), juce::jlimit (0, 127, lowKey + 19));
}

void CustomKeyboard::changeListenerCallback (SafeChangeBroadcaster*)
{
    syncFromSharedState();
    repaint();
}

CustomKeyboardLookAndFeelBase& CustomKeyboard::keyboardDrawing()
{
    // A look-and-feel set on the component from outside takes over the drawing if it implements
    // the keyboard interface; otherwise the built-in one is used.
    if (auto* l = dynamic_cast<CustomKeyboardLookAndFeelBase*> (&getLookAndFeel()))
        return *l;

    return lookAndFeel;
}

void CustomKeyboard::drawKeyImage (juce::Graphics& g, int midiNoteNumber, bool isDown, juce::Rectangle<int> r) const
{
    const auto& images = isDown ? downImages : upImages;
    const int index = midiNoteNumber % 12;

    // An entry without an image draws nothing for its key.
    if (! juce::isPositiveAndBelow (index, images.size()) || ! images.getReference (index).isValid())
        return;

    const auto& image = images.getReference (index);
    // Image drawing uses the opacity of the current colour, so a translucent colour set earlier
    // would fade the key.
    g.setOpacity (1.0f);
    g.drawImage (image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

void CustomKeyboard::paint (juce::Graphics& g)
{
    if (! useCustomGraphics)
        keyboardDrawing().drawKeyboardBackground (g, getWidth(), getHeight());

    juce::MidiKeyboardComponent::paint (g);
}

void CustomKeyboard::mouseDown (const juce::MouseEvent& e)
{
    if (! toggleMode)
    {
        juce::MidiKeyboardComponent::mouseDown (e);
        syncFromSharedState();
        return;
    }

    // A position off the keys gives note -1, which the range check below rejects.
    const int note = getNoteAndVelocityAtPosition (e.position.roundToInt().toFloat()).note;

    if (! juce::isPositiveAndBelow (note, 128))
        return;

    // The test uses the displayed channels but the switch uses the playing channel; setMidiChannel
    // makes the two agree. The velocity is fixed at full, wherever the key is hit.
    if (state->isNoteOnForChannels (getMidiChannelsToDisplay(), note))
        state->noteOff (getMidiChannel(), note, 1.0f);
    else
        state->noteOn (getMidiChannel(), note, 1.0f);

    syncFromSharedState();
}

void CustomKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    // A toggled note has to outlast the click, so drag and release must not reach JUCE's handling.
    if (toggleMode)
        return;

    juce::MidiKeyboardComponent::mouseDrag (e);
    syncFromSharedState();
}

void CustomKeyboard::mouseUp (const juce::MouseEvent& e)
{
    if (toggleMode)
        return;

    juce::MidiKeyboardComponent::mouseUp (e);
    syncFromSharedState();
}

void CustomKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    const auto r = area.toNearestInt();

    if (useCustomGraphics)
    {
        drawKeyImage (g, midiNoteNumber, isDown, r);
    }
    else
    {
        keyboardDrawing().drawWhiteNote (state, midiNoteNumber, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), isDown,
                                         isOver, lineColour, textColour);
    }

    // Drawn after the key so that it lies on top of image and look-and-feel alike. It marks the
    // Cs, with middle C counted as octave 3: note 60 reads "C3". On a key 15 wide and 80 high the
    // font is 5 high and the text fills the lowest 20 pixels.
    if (displayOctaveNumber && midiNoteNumber % 12 == 0)
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (juce::Font ((float) (r.getWidth() / 3)));
        g.drawText (juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, 3), r.getX(), 3 * r.getHeight() / 4,
                    r.getWidth(), r.getHeight() / 4, juce::Justification::centred, true);
    }
}

void CustomKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour noteFillColour)
{
    const auto r = area.toNearestInt();

    if (useCustomGraphics)
    {
        drawKeyImage (g, midiNoteNumber, isDown, r);
        return;
    }

    keyboardDrawing().drawBlackNote (state, midiNoteNumber, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), isDown,
                                     isOver, noteFillColour);
}

} // namespace ovra
