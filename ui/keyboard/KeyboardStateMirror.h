#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{
class CustomKeyboardState;

/** The juce::MidiKeyboardState that JUCE's keyboard component draws and plays on, standing for the
    main controller's keyboard state (which reaches the audio thread through a lock-free queue and
    is no juce::MidiKeyboardState). Notes the component plays on the mirror go on to the shared
    state; sync copies the shared state's keys (host notes, other keyboards, scripts) back into the
    mirror without playing them again. Message thread only. */
class KeyboardStateMirror : private juce::MidiKeyboardState::Listener
{
public:
    explicit KeyboardStateMirror (CustomKeyboardState& sharedState);
    ~KeyboardStateMirror() override;

    juce::MidiKeyboardState& getMirroredState() noexcept { return mirror; }
    CustomKeyboardState& getSharedState() const noexcept { return shared; }

    /** Makes every key of every channel of the mirror read as it does in the shared state. */
    void syncFromSharedState();

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    CustomKeyboardState& shared;
    juce::MidiKeyboardState mirror;
    bool syncing = false;

    JUCE_DECLARE_NON_COPYABLE (KeyboardStateMirror)
};

} // namespace ovra
