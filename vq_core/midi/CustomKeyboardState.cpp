#include "vq_core/midi/CustomKeyboardState.h"

namespace ovra
{
namespace
{
bool isValidChannel (int channel) noexcept { return channel >= 1 && channel <= 16; }
bool isValidNote (int note) noexcept { return juce::isPositiveAndBelow (note, 128); }
} // namespace

CustomKeyboardState::CustomKeyboardState() : SafeChangeBroadcaster ("Keyboard State")
{
    for (auto& s : noteStates)
        s.store (0);

    for (auto& c : keyColours)
        c.store (defaultKeyColour);

    for (auto& l : listeners)
        l.store (nullptr);
}

CustomKeyboardState::~CustomKeyboardState() = default;

void CustomKeyboardState::push (const juce::MidiMessage& m, bool notify)
{
    KeyEvent e;
    std::copy (m.getRawData(), m.getRawData() + juce::jmin (3, m.getRawDataSize()), e.bytes);
    e.timeMs = juce::Time::getMillisecondCounterHiRes();

    if (! queue.push (e))
    {
        numDropped.fetch_add (1);
        return;
    }

    apply (e.bytes, m.getRawDataSize());

    if (notify)
    {
        const int channel = m.getChannel();
        const int note = m.getNoteNumber();
        const float velocity = m.getFloatVelocity();

        if (m.isNoteOn())
            callListeners ([&] (Listener& l) { l.handleNoteOn (*this, channel, note, velocity); });
        else if (m.isNoteOff())
            callListeners ([&] (Listener& l) { l.handleNoteOff (*this, channel, note, velocity); });
    }

    sendPooledChangeMessage();
}

void CustomKeyboardState::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (isValidChannel (midiChannel) && isValidNote (midiNoteNumber))
        push (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity), true);
}

void CustomKeyboardState::noteOff (int midiChannel, int midiNoteNumber, float velocity)
{
    if (isValidChannel (midiChannel) && isValidNote (midiNoteNumber))
        push (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity), true);
}

void CustomKeyboardState::injectMessage (const juce::MidiMessage& m)
{
    const int size = m.getRawDataSize();
    const int status = size > 0 ? m.getRawData()[0] & 0xf0 : 0;

    // Program change and channel pressure carry one data byte, the other channel messages two.
    const int expectedSize = (status == 0xc0 || status == 0xd0) ? 2 : 3;

    if (status >= 0x80 && status <= 0xe0 && size == expectedSize)
        push (m, false);
}

bool CustomKeyboardState::addListener (Listener* l)
{
    if (l == nullptr)
        return false;

    for (auto& slot : listeners)
        if (slot.load() == l)
            return true;

    for (auto& slot : listeners)
    {
        Listener* expected = nullptr;

        if (slot.compare_exchange_strong (expected, l))
            return true;
    }

    return false;
}

void CustomKeyboardState::removeListener (Listener* l)
{
    bool found = false;

    for (auto& slot : listeners)
    {
        Listener* expected = l;
        found = slot.compare_exchange_strong (expected, nullptr) || found;
    }

    // A call that began before the slot was emptied may still hold the listener; every call is
    // short (listeners only record), so waiting here is brief.
    while (found && listenerCalls.load() != 0)
        juce::Thread::yield();
}

void CustomKeyboardState::allNotesOff (int midiChannel)
{
    for (int channel = 1; channel <= 16; ++channel)
        if (midiChannel <= 0 || midiChannel == channel)
            for (int note = 0; note < 128; ++note)
                if (isNoteOn (channel, note))
                    noteOff (channel, note, 0.0f);
}

void CustomKeyboardState::resetNoteStates() noexcept
{
    bool changed = false;

    for (auto& s : noteStates)
        changed = s.exchange (0) != 0 || changed;

    if (changed)
        sendPooledChangeMessage();
}

bool CustomKeyboardState::isNoteOn (int midiChannel, int midiNoteNumber) const noexcept
{
    return isValidChannel (midiChannel) && isValidNote (midiNoteNumber)
           && (noteStates[midiNoteNumber].load() & (1u << (midiChannel - 1))) != 0;
}

bool CustomKeyboardState::isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept
{
    return isValidNote (midiNoteNumber) && (noteStates[midiNoteNumber].load() & (uint16_t) midiChannelMask) != 0;
}

void CustomKeyboardState::apply (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 2)
        return;

    const int status = data[0] & 0xf0;
    const auto bit = (uint16_t) (1u << (data[0] & 0x0f));
    const int note = data[1] & 0x7f;

    if (numBytes >= 3 && status == 0x90 && data[2] > 0)
    {
        noteStates[note].fetch_or (bit);
    }
    else if (numBytes >= 3 && (status == 0x80 || status == 0x90))
    {
        noteStates[note].fetch_and ((uint16_t) ~bit);
    }
    else if (numBytes >= 3 && status == 0xb0 && (data[1] == 123 || data[1] == 120))
    {
        for (auto& s : noteStates)
            s.fetch_and ((uint16_t) ~bit);
    }
}

void CustomKeyboardState::tellListeners (const juce::MidiMessageMetadata& m) noexcept
{
    const int status = m.numBytes >= 3 ? (m.data[0] & 0xf0) : 0;
    const int channel = (m.data[0] & 0x0f) + 1;
    const int note = m.numBytes >= 2 ? (m.data[1] & 0x7f) : 0;

    if (status == 0x90 && m.data[2] > 0)
        callListeners ([&] (Listener& l) { l.handleNoteOn (*this, channel, note, (float) m.data[2] / 127.0f); });
    else if (status == 0x80 || status == 0x90)
        callListeners ([&] (Listener& l) { l.handleNoteOff (*this, channel, note, (float) m.data[2] / 127.0f); });
    else
        callListeners ([&] (Listener& l) { l.handleMidiMessage (*this, m); });
}

void CustomKeyboardState::processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples,
                                                 bool injectIndirectEvents) noexcept
{
    bool changed = false;

    // Host notes first: the keys queued from the screen were shown as down already.
    for (const auto m : buffer)
    {
        if (m.samplePosition < startSample || m.samplePosition >= startSample + numSamples)
            continue;

        const int note = m.numBytes >= 2 ? (m.data[1] & 0x7f) : 0;
        const auto before = noteStates[note].load();
        apply (m.data, m.numBytes);
        changed = changed || noteStates[note].load() != before || (m.numBytes >= 3 && (m.data[0] & 0xf0) == 0xb0);

        tellListeners (m);
    }

    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool firstBlock = ! tookFirstBlock.exchange (true, std::memory_order_relaxed);
    KeyEvent e;

    // A bounded number per block, so a flood of keys never grows the host's buffer much; the
    // rest follow in the next blocks.
    for (int taken = 0; taken < maxKeyEventsPerBlock && queue.pop (e); ++taken)
    {
        if (! injectIndirectEvents)
            continue;

        if (! firstBlock && now - e.timeMs > maxEventAgeMs)
        {
            // Not played, so not shown as down either.
            if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
            {
                const juce::uint8 off[3] = { (juce::uint8) (0x80 | (e.bytes[0] & 0x0f)), e.bytes[1], 0 };
                apply (off, 3);
                changed = true;
            }

            numDropped.fetch_add (1);
            continue;
        }

        buffer.addEvent (e.bytes, 3, startSample);
    }

    if (changed)
        sendPooledChangeMessage();
}

void CustomKeyboardState::setColourForSingleKey (int noteNumber, juce::Colour colour)
{
    if (! juce::isPositiveAndBelow (noteNumber, numKeyColours))
        return;

    keyColours[noteNumber].store (colour.getARGB());
    sendPooledChangeMessage();
}

juce::Colour CustomKeyboardState::getColourForSingleKey (int noteNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (noteNumber, numKeyColours))
        return juce::Colour (defaultKeyColour);

    return juce::Colour (keyColours[noteNumber].load());
}

void CustomKeyboardState::resetKeyColours()
{
    for (int i = 0; i < numKeyColours; ++i)
        setColourForSingleKey (i, juce::Colour (defaultKeyColour));
}
} // namespace ovra
