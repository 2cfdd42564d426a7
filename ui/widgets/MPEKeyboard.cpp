/*
 * Touches become notes and MIDI messages for the main controller's keyboard state, and the held
 * notes are drawn over the keys. Two paths feed one note table: the mouse handlers change it
 * directly and play into the state, while the state's callbacks pack channel messages into three
 * bytes and queue them. handleAsyncUpdate empties that queue on the message thread, so the table
 * is touched by one thread and needs no lock. Drags and releases find their note by input source,
 * queued messages by channel.
 */
#include "ui/widgets/MPEKeyboard.h"

#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{
namespace
{
constexpr int noteOnStatus = 0x90;
constexpr int noteOffStatus = 0x80;
constexpr int controllerStatus = 0xb0;
constexpr int channelPressureStatus = 0xd0;
constexpr int pitchWheelStatus = 0xe0;
constexpr int slideController = 74;
constexpr int centredGlide = 8192;
constexpr int centredSlide = 64;

/** The number of data bytes a channel message carries; -1 for anything that is no channel
    message. */
int channelMessageDataBytes (int statusByte) noexcept
{
    // The high four bits give the kind and the low four the channel: 0x92 answers 2, 0xd3 answers
    // 1, and 0xf8 or a stray data byte such as 0x45 answers -1.
    const int kind = statusByte & 0xf0;

    if (statusByte < 0x80 || kind == 0xf0)
        return -1;

    return (kind == 0xc0 || kind == channelPressureStatus) ? 1 : 2;
}
} // namespace

int MPEKeyboard::getSourceIndex (const juce::MouseInputSource& source) noexcept
{
    // JUCE numbers the mouse and the pen 0 as it numbers the first finger.
    switch (source.getType())
    {
        case juce::MouseInputSource::InputSourceType::touch: return source.getIndex();
        case juce::MouseInputSource::InputSourceType::pen: return 200 + source.getIndex();
        case juce::MouseInputSource::InputSourceType::mouse:
        default: return 100 + source.getIndex();
    }
}

// The controller must not be null, and its keyboard state must outlive this component, which keeps
// a reference to it.
MPEKeyboard::MPEKeyboard (MainController* mc) : state (mc->getKeyboardState())
{
    // The updater polls from the start; nothing suspends it for the keyboard's life.
    suspendUpdates (false);
    // From here on callbacks may arrive on other threads; the queue and the drop counter they use
    // are members and already exist.
    state.addListener (this);
    setLookAndFeel (&defaultLookAndFeel);

    setColour (bgColour, juce::Colour (0xff000000));
    setColour (keyColour, juce::Colour (0x7fffffff));
    setColour (noteColour, juce::Colour (0xffffffff));
    setColour (lineColour, juce::Colour (0xff90ffb1));
}

MPEKeyboard::~MPEKeyboard()
{
    // The look-and-feel is a member and goes before the component base class, so the component
    // must stop using it first.
    setLookAndFeel (nullptr);

    // Waits for a call from the audio thread to end, so that no call reaches the queue below once
    // it goes.
    state.removeListener (this);
    cancelPendingUpdate();
}

// ------------------------------------------------------------------------------------ geometry

bool MPEKeyboard::isBlackKey (int position) noexcept
{
    static constexpr bool pattern[12] = { false, true, false, true, false, false, true, false, true, false, true, false };
    // The second modulo step keeps negative positions in the table: -1 becomes 11.
    return pattern[((position % 12) + 12) % 12];
}

bool MPEKeyboard::hasKey (int noteNumber) const noexcept
{
    // The pattern covers 24 keys; a note one octave pair above has no key to be drawn on.
    return juce::isPositiveAndBelow (noteNumber - lowestKey, numKeys);
}

juce::Rectangle<float> MPEKeyboard::getKeyArea (int noteNumber) const
{
    if (! hasKey (noteNumber))
        return {};

    // Positions count from the lowest key shown. At a width of 480 each key is 20 wide, so with
    // lowest key 36 note 37 is position 1: x is 20 and the height is halved.
    const int position = noteNumber - lowestKey;
    const float keyWidth = getKeyWidth();
    const float height = (float) getHeight() * (isBlackKey (position) ? 0.5f : 1.0f);
    return { (float) position * keyWidth, 0.0f, keyWidth, height };
}

MPEKeyboard::Note MPEKeyboard::makeNote (int noteNumber, int channel, int y) const
{
    // A note without a key keeps its default start position; it stays in the table so that its
    // note-off can still be matched.
    Note n;
    n.noteNumber = noteNumber;
    n.channel = channel;

    if (hasKey (noteNumber))
    {
        n.startX = juce::roundToInt (getKeyArea (noteNumber).getCentreX());
        n.startY = y;
    }

    n.currentX = n.startX;
    n.currentY = n.startY;
    return n;
}

// ------------------------------------------------------------------------------------ settings

void MPEKeyboard::setChannelRange (juce::Range<int> channels)
{
    // The end of the range is taken as a channel to use, unlike the usual exclusive end of a
    // juce::Range: 0 to 20 becomes channels 1 to 16. The upper limit never falls below the lower
    // one.
    lowestChannel = juce::jlimit (1, 16, channels.getStart());
    highestChannel = juce::jlimit (lowestChannel, 16, channels.getEnd());
    nextChannel = lowestChannel;
}

void MPEKeyboard::setLowestKeyToDisplay (int key)
{
    lowestKey = juce::jlimit (0, 127, key);
    repaint();
}

void MPEKeyboard::setRange (int lowKey, int)
{
    setLowestKeyToDisplay (lowKey);
}

void MPEKeyboard::buttonClicked (juce::Button* b)
{
    if (b == &octaveUp)
        lowestKey = juce::jmin (highestLowestKey, lowestKey + 12);
    else
        lowestKey = lowestKey >= 13 ? lowestKey - 12 : 0;

    repaint();
}

// ------------------------------------------------------------------------------------ mouse

void MPEKeyboard::mouseDown (const juce::MouseEvent& e)
{
    const float keyWidth = getKeyWidth();

    // Without a width there are no keys, and the division below would have no usable result.
    if (! (keyWidth > 0.0f))
        return;

    const int x = juce::roundToInt (e.getMouseDownX());
    // With keys 20 wide and lowest key 36, a press at x = 50 gives 36 + 2 = 38.
    const int noteNumber = lowestKey + (int) ((float) x / keyWidth);

    Note n = makeNote (noteNumber, nextChannel, juce::roundToInt (e.getMouseDownY()));
    n.fromTouch = 1;
    n.sourceIndex = getSourceIndex (e.source);
    n.strokeVelocity = 127;
    n.liftVelocity = 127;
    // A reading of exactly 0 or 1 is not taken as pressure, so such a note starts at 0; a reading
    // of 0.5 gives 63.
    n.pressure = (e.pressure > 0.0f && e.pressure < 1.0f) ? (int) (e.pressure * 127.0f) : 0;
    addNote (n);

    // The state ignores keys above 127; such a touch is drawn (it has no key) but never sounds.
    state.noteOn (nextChannel, noteNumber, 1.0f);

    if (++nextChannel > highestChannel)
        nextChannel = lowestChannel;

    repaint();
}

void MPEKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const float keyWidth = getKeyWidth();
    const int height = getHeight();

    if (! (keyWidth > 0.0f) || height <= 0)
        return;

    const int source = getSourceIndex (e.source);

    for (int i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];

        if (n.sourceIndex != source)
            continue;

        n.currentX = e.x;
        n.currentY = e.y;

        // Offsets are measured from where the press began, not from the last drag, so rounding
        // does not add up. With keys 20 wide, 20 pixels to the right give 20 / 20 / 24 * 4096 =
        // 170 steps, a wheel value of 8362.
        const int dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
        n.glide = juce::jlimit (0, 16383, centredGlide + (int) ((double) dx / keyWidth / numKeys * 4096.0));

        const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
        // Screen y grows downwards, hence the minus sign. In a keyboard 200 high, 100 pixels up
        // give 64 + 32 = 96; a full height up would pass 127 and is limited.
        n.slide = juce::jlimit (0, 127, centredSlide + juce::roundToInt (-0.5 * dy / height * 127.0));

        const int channel = juce::jlimit (1, 16, n.channel);

        if (e.pressure > 0.0f && e.pressure < 1.0f)
        {
            n.pressure = juce::jlimit (0, 127, (int) (e.pressure * 127.0f));
            state.injectMessage (juce::MidiMessage::channelPressureChange (channel, n.pressure));
        }

        state.injectMessage (juce::MidiMessage::pitchWheel (channel, n.glide));
        state.injectMessage (juce::MidiMessage::controllerEvent (channel, slideController, n.slide));
    }

    repaint();
}

void MPEKeyboard::mouseUp (const juce::MouseEvent& e)
{
    const int source = getSourceIndex (e.source);

    for (int i = 0; i < notes.size(); ++i)
    {
        const auto n = notes[i];

        if (n.sourceIndex == source)
        {
            state.noteOff (n.channel, n.noteNumber, (float) n.liftVelocity / 127.0f);
            notes.removeNoteAt (i);
            repaint();
            return;
        }
    }

    // The finger's note has gone (a note-off from elsewhere took it): nothing may hang.
    for (int i = 0; i < notes.size(); ++i)
        state.noteOff (notes[i].channel, notes[i].noteNumber, (float) notes[i].liftVelocity / 127.0f);

    notes.clear();
    repaint();
}

// ------------------------------------------------------------------------------------ incoming notes

juce::uint8 MPEKeyboard::statusFor (int kind, int channel) noexcept
{
    // MIDI stores channels 1 to 16 as 0 to 15: note-on for channel 3 is 0x92.
    return (juce::uint8) (kind | juce::jlimit (0, 15, channel - 1));
}

void MPEKeyboard::queue (juce::uint8 status, juce::uint8 data1, juce::uint8 data2) noexcept
{
    ChannelMessage m;
    m.bytes[0] = status;
    m.bytes[1] = data1;
    m.bytes[2] = data2;

    // The update is triggered after the push, so it finds the message waiting. A full queue drops
    // the new message and counts it instead of blocking the calling thread.
    if (incoming.push (m))
        triggerAsyncUpdate();
    else
        numDropped.fetch_add (1);
}

void MPEKeyboard::handleNoteOn (CustomKeyboardState&, int midiChannel, int midiNoteNumber, float velocity) noexcept
{
    // A velocity of 0.5 becomes 64. One below about 0.004 rounds to 0, which handleQueuedMessage
    // then takes as a note-off.
    queue (statusFor (noteOnStatus, midiChannel), (juce::uint8) (midiNoteNumber & 0x7f),
           (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f)));
}

void MPEKeyboard::handleNoteOff (CustomKeyboardState&, int midiChannel, int midiNoteNumber, float velocity) noexcept
{
    queue (statusFor (noteOffStatus, midiChannel), (juce::uint8) (midiNoteNumber & 0x7f),
           (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f)));
}

void MPEKeyboard::handleMidiMessage (CustomKeyboardState&, const juce::MidiMessageMetadata& message) noexcept
{
    // Only channel messages are kept, copied byte by byte: system exclusive and system messages
    // would need the heap on the audio thread, and the keyboard shows nothing of them.
    if (message.numBytes < 1)
        return;

    const int dataBytes = channelMessageDataBytes (message.data[0]);

    // The length must match exactly before the data bytes are read. A one-byte message such as
    // channel pressure is queued with 0 as its second data byte.
    if (dataBytes < 0 || message.numBytes != dataBytes + 1)
        return;

    queue (message.data[0], message.data[1], dataBytes > 1 ? message.data[2] : (juce::uint8) 0);
}

void MPEKeyboard::handleAsyncUpdate()
{
    // An update that finds nothing waiting costs no repaint.
    if (incoming.size() == 0)
        return;

    ChannelMessage m;

    while (incoming.pop (m))
        handleQueuedMessage (m);

    repaint();
}

void MPEKeyboard::handleQueuedMessage (const ChannelMessage& m)
{
    const int kind = m.bytes[0] & 0xf0;
    const int channel = (m.bytes[0] & 0x0f) + 1;

    if (channel < lowestChannel || channel > highestChannel)
        return;

    const int data1 = m.bytes[1];
    const int data2 = m.bytes[2];

    // A note-on with velocity 0 is a note-off by MIDI convention and falls through to the removal
    // below.
    if (kind == noteOnStatus && data2 > 0)
    {
        // Such a note has no touch position, so it starts halfway down its key: at 50 on a white
        // key 100 high, at 25 on a black one.
        const int keyHeight = juce::roundToInt (getKeyArea (data1).getHeight() * 0.5f);
        Note n = makeNote (data1, channel, keyHeight);
        n.strokeVelocity = data2;
        addNote (n);
        return;
    }

    if (kind == noteOffStatus || kind == noteOnStatus)
    {
        // Runs backwards because a removal may move the notes behind it; all matches on this key
        // and channel go.
        for (int i = notes.size(); --i >= 0;)
            if (notes[i].noteNumber == data1 && notes[i].channel == channel)
                notes.removeNoteAt (i);

        return;
    }

    for (int i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];

        if (n.channel != channel)
            continue;

        if (kind == pitchWheelStatus)
        {
            // The wheel value has 14 bits, low seven first: bytes 0 and 64 give 8192, the centre.
            // The position reverses the scale of mouseDrag, so 12288 moves the end of the line one
            // full width to the right.
            n.glide = data1 | (data2 << 7);
            n.currentX = n.startX + juce::roundToInt ((double) (n.glide - centredGlide) / 4096.0 * getWidth());
        }
        else if (kind == channelPressureStatus)
        {
            n.pressure = data1;
        }
        else if (kind == controllerStatus && data1 == slideController)
        {
            n.slide = data2;
            // Slide 64 leaves the note at its start, 96 puts it at the top edge and 32 at twice
            // its start height. For a start at mid-height this matches the scale of mouseDrag.
            n.currentY = juce::roundToInt (n.startY * (1.0 - (double) (n.slide - centredSlide) / 32.0));
        }
    }
}

// ------------------------------------------------------------------------------------ painting

void MPEKeyboard::paint (juce::Graphics& g)
{
    // Any look-and-feel can be set on a component, so one that cannot draw this keyboard is
    // replaced by the built-in one for this paint.
    auto* laf = dynamic_cast<MPEKeyboardLookAndFeel*> (&getLookAndFeel());

    if (laf == nullptr)
        laf = &defaultLookAndFeel;

    laf->drawKeyboard (*this, g);

    for (int i = 0; i < notes.size(); ++i)
        if (hasKey (notes[i].noteNumber))
            laf->drawPressedNote (*this, notes[i], g, getKeyArea (notes[i].noteNumber));
}

void MPEKeyboard::DefaultLookAndFeel::drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g)
{
    const auto background = keyboard.findColour (bgColour);
    const float height = (float) keyboard.getHeight();

    // The alpha is limited to opaque, so an opaque background stays so at the top and thins out
    // slightly towards the bottom.
    g.setGradientFill (juce::ColourGradient (background.withMultipliedAlpha (1.1f), 0.0f, 0.0f,
                                             background.withMultipliedAlpha (0.9f), 0.0f, height, false));
    g.fillAll();

    const auto keys = keyboard.findColour (keyColour);
    const float keyWidth = keyboard.getKeyWidth();
    const float corner = keyWidth * 0.2f;

    for (int i = 0; i < numKeys; ++i)
    {
        const float x = (float) i * keyWidth;

        if (isBlackKey (i))
        {
            const float keyHeight = height * 0.5f;
            const float centreX = x + keyWidth * 0.5f;
            g.setColour (keys);
            g.drawLine (centreX, corner, centreX, keyHeight - 2.0f * corner, 4.0f);
        }
        else
        {
            g.setColour (keys.withMultipliedAlpha (0.1f));
            // Keys narrower than 8 pixels would give a negative width, so the size stops at 0.
            g.fillRoundedRectangle (x + 4.0f, 3.0f, juce::jmax (0.0f, keyWidth - 8.0f), juce::jmax (0.0f, height - 6.0f),
                                    corner);
        }
    }
}

void MPEKeyboard::DefaultLookAndFeel::drawPressedNote (MPEKeyboard& keyboard, const Note& note, juce::Graphics& g,
                                                       juce::Rectangle<float> keyArea)
{
    const float pressure = (float) juce::jlimit (0, 127, note.pressure) / 127.0f;
    // The tenth that does not depend on pressure keeps a note visible when no pressure is
    // reported; 127 gives full opacity.
    g.setColour (keyboard.findColour (noteColour).withAlpha (0.1f + 0.9f * pressure));
    g.fillRoundedRectangle (keyArea.getX() + 4.0f, keyArea.getY() + 3.0f, juce::jmax (0.0f, keyArea.getWidth() - 8.0f),
                            juce::jmax (0.0f, keyArea.getHeight() - 6.0f), keyArea.getWidth() * 0.2f);

    g.setColour (keyboard.findColour (lineColour));
    g.drawLine ((float) note.startX, (float) note.startY, (float) note.currentX, (float) note.currentY, 2.0f);

    // The ring marks the current position, and its opacity is the stroke velocity: 127 is solid
    // white, 64 about half.
    g.setColour (juce::Colours::white.withAlpha ((float) juce::jlimit (0, 127, note.strokeVelocity) / 127.0f));
    g.drawEllipse ((float) note.currentX - 5.0f, (float) note.currentY - 5.0f, 10.0f, 10.0f, 2.0f);
}
} // namespace ovra
