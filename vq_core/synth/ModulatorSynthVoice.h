#pragma once

#include "vq_core/events/OvraEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <limits>

namespace ovra
{

class ModulatorSynth;

/** One voice of a sound generator. A subclass only writes its raw signal for a range of samples
    (calculateBlock); this base applies the volume fade, the pitch fade, the kill fade used when the
    voice has to make room, sums the voice into the sound generator's internal buffer and resets
    itself once it has finished sounding (its envelopes are over or the kill fade has run out).

    Owned by its sound generator, which adds its voices in index order. The constructor,
    destructor and prepareToPlay run under the owner's audio lock; everything else runs on the
    audio thread inside the owner's render and never allocates. */
class ModulatorSynthVoice : public juce::SynthesiserVoice
{
public:
    explicit ModulatorSynthVoice (ModulatorSynth* ownerSynth);
    ~ModulatorSynthVoice() override;

    // ------------------------------------------------------------------ juce::SynthesiserVoice

    /** True for any sound; subclasses answer for their own sound type. */
    bool canPlaySound (juce::SynthesiserSound* s) override { return s != nullptr; }

    /** The base part every subclass calls first: clears the kill and released flags and the
        uptime values and marks the voice active. The subclass then sets uptimeDelta. */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;

    /** A note-off reached the voice: it tells the owner's chains and effects, then checks
        whether it can stop at once (no gain envelope still running for it). */
    void stopNote (float velocity, bool allowTailOff) override;

    /** calculateBlock, then the fades, then the sum into the output (active voices only). */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    // --------------------------------------------------------------------------- voice interface

    /** Writes the raw signal into voiceBuffer over the range (audio thread). */
    virtual void calculateBlock (int startSample, int numSamples) = 0;

    /** Stores the sample rate and grows (never shrinks) the voice buffer to the block size. */
    virtual void prepareToPlay (double sampleRate, int samplesPerBlock);

    /** Uptime delta 0 and inactive, without telling anybody. */
    virtual void setInactive();

    /** Back to idle at once; the voice leaves the owner's active list at its next purge. */
    virtual void resetVoice();

    /** Resets the voice when the kill fade has run out, or when nothing keeps it sounding after
        its note-off. */
    virtual void checkRelease();

    /** Takes the note-on that starts the voice: its id addresses the voice for note-offs and
        fades; its gain and detune become the starting volume and pitch fade. */
    void setStartEvent (const OvraEvent& e) noexcept;
    const OvraEvent& getCurrentEvent() const noexcept { return startEvent; }

    /** Multiplies the pitch-fade ramp into a buffer of pitch factors, one per sample. */
    void applyPitchFade (float* pitchValues, int numSamples) noexcept;
    bool isPitchFadeActive() const noexcept { return pitchFadeRamp.isSmoothing(); }

    /** Starts a volume fade: at once for 0 ms, else as a linear ramp. */
    void setVolumeFade (double fadeTimeSeconds, float targetGain) noexcept;
    void setPitchFade (double fadeTimeSeconds, double targetPitchFactor) noexcept;

    /** Lets the voice fade out over the owner's kill fade time and reset itself afterwards. */
    void killVoice() noexcept { killThisVoice = true; }
    bool isBeingKilled() const noexcept { return killThisVoice; }
    void setKillFadeFactor (float f) noexcept { killFadeFactor.store (f, std::memory_order_relaxed); }
    float getKillFadeFactor() const noexcept { return killFadeFactor.load (std::memory_order_relaxed); }
    float getKillFadeValue() const noexcept { return killFadeLevel; }

    bool isActive() const noexcept { return active; }
    bool isReleased() const noexcept { return isReleaseStarted; }

    /** The owner's uptime in seconds when the voice started; the largest double when idle. */
    double getVoiceStartTime() const noexcept { return startTime; }
    void setVoiceStartTime (double t) noexcept { startTime = t; }

    ModulatorSynth* getOwnerSynth() const noexcept { return ownerSynth; }
    int getVoiceIndex() const noexcept { return (int) voiceIndex; }

    int getTransposeAmount() const noexcept { return transposeAmount; }

    /** The main controller's global pitch factor (1.0 without a main controller). */
    double getGlobalPitchFactor() const noexcept;
    float getVolumeFadeValue() const noexcept { return volumeFadeValue; }
    double getPitchFadeValue() const noexcept { return pitchFadeValue; }

    void setScriptGainValue (float g) noexcept { scriptGainFactor = g; }
    float getScriptGainValue() const noexcept { return scriptGainFactor; }
    void setScriptPitchValue (double p) noexcept { scriptPitchFactor = p; }
    double getScriptPitchValue() const noexcept { return scriptPitchFactor; }

    void setBaseUptimeDelta (double d) noexcept { baseUptimeDelta = d; }
    double getBaseUptimeDelta() const noexcept { return baseUptimeDelta; }

    /** Where a voice's next block reads its source: at most two arrays and their first lines.
        The render loop asks the caches for them while the voice before renders (a hint only:
        stale or null addresses are harmless). */
    struct BlockDataHint
    {
        const void* data[2] = { nullptr, nullptr };
        int numLines = 0;
    };

    /** Asks the caches for the lines of the hint. */
    void prefetchBlockData() const noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        for (const void* d : blockDataHint.data)
            if (d != nullptr)
                for (int line = 0; line < blockDataHint.numLines; ++line)
                    __builtin_prefetch (static_cast<const char*> (d) + 64 * line);
#endif
    }

    /** Asks the caches for the lines of this object the render loop reads first: its hint and
        the fields beside it. */
    void prefetchVoiceObject() const noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch (this); // the table of virtual functions' pointer
        __builtin_prefetch (&blockDataHint);
        __builtin_prefetch (reinterpret_cast<const char*> (&blockDataHint) + 64);
#endif
    }

    /** Written by the subclass after each block; cleared with the voice. */
    BlockDataHint blockDataHint;

    /** The per-sample increment of the current segment and the running position. */
    double uptimeDelta = 0.0;
    double voiceUptime = 0.0;

    /** Where calculateBlock writes (2 channels, grown in prepareToPlay). */
    juce::AudioSampleBuffer voiceBuffer { 2, 0 };

protected:
    /** After calculateBlock: the fades over the voice buffer, its sum into the output, then the
        release check. */
    void finishBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    /** Whether this block's volume is one factor for every sample (no fade under way, no kill
        fade, not silent), and that factor: a voice may then apply it as it sums its block. */
    bool getSteadyVolume (float& volume) const noexcept
    {
        // A fade to silence starts the kill fade in the block that reaches it.
        if (volumeFadeRamp.isSmoothing() || killThisVoice || volumeFadeValue == 0.0f)
            return false;

        volume = volumeFadeValue;
        return true;
    }

    /** For subclasses after calculateBlock: multiplies channels 0 and 1 over the range by the
        owner's gain-chain values (one per sample, or the segment's constant). */
    void applyGainModulation (int startSample, int numSamples) noexcept;

    double baseUptimeDelta = 0.0;
    float scriptGainFactor = 1.0f;
    double scriptPitchFactor = 1.0;

private:
    const juce::uint32 voiceIndex;
    int transposeAmount = 0;
    double pitchFadeValue = 1.0;
    float volumeFadeValue = 1.0f;
    bool active = false;
    OvraEvent startEvent;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> pitchFadeRamp { 1.0 };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> volumeFadeRamp { 1.0f };
    bool killThisVoice = false;
    bool isReleaseStarted = false;
    float killFadeLevel = 1.0f;
    // Written by whichever thread sets the kill-fade time or prepares the synth (the message
    // thread, or the scripting thread after a compile) while the audio thread fades with it.
    std::atomic<float> killFadeFactor { 0.5f };
    double startTime = std::numeric_limits<double>::max();
    ModulatorSynth* const ownerSynth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthVoice)
};

} // namespace ovra
