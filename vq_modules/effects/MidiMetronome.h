#pragma once

#include "vq_modules/effects/AttributeMasterEffect.h"
#include "vq_core/midi/MidiPlaybackSource.h"

namespace ovra
{

/** Adds a click on every beat of the connected MIDI player while it plays: a decaying sine with
    decaying noise, an octave higher on the first beat of a bar. The beats come from the player's
    position, its sequence's length and time signature. The player is connected only through the
    stored state ("PlayerID"), found in the processor tree by its id.

    Threads: attributes and restore on the message thread, rendering on the audio thread, no lock
    (the player reads its sequence under the sequence's own lock). The click noise comes from a
    generator of its own, never shared with another thread. */
class MidiMetronome : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        Enabled = 0,
        Volume,
        NoiseAmount,
        numParameters
    };

    MidiMetronome (MainController* mc, const juce::String& id);
    ~MidiMetronome() override;

    static juce::Identifier getClassType() { return "MidiMetronome"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MidiMetronome"; }
    juce::String getDescription() const override { return "A simple metronome that connects to a MIDI player."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }

    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The connected player, null when none is connected (or it has gone). */
    Processor* getConnectedPlayer() const noexcept { return player.get(); }

private:
    void connectTo (Processor* p);

    juce::WeakReference<Processor> player;
    MidiPlaybackSource* source = nullptr; // the player's transport; used only while player is set
    float clickLevel = 0.0f;
    int lastBeat = -1;
    float noiseAmount = 0.5f;
    float gain = 0.25f;
    bool enabled = false;
    double beatPosition = 0.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    int numerator = 4;
    int denominator = 4;
    juce::Random noise;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMetronome)
};

} // namespace ovra
