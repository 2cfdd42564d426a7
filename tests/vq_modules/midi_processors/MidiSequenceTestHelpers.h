#pragma once

#include "vq_modules/midi_processors/OvraMidiSequence.h"

#include <array>
#include <initializer_list>

namespace ovra::test
{
/** One 4/4 bar with notes (note, on tick, off tick) on one track, under that id. */
inline OvraMidiSequence::Ptr makeBar (std::initializer_list<std::array<int, 3>> notes, juce::Identifier id = "seq")
{
    auto* t = new juce::MidiMessageSequence();

    for (auto& n : notes)
    {
        t->addEvent (juce::MidiMessage::noteOn (1, n[0], (juce::uint8) 100), n[1]);
        t->addEvent (juce::MidiMessage::noteOff (1, n[0]), n[2]);
    }

    t->sort();
    t->updateMatchedPairs();

    OvraMidiSequence::Ptr s = new OvraMidiSequence();
    s->setId (id);
    s->createEmptyTrack();
    s->swapCurrentSequence (t);
    s->setLengthInQuarters (4.0);
    return s;
}
} // namespace ovra::test
