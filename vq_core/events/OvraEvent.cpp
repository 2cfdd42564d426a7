/*
 * Converts between raw MIDI and the 16-byte event, builds the engine's own fade and timer events,
 * and turns note and detune fields into pitch. Incoming bytes pass through fromMidiBytes, which
 * picks the type and stores the data bytes unscaled; toMidiMessage goes the other way and applies
 * the transpose. Fades and timers reuse the number, value and channel fields for other data, so
 * the type must be checked before those are read.
 */
#include "vq_core/events/OvraEvent.h"

#include <cmath>

namespace ovra
{
OvraEvent::OvraEvent (const juce::MidiMessage& m) noexcept
{
    *this = fromMidiBytes (m.getRawData(), m.getRawDataSize(), m.getTimeStamp());
}

OvraEvent OvraEvent::fromMidiBytes (const juce::uint8* data, int numBytes, double timestampSamples) noexcept
{
    OvraEvent e;

    if (data == nullptr || numBytes <= 0)
        return e;

    const int status = data[0];
    const int s = status & 0xF0;
    const int d1 = numBytes > 1 ? data[1] : 0;
    const int d2 = numBytes > 2 ? data[2] : 0;

    Type t;

    // A note-on with velocity 0 counts as a note-off, as MIDI defines it; a message cut short
    // before its third byte ends up there too, since d2 is then 0. Controllers 120 and 123 must be
    // tested before the general 0xB0 case, which would otherwise take them.
    if (s == 0x90 && d2 != 0)
        t = Type::NoteOn;
    else if (s == 0x80 || (d2 == 0 && s == 0x90))
        t = Type::NoteOff;
    else if (s == 0xE0)
        t = Type::PitchBend;
    else if (s == 0xB0 && (d1 == 123 || d1 == 120))
        t = Type::AllNotesOff;
    else if (s == 0xB0)
        t = Type::Controller;
    else if (s == 0xD0 || s == 0xA0)
        t = Type::Aftertouch;
    else if (s == 0xC0)
        t = Type::ProgramChange;
    else
        return e; // the empty event, channel 0

    e.type = t;
    e.channel = (juce::uint8) ((status & 0xF0) == 0xF0 ? 0 : (status & 0x0F) + 1);
    // For a pitch bend these are the low and high 7 bits, the layout getPitchWheelValue reads:
    // bytes 0 and 64 give 64 x 128 + 0 = 8192.
    e.number = (juce::uint8) d1;
    e.value = (juce::uint8) d2;

    juce::int64 ts = 0;

    // Limiting before the cast keeps huge values within the integer range, and NaN or infinity
    // leaves ts at 0. One step beyond each end is enough, as writeTimestamp does the final clamp:
    // -3.5 becomes -3, then -1, then 0.
    if (std::isfinite (timestampSamples))
        ts = (juce::int64) juce::jlimit (-1.0, (double) maxTimestamp + 1.0, std::trunc (timestampSamples));

    e.writeTimestamp (ts);
    return e;
}

OvraEvent OvraEvent::createVolumeFade (juce::uint16 id, int fadeTimeMilliseconds, juce::int8 targetGainDecibels) noexcept
{
    OvraEvent e (Type::VolumeFade, 0, 0, 1);
    e.setEventId (id);
    // Only 14 bits fit, so longer times wrap instead of being clamped: 20000 ms is stored as 3616.
    e.setPitchWheelValue (fadeTimeMilliseconds & 0x3FFF);
    e.setGain (targetGainDecibels);
    e.setArtificial();
    return e;
}

OvraEvent OvraEvent::createPitchFade (juce::uint16 id, int fadeTimeMilliseconds, juce::int8 targetCoarsePitch, juce::int8 targetFinePitch) noexcept
{
    OvraEvent e (Type::PitchFade, 0, 0, 1);
    e.setEventId (id);
    e.setPitchWheelValue (fadeTimeMilliseconds & 0x3FFF);
    e.coarseDetune = targetCoarsePitch;
    e.fineDetune = targetFinePitch;
    e.setArtificial();
    return e;
}

OvraEvent OvraEvent::createTimerEvent (juce::uint8 timerIndex, int offsetSamples) noexcept
{
    OvraEvent e (Type::TimerEvent, 0, 0, timerIndex);
    // A negative offset becomes 0.
    e.setTimestamp (offsetSamples);
    e.setArtificial();
    return e;
}

const char* OvraEvent::getTypeName (Type t) noexcept
{
    switch (t)
    {
        case Type::Empty:         return "Empty";
        case Type::NoteOn:        return "NoteOn";
        case Type::NoteOff:       return "NoteOff";
        case Type::Controller:    return "Controller";
        case Type::PitchBend:     return "PitchBend";
        case Type::Aftertouch:    return "Aftertouch";
        case Type::AllNotesOff:   return "AllNotesOff";
        case Type::SongPosition:  return "SongPosition";
        case Type::MidiStart:     return "MidiStart";
        case Type::MidiStop:      return "MidiStop";
        case Type::VolumeFade:    return "VolumeFade";
        case Type::PitchFade:     return "PitchFade";
        case Type::TimerEvent:    return "TimerEvent";
        case Type::ProgramChange: return "ProgramChange";
        case Type::numTypes:      break;
    }

    return "Undefined";
}

juce::String OvraEvent::getTypeAsString() const
{
    return getTypeName (type);
}

double OvraEvent::getPitchFactor() const noexcept
{
    // Skips the power function for undetuned notes and returns exactly 1.0.
    if (coarseDetune == 0 && fineDetune == 0)
        return 1.0;

    return std::pow (2.0, ((double) coarseDetune + (double) fineDetune / 100.0) / 12.0);
}

double OvraEvent::getFrequency() const noexcept
{
    // Note 69 is the 440 Hz reference; with a transpose of 12 the result is 880 Hz before
    // detuning.
    const auto semitones = (double) ((int) number + (int) transpose - 69);
    return 440.0 * std::pow (2.0, semitones / 12.0) * getPitchFactor();
}

juce::MidiMessage OvraEvent::toMidiMessage() const
{
    // Channel 0 is sent as channel 1 and anything above 16 as channel 16.
    const int nibble = juce::jlimit (0, 15, (int) channel - 1);
    const int midiChannel = nibble + 1;

    switch (type)
    {
        case Type::NoteOn:
            // The transposed note wraps within 7 bits: 120 + 10 gives note 2. The note-off below
            // wraps the same way, so the pair matches as long as both carry the same transpose,
            // which EventIdHandler::handleEventIds copies over.
            return juce::MidiMessage::noteOn (midiChannel, ((int) number + (int) transpose) & 127, (juce::uint8) value);
        case Type::NoteOff:
            return juce::MidiMessage::noteOff (midiChannel, ((int) number + (int) transpose) & 127);
        case Type::Controller:
            return juce::MidiMessage::controllerEvent (midiChannel, number, value);
        case Type::PitchBend:
            return juce::MidiMessage::pitchWheel (midiChannel, getPitchWheelValue());
        case Type::Aftertouch:
            return juce::MidiMessage (0xA0 + nibble, number & 127, value & 127);
        case Type::AllNotesOff:
            return juce::MidiMessage (0xB0 + nibble, 123, 0);
        case Type::ProgramChange:
            return juce::MidiMessage (0xC0 + nibble, number & 127);
        case Type::Empty:
        case Type::SongPosition:
        case Type::MidiStart:
        case Type::MidiStop:
        case Type::VolumeFade:
        case Type::PitchFade:
        case Type::TimerEvent:
        case Type::numTypes:
            break;
    }

    // JUCE's default message is an empty sysex message, not one without bytes.
    return {};
}
} // namespace ovra
