#pragma once

#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
class MidiPlayer;

namespace ScriptingObjects
{
/** "MidiPlayer": a script's handle to one MIDI player: transport, sequences, undoable edits as
    lists of MessageHolder objects, the time signature, note rectangles for drawing, and a
    connected script panel that repaints when the sequence or the playback position changes.

    Made without a player (or after the player went) every method does nothing and answers its
    default. The methods run on the calling script's thread and take no lock of their own; the
    player guards its sequences. What happens on the message thread (the player's notices, the
    position timer, the panel repaints) lives in a small link object that only that thread
    touches and that is destroyed there, so no notice can reach a handle the script has
    released. */
class ScriptedMidiPlayer : public ConstScriptingObject
{
public:
    ScriptedMidiPlayer (ScriptObjectOwner* host, MidiPlayer* player);
    ~ScriptedMidiPlayer() override;

    juce::Identifier getObjectName() const override { return "MidiPlayer"; }
    bool objectExists() const override { return getPlayer() != nullptr; }
    bool objectDeleted() const override { return getPlayer() == nullptr; }

    MidiPlayer* getPlayer() const;

    /** The position timer's state (message thread), for the debugger and tests. */
    bool isPositionTimerRunning() const;

    /** The playback position within the current sequence (fractional part), 0 without one. */
    double getPlaybackPosition() const;

private:
    class Link;

    void addMethods();
    bool hasSequence() const;

    juce::WeakReference<Processor> player;
    juce::ReferenceCountedObjectPtr<Link> link;
    bool repaintOnPositionChange = false;
};
} // namespace ScriptingObjects
} // namespace ovra
