#pragma once

#include "vq_core/synth/ModulatorSynthVoice.h"

#include <array>

namespace ovra
{

class ModulatorSynth;
class ModulatorSynthGroup;

/** The voice of a synth group. It makes no sound of its own: at note start it starts voices in
    the group's children (one per collected sound and unison copy), renders them into its buffer
    with the unison detune and pan, frequency modulation and the mono fold, runs the group's
    voice effects and gain modulation over the mix, and ends once none of its child voices is
    left (or its own envelope or kill fade ends it).

    Owned by its group. Everything runs on the audio thread inside the group's render, except
    addChildSynth and removeChildSynth, which the group's handler calls on the message thread
    under the audio lock. */
class ModulatorSynthGroupVoice : public ModulatorSynthVoice
{
public:
    /** The child voices of one unison copy, in start order. Fixed storage; only its group voice
        uses it, so it has no lock. */
    struct ChildVoiceList
    {
        static constexpr int capacity = 8;

        /** False (and unchanged) when the list is full. */
        bool add (ModulatorSynthVoice* v) noexcept;

        /** Removes the first entry equal to v; the later ones move down, keeping their order.
            False when v is not in the list. */
        bool remove (ModulatorSynthVoice* v) noexcept;

        void clear() noexcept;
        bool isFull() const noexcept { return count >= capacity; }

        std::array<ModulatorSynthVoice*, capacity> voices {};
        int count = 0;
    };

    /** Copies with slots of their own; further copies are not started. */
    static constexpr int numUnisonSlots = 16;
    /** Child indices from here on are not started. */
    static constexpr int maxChildIndex = 256;
    /** The longest stretch rendered in one go; longer ranges are rendered in pieces. */
    static constexpr int maxChunkSize = 2048;

    explicit ModulatorSynthGroupVoice (ModulatorSynthGroup* ownerGroup);
    ~ModulatorSynthGroupVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }

    /** Also starts the unison offsets' generator again from the voice's seed. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void calculateBlock (int startSample, int numSamples) override;
    void resetVoice() override;
    void checkRelease() override;

    /** Appends an entry for a new child of the group (disabled until a note enables it).
        Message thread; takes the audio lock. May allocate. */
    void addChildSynth (ModulatorSynth* child);

    /** Resets every child voice this voice holds (of whatever child) and drops the child's
        entries. Message thread, with the audio lock held by the caller. */
    void removeChildSynth (ModulatorSynth* child);

    /** The number of child voices held (unison copies and the FM modulator). */
    int getNumChildVoices() const noexcept;

    /** The child voices of unison copy i (0 .. numUnisonSlots - 1). */
    const ChildVoiceList& getUnisonSlot (int i) const noexcept { return slots[(size_t) i]; }
    const ChildVoiceList& getModulatorSlot() const noexcept { return modulatorSlot; }

    /** The generator of the unison copies' start offsets (seeded from the voice index at
        construction and at every prepare). */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** Kills (fades out) every child voice held. */
    void killChildVoices() noexcept;

    /** The unison copy's gains and detune for child index k, as the render uses them. */
    struct UnisonParameters
    {
        float detuneFactor = 1.0f;
        float unisonGain = 1.0f;
        float leftGain = 1.0f;
        float rightGain = 1.0f;
    };

    /** Copy k mod n of n, with detune in semitones, spread (1 = hard left to hard right) and the
        two chains' modulation values. */
    static UnisonParameters computeUnisonParameters (int k, int n, double detune, float spread,
                                                     float detuneModValue, float spreadModValue) noexcept;

private:
    struct ChildEntry
    {
        ModulatorSynth* synth = nullptr;
        bool enabled = false;
    };

    ModulatorSynthGroup& getGroup() const noexcept;
    juce::int64 getStartSeed() const noexcept;

    void startChildVoices (ModulatorSynth* child, int k, ChildVoiceList& slot) noexcept;
    void renderChunk (int startSample, int numSamples, const float* groupPitch) noexcept;
    void renderPlainBlock (int startSample, int numSamples, const float* groupPitch) noexcept;
    void renderFmBlock (int startSample, int numSamples, const float* groupPitch) noexcept;
    void prepareChildVoice (ModulatorSynth* child, ModulatorSynthVoice* cv, int startSample, int numSamples,
                            const float* groupPitch, float detuneFactor) noexcept;
    void renderChildVoice (ModulatorSynthVoice* cv, int startSample, int numSamples) noexcept;
    void mixChildVoice (ModulatorSynthVoice* cv, int startSample, int numSamples, float left, float right,
                        bool mono) noexcept;
    void resetSlot (ChildVoiceList& slot) noexcept;

    /** Drops voices of the slot that have ended (or were reset from outside). */
    static void dropEndedVoices (ChildVoiceList& slot) noexcept;

    /** The playing children: the carrier in FM mode, else the enabled entries. */
    template <class Function>
    void forEachPlayingChild (Function&& f);

    std::array<ChildVoiceList, numUnisonSlots> slots;
    ChildVoiceList modulatorSlot;
    juce::Array<ChildEntry> children;

    int unisonAmount = 1;
    bool fmForThisNote = false;
    ModulatorSynth* noteCarrier = nullptr;
    ModulatorSynth* noteModulator = nullptr;

    float detuneModValue = 1.0f;
    float spreadModValue = 1.0f;

    juce::Random random;

    /** Child voices render into their own buffers only: their sum into an output goes nowhere. */
    juce::AudioSampleBuffer noOutput;
    std::array<float, maxChunkSize> fmBuffer {};
    std::array<float, maxChunkSize> monoBuffer {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthGroupVoice)
};

} // namespace ovra
