#pragma once

#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The base of everything that shows or drives one MIDI player from the interface: it holds the
    player weakly, hears of its sequences (SequenceListener) and of its change messages, and turns
    those into sequenceIndexChanged and trackIndexChanged when the player's current sequence or
    track moved. It also carries the font the hosting panel hands it.

    Message thread only: registration, the callbacks and the destructor. An object made on another
    thread is made without a player and given one with setPlayer on the message thread. */
class MidiPlayerBaseType : public MidiPlayer::SequenceListener,
                           public SafeChangeListener
{
public:
    ~MidiPlayerBaseType() override;

    /** The height the hosting panel gives the overlay; 0 leaves it to the panel. */
    virtual int getPreferredHeight() const { return 0; }

    /** The player's current sequence or track changed (seen in one of its change messages). */
    virtual void sequenceIndexChanged() {}
    virtual void trackIndexChanged() {}

    /** Stops listening to the old player, then listens to this one (null: to none). */
    void setPlayer (MidiPlayer* newPlayer);

    MidiPlayer* getPlayer() const noexcept { return player.get(); }

    void setFont (const juce::Font& newFont) { font = newFont; }
    const juce::Font& getFont() const noexcept { return font; }

    void changeListenerCallback (SafeChangeBroadcaster* b) override;

    int getLastSequenceIndex() const noexcept { return lastSequenceIndex; }
    int getLastTrackIndex() const noexcept { return lastTrackIndex; }

protected:
    explicit MidiPlayerBaseType (MidiPlayer* playerToUse);

private:
    void unregister();

    juce::Font font;
    int lastTrackIndex = 0;
    int lastSequenceIndex = -1;
    juce::WeakReference<MidiPlayer> player;

    JUCE_DECLARE_NON_COPYABLE (MidiPlayerBaseType)
};
} // namespace ovra
