#pragma once

#include "pools/AudioSampleProcessor.h"
#include "dsp/blocks/UpdateCounter.h"
#include "vq_core/processor/ProcessorDocumentation.h"
#include "vq_core/processor/TempoListener.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"

#include <atomic>

namespace ovra
{

/** The looper's only sound: every note, channel and velocity. */
class AudioLooperSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** One looper voice: reads the loaded range with linear interpolation, looping, reversed or
    repitched. Audio thread, except construction. */
class AudioLooperVoice : public ModulatorSynthVoice
{
public:
    explicit AudioLooperVoice (ModulatorSynth* owner);

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;
    void resetVoice() override;

    /** Written by the looper from any thread (sync to the host tempo); read per sample. */
    void setTempoFactor (float f) noexcept { tempoFactor.store (f, std::memory_order_relaxed); }
    float getTempoFactor() const noexcept { return tempoFactor.load (std::memory_order_relaxed); }

private:
    std::atomic<float> tempoFactor { 1.0f };
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLooperVoice)
};

/** Plays one file of the audio-file pool per note: loop region, reverse, repitching relative to a
    root note, a random start and a length fitted to a whole number of beats of the host tempo.

    The file lock is the synthesiser's voice lock. Binding a file reads it outside that lock and
    holds the lock only to swap it in; the voices try-lock it and play silence for a block in
    which they do not get it, so the audio thread never waits for a file. */
class AudioLooper : public ModulatorSynth,
                    public AudioSampleProcessor,
                    public TempoListener
{
public:
    enum SpecialParameters
    {
        SyncMode = ModulatorSynth::numModulatorSynthParameters,
        LoopEnabled,
        PitchTracking,
        RootNote,
        SampleStartMod,
        Reversed,
        numAudioLooperParameters
    };

    class Documentation;

    /** Finds the pitch of `numSamples` samples from `startSample` of material at 44.1 kHz, in Hz,
        or 0. The pitch detector lives above this library; the front end installs it. */
    using FrequencyDetector = double (*) (const double* data, int startSample, int numSamples);
    static void setFrequencyDetector (FrequencyDetector d) noexcept;

    AudioLooper (MainController* mc, const juce::String& id, int numVoices);
    ~AudioLooper() override;

    static juce::Identifier getClassType() { return "AudioLooper"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Audio Loop Player"; }
    juce::String getDescription() const override { return "Plays a single audio sample."; }

    ProcessorDocumentation* createDocumentation() const override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    juce::CriticalSection& getFileLock() const override { return const_cast<juce::CriticalSection&> (lock); }
    void fileChanged() override;

    void tempoChanged (double newTempo) override;

    /** Stores the mode and gives every voice the factor that fits the range to the mode's number
        of quarter notes at the host tempo (1 without sync, file, range or sample rate). */
    void setSyncMode (int mode);

    bool isReversed() const noexcept { return reversed.load (std::memory_order_relaxed); }
    bool isPitchTracking() const noexcept { return pitchTracking.load (std::memory_order_relaxed); }
    int getRootNote() const noexcept { return rootNote.load (std::memory_order_relaxed); }
    int getSampleStartModulation() const noexcept { return sampleStartMod.load (std::memory_order_relaxed); }

    /** The read position of the last started voice as a fraction of the span, -1 while none plays. */
    float getDisplayPosition() const noexcept { return displayPosition.load (std::memory_order_relaxed); }
    void setDisplayPosition (float p) noexcept { displayPosition.store (p, std::memory_order_relaxed); }
    UpdateCounter& getDisplayCounter() noexcept { return displayCounter; }
    double getPlaybackPosition() const override { return juce::jlimit (0.0, 1.0, (double) getDisplayPosition()); }

    /** The voice's per-sample pitch factors for the current segment, or null. Audio thread. */
    const float* getVoicePitchValues (int startSample) noexcept;

    /** The band of MIDI notes a frequency falls into (0 .. 125), or -1. */
    static int getMidiNoteForFrequency (double frequency) noexcept;

private:
    UpdateCounter displayCounter;
    std::atomic<bool> reversed { false };
    std::atomic<bool> pitchTracking { false };
    std::atomic<int> rootNote { 64 };
    std::atomic<int> sampleStartMod { 0 };
    std::atomic<int> syncMode { 1 };
    std::atomic<float> displayPosition { -1.0f };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioLooper)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLooper)
};

/** The sound generator's entries, then the six of the looper. */
class AudioLooper::Documentation : public ProcessorDocumentation
{
public:
    explicit Documentation (const ProcessorDocumentation* base);
};

} // namespace ovra
