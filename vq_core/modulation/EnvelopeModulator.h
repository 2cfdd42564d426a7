#pragma once

#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"

#include <bitset>
#include <memory>

namespace ovra
{

/** A modulator with a block-rate signal per voice (AHDSR and the other envelopes), which can also
    run monophonically: then it keeps the held keys so that a concrete envelope can decide whether
    a new note restarts it. Its intensity is never ramped.

    Attributes 0 "Monophonic" and 1 "Retrigger"; concrete envelopes append theirs. Events, voices
    and blocks on the audio thread; attributes and state from the message or a script thread
    (switching "Monophonic" tells the bypass listeners, so the owning chain files the envelope
    again). */
class EnvelopeModulator : public Modulator,
                          public VoiceModulation,
                          public TimeModulation
{
public:
    /** The per-voice state of a concrete envelope. */
    class ModulatorState
    {
    public:
        virtual ~ModulatorState() = default;
    };

    enum Parameters
    {
        Monophonic = 0,
        Retrigger,
        numParameters
    };

    EnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~EnvelopeModulator() override;

    Processor* getProcessor() override { return this; }

    /** True when monophonic, or for the voice that started last. */
    bool wantsPlotterValues() const noexcept override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Keeps the held keys while monophonic; an all-notes-off stops every voice. */
    void handleEvent (const OvraEvent& e) override;

    float startVoice (int voiceIndex) override { return 1.0f; }
    void stopVoice (int voiceIndex) override {}

    virtual bool isPlaying (int voiceIndex) const = 0;

    /** Clears the displayed value for the voice that started last. */
    virtual void reset (int voiceIndex);

    virtual ModulatorState* createVoiceState (int voiceIndex) const = 0;

    /** Audio thread: true when the voice's next block would be one value throughout (a held or
        an idle envelope), given in value; the owning chain then takes it instead of computing and
        applying the block, which is the costly part of a voice that holds a note. Must give the
        very value computeBlock would write, for a block that would not change the voice's state.
        The default never answers. */
    virtual bool getSteadyBlockValue (int voiceIndex, float& value) const noexcept
    {
        juce::ignoreUnused (voiceIndex, value);
        return false;
    }

    bool isMonophonic() const noexcept { return monophonic.load(); }
    bool shouldRetrigger() const noexcept { return retrigger.load(); }
    int getNumHeldKeys() const noexcept { return numHeldKeys; }
    bool isKeyHeld (int noteNumber) const noexcept { return juce::isPositiveAndBelow (noteNumber, 128) && heldKeys[(size_t) noteNumber]; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    juce::OwnedArray<ModulatorState> states;
    std::unique_ptr<ModulatorState> monophonicState;

private:
    std::atomic<bool> monophonic { false };
    std::atomic<bool> retrigger { true };
    std::bitset<128> heldKeys;
    juce::uint8 numHeldKeys = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeModulator)
};

} // namespace ovra
