/*
 * Follows one weakly held MIDI player: setPlayer moves the two registrations over, and each change
 * message is reduced to the callbacks whose remembered index differs from the player's.
 */
#include "vq_modules/midi_processors/MidiPlayerBaseType.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
MidiPlayerBaseType::MidiPlayerBaseType (MidiPlayer* playerToUse)
    : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f))
{
    setPlayer (playerToUse);
}

MidiPlayerBaseType::~MidiPlayerBaseType()
{
    unregister();
}

void MidiPlayerBaseType::unregister()
{
    if (auto* p = player.get())
    {
        p->removeSequenceListener (this);
        p->removeChangeListener (this);
    }

    player = nullptr;
}

void MidiPlayerBaseType::setPlayer (MidiPlayer* newPlayer)
{
    // Leaving the old player first matters, because unregister can only reach the player still
    // held here.
    unregister();
    player = newPlayer;

    if (auto* p = player.get())
    {
        p->addSequenceListener (this);
        p->addChangeListener (this);
    }
}

void MidiPlayerBaseType::changeListenerCallback (SafeChangeBroadcaster*)
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    const auto s = (int) p->getAttribute (MidiPlayer::CurrentSequence);

    if (s != lastSequenceIndex)
    {
        // Stored before the callback, so a change message arriving during it does not report the
        // same index again.
        lastSequenceIndex = s;
        sequenceIndexChanged();
    }

    // The callback above may have let the player go.
    if ((p = player.get()) == nullptr)
        return;

    const auto t = (int) p->getAttribute (MidiPlayer::CurrentTrack);

    if (t != lastTrackIndex)
    {
        lastTrackIndex = t;
        trackIndexChanged();
    }
}
} // namespace ovra
