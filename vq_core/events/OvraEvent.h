#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <type_traits>

namespace ovra
{
/** The one message type of the engine's audio side: a plain 16-byte value that every
    host MIDI message becomes at the start of the audio callback, plus the engine's own kinds
    (volume and pitch fades aimed at one note, script timer ticks). It is copied, compared and
    cleared as 16 raw bytes and never owns anything, so it can live in fixed arrays and lock-free
    queues on the audio thread. All operations are real-time safe.

    Layout, in this order with nothing between: type, channel, number, value (unsigned 8 bits);
    transpose, gain in dB (-100 ... 36), coarse detune, fine detune in cents (signed 8 bits); event
    id, start offset (unsigned 16 bits); timestamp word (32 bits: timestamp written into bits 0-29
    and read from bits 0-27, bit 30 ignored, bit 31 artificial). */
class OvraEvent
{
public:
    enum class Type : juce::uint8
    {
        Empty = 0,
        NoteOn,
        NoteOff,
        Controller,
        PitchBend,
        Aftertouch,
        AllNotesOff,
        SongPosition,
        MidiStart,
        MidiStop,
        VolumeFade,
        PitchFade,
        TimerEvent,
        ProgramChange,
        numTypes
    };

    static constexpr int maxTimestamp = (1 << 30) - 1; ///< the clamp of every timestamp write
    static constexpr juce::uint32 writeMask = 0x3FFFFFFFu; ///< bits 0-29
    static constexpr juce::uint32 readMask = 0x0FFFFFFFu;  ///< bits 0-27
    static constexpr juce::uint32 ignoredFlag = 1u << 30;
    static constexpr juce::uint32 artificialFlag = 1u << 31;
    static constexpr int minGain = -100, maxGain = 36;

    /** The all-zero (Empty) event. */
    OvraEvent() noexcept = default;

    /** The four given fields; everything else 0. */
    OvraEvent (Type t, juce::uint8 noteOrControllerNumber, juce::uint8 velocityOrValue, juce::uint8 midiChannel) noexcept
        : type (t), channel (midiChannel), number (noteOrControllerNumber), value (velocityOrValue)
    {
    }

    /** Converts a MIDI message; unsupported messages give the empty event. */
    explicit OvraEvent (const juce::MidiMessage& m) noexcept;

    /** The conversion from raw MIDI bytes that the MidiMessage constructor and
        OvraEventBuffer::addEvents share (no allocation). timestampSamples is truncated and clamped. */
    static OvraEvent fromMidiBytes (const juce::uint8* data, int numBytes, double timestampSamples) noexcept;

    /** VolumeFade on channel 1 for the note with the id; the fade time in the 14-bit value, the
        target gain (clamped) in gain; artificial, timestamp 0. */
    static OvraEvent createVolumeFade (juce::uint16 eventId, int fadeTimeMilliseconds, juce::int8 targetGainDecibels) noexcept;
    /** PitchFade on channel 1; target semitones in coarse, target cents in fine detune; artificial. */
    static OvraEvent createPitchFade (juce::uint16 eventId, int fadeTimeMilliseconds, juce::int8 targetCoarsePitch, juce::int8 targetFinePitch) noexcept;
    /** TimerEvent with the timer index as channel, timestamp = offset (clamped); artificial. */
    static OvraEvent createTimerEvent (juce::uint8 timerIndex, int offsetSamples) noexcept;

    /** Exchanges all 16 bytes. */
    void swapWith (OvraEvent& other) noexcept
    {
        OvraEvent t = other;
        other = *this;
        *this = t;
    }

    /** Equal when all 16 bytes are equal (event id, flags and timestamp included). */
    bool operator== (const OvraEvent& other) const noexcept { return std::memcmp (this, &other, sizeof (OvraEvent)) == 0; }
    bool operator!= (const OvraEvent& other) const noexcept { return ! operator== (other); }

    //==============================================================================
    Type getType() const noexcept { return type; }
    void setType (Type t) noexcept { type = t; }

    juce::uint8 getChannel() const noexcept { return channel; }
    void setChannel (int c) noexcept { channel = (juce::uint8) c; }

    juce::uint8 getNoteNumber() const noexcept { return number; }
    /** Keeps the low 8 bits of the argument and limits them to 127 (300 -> 44, 200 -> 127). */
    void setNoteNumber (int n) noexcept { number = (juce::uint8) juce::jmin (127, n & 255); }
    juce::uint8 getControllerNumber() const noexcept { return number; }
    /** Stores the low 8 bits unchanged. */
    void setControllerNumber (int n) noexcept { number = (juce::uint8) n; }

    juce::uint8 getVelocity() const noexcept { return value; }
    void setVelocity (juce::uint8 v) noexcept { value = v; }
    juce::uint8 getControllerValue() const noexcept { return value; }
    void setControllerValue (juce::uint8 v) noexcept { value = v; }

    /** The 14-bit value: value x 128 + number. */
    int getPitchWheelValue() const noexcept { return (int) value * 128 + (int) number; }
    void setPitchWheelValue (int v) noexcept
    {
        number = (juce::uint8) (v & 127);
        value = (juce::uint8) ((v >> 7) & 127);
    }
    /** The fade time of a VolumeFade or PitchFade (the 14-bit value). */
    int getFadeTime() const noexcept { return getPitchWheelValue(); }

    int getTransposeAmount() const noexcept { return transpose; }
    void setTransposeAmount (int t) noexcept { transpose = (juce::int8) (juce::uint8) t; }

    int getGain() const noexcept { return gain; }
    /** Clamps to -100 ... +36. */
    void setGain (int g) noexcept { gain = (juce::int8) juce::jlimit (minGain, maxGain, g); }
    /** The gain as a factor (0 dB = 1.0). */
    float getGainFactor() const noexcept { return juce::Decibels::decibelsToGain ((float) gain, -100.0f); }

    int getCoarseDetune() const noexcept { return coarseDetune; }
    void setCoarseDetune (int semitones) noexcept { coarseDetune = (juce::int8) (juce::uint8) semitones; }
    int getFineDetune() const noexcept { return fineDetune; }
    void setFineDetune (int cents) noexcept { fineDetune = (juce::int8) (juce::uint8) cents; }

    juce::uint16 getEventId() const noexcept { return eventId; }
    void setEventId (juce::uint16 id) noexcept { eventId = id; }

    juce::uint16 getStartOffset() const noexcept { return startOffset; }
    void setStartOffset (juce::uint16 o) noexcept { startOffset = o; }

    /** Bits 0-27 of the timestamp word. */
    int getTimestamp() const noexcept { return (int) (timestampWord & readMask); }
    /** Clamps to 0 ... 2^30 - 1 and stores in bits 0-29; the two flags stay as they are. */
    void setTimestamp (int t) noexcept { writeTimestamp ((juce::int64) t); }
    /** getTimestamp() + delta, clamped like setTimestamp. */
    void addToTimestamp (int delta) noexcept { writeTimestamp ((juce::int64) getTimestamp() + (juce::int64) delta); }

    /** The raw 32-bit timestamp word (timestamp bits and both flags). */
    juce::uint32 getTimestampWord() const noexcept { return timestampWord; }

    bool isIgnored() const noexcept { return (timestampWord & ignoredFlag) != 0; }
    void ignoreEvent (bool shouldBeIgnored) noexcept
    {
        timestampWord = shouldBeIgnored ? (timestampWord | ignoredFlag) : (timestampWord & ~ignoredFlag);
    }

    bool isArtificial() const noexcept { return (timestampWord & artificialFlag) != 0; }
    /** Only sets the flag. */
    void setArtificial() noexcept { timestampWord |= artificialFlag; }

    bool isEmpty() const noexcept { return type == Type::Empty; }
    bool isNoteOn() const noexcept { return type == Type::NoteOn; }
    bool isNoteOff() const noexcept { return type == Type::NoteOff; }
    bool isNoteOnOrOff() const noexcept { return isNoteOn() || isNoteOff(); }
    bool isController() const noexcept { return type == Type::Controller; }
    bool isPitchWheel() const noexcept { return type == Type::PitchBend; }
    bool isAftertouch() const noexcept { return type == Type::Aftertouch; }
    bool isAllNotesOff() const noexcept { return type == Type::AllNotesOff; }
    bool isSongPositionPointer() const noexcept { return type == Type::SongPosition; }
    bool isMidiStart() const noexcept { return type == Type::MidiStart; }
    bool isMidiStop() const noexcept { return type == Type::MidiStop; }
    bool isVolumeFade() const noexcept { return type == Type::VolumeFade; }
    bool isPitchFade() const noexcept { return type == Type::PitchFade; }
    bool isTimerEvent() const noexcept { return type == Type::TimerEvent; }
    bool isProgramChange() const noexcept { return type == Type::ProgramChange; }

    /** The name of the type ("Empty", "NoteOn", ..., "ProgramChange"; "Undefined" above 13). */
    juce::String getTypeAsString() const;
    /** The same as a static text, for the audio thread (no allocation). */
    static const char* getTypeName (Type t) noexcept;

    /** 2^((coarse + fine / 100) / 12); exactly 1.0 when both detunes are 0. */
    double getPitchFactor() const noexcept;
    /** 440 x 2^((number + transpose - 69) / 12) x getPitchFactor(). */
    double getFrequency() const noexcept;

    /** The conversion to MIDI; its time stamp is 0. */
    juce::MidiMessage toMidiMessage() const;

private:
    void writeTimestamp (juce::int64 t) noexcept
    {
        const auto clamped = (juce::uint32) juce::jlimit ((juce::int64) 0, (juce::int64) maxTimestamp, t);
        timestampWord = (timestampWord & ~writeMask) | clamped;
    }

    Type type = Type::Empty;
    juce::uint8 channel = 0;
    juce::uint8 number = 0;
    juce::uint8 value = 0;
    juce::int8 transpose = 0;
    juce::int8 gain = 0;
    juce::int8 coarseDetune = 0;
    juce::int8 fineDetune = 0;
    juce::uint16 eventId = 0;
    juce::uint16 startOffset = 0;
    juce::uint32 timestampWord = 0;
};

static_assert (sizeof (OvraEvent) == 16, "OvraEvent is 16 bytes");
static_assert (std::is_trivially_copyable<OvraEvent>::value, "OvraEvent is copied as raw bytes");
} // namespace ovra
