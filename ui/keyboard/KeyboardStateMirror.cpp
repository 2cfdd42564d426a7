/*
 * Keeps two keyboard states in step. Changes to the mirror come back through its listener
 * callbacks, which forward them to the shared state unless a sync is running; a sync feeds the
 * mirror only the keys that differ.
 */
#include "ui/keyboard/KeyboardStateMirror.h"

#include "vq_core/midi/CustomKeyboardState.h"

namespace ovra
{

KeyboardStateMirror::KeyboardStateMirror (CustomKeyboardState& sharedState) : shared (sharedState)
{
    mirror.addListener (this);
}

KeyboardStateMirror::~KeyboardStateMirror()
{
    mirror.removeListener (this);
}

void KeyboardStateMirror::syncFromSharedState()
{
    // Raised for the whole copy and restored on every exit. Without it, the callbacks would send
    // each copied note back to the shared state and play it again.
    const juce::ScopedValueSetter<bool> copying (syncing, true);

    for (int note = 0; note < 128; ++note)
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            const bool on = shared.isNoteOn (channel, note);

            // Skipping equal keys spares listeners needless callbacks.
            if (on == mirror.isNoteOn (channel, note))
                continue;

            // processNextMidiEvent changes the key and tells the listeners (the component redraws
            // it) without queueing anything to play.
            mirror.processNextMidiEvent (on ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 127)
                                            : juce::MidiMessage::noteOff (channel, note));
        }
    }
}

void KeyboardStateMirror::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! syncing)
        shared.noteOn (midiChannel, midiNoteNumber, velocity);
}

void KeyboardStateMirror::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! syncing)
        shared.noteOff (midiChannel, midiNoteNumber, velocity);
}

} // namespace ovra
