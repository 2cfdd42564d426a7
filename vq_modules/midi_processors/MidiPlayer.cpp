#include "vq_modules/midi_processors/MidiPlayer.h"

namespace ovra
{

double OvraMidiSequence::getLengthInQuarters() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    if (fixedLength > 0.0)
        return fixedLength;

    if (signature.numBars != 0.0)
        return signature.numBars * 4.0 * signature.nominator / signature.denominator;

    if (sequence.getNumEvents() == 0)
        return 0.0;

    return sequence.getEndTime() / 960.0;
}

OvraMidiSequence::TimeSignature OvraMidiSequence::getTimeSignature() const
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return signature;
}

void OvraMidiSequence::setTimeSignature (TimeSignature newSignature)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    signature = newSignature;
}

void OvraMidiSequence::setLengthInQuarters (double quarters)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    fixedLength = quarters;
}

void OvraMidiSequence::setSequence (const juce::MidiMessageSequence& events)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    sequence = events;
}

//==============================================================================
MidiPlayer::MidiPlayer (MainController* mc, const juce::String& id) : MidiProcessor (mc, id) {}

MidiPlayer::~MidiPlayer() = default;

OvraMidiSequence::Ptr MidiPlayer::getCurrentSequence() const
{
    SimpleReadWriteLock::ScopedReadLock sl (sequenceLock);
    return sequences[currentIndex];
}

void MidiPlayer::addSequence (OvraMidiSequence::Ptr sequence)
{
    SimpleReadWriteLock::ScopedWriteLock sl (sequenceLock);
    sequences.add (sequence);
}

void MidiPlayer::setCurrentSequenceIndex (int index)
{
    SimpleReadWriteLock::ScopedWriteLock sl (sequenceLock);
    currentIndex = index;
}

} // namespace ovra
