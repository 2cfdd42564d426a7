#pragma once

#include "sampler/StreamingSamplerVoice.h"
#include "vq_core/synth/ModulatorSynthVoice.h"

namespace ovra
{
class ModulatorSampler;
class ModulatorSamplerSound;
class StreamingSamplerSound;

/** A voice of the sampler: one streaming voice that plays the first microphone sample of a
    sampler sound, with the sampler's gains on top of the framework's (start offset, pitch
    tracking, gain chain, velocity crossfade, group fade, sound gain, normalisation, balance).
    Owned by its sampler.

    Threads: startNote, calculateBlock, stopNote and resetVoice run on the audio thread and
    neither allocate nor lock; the buffer setters and prepareToPlay are called by the sampler
    while the voices are stopped. */
class ModulatorSamplerVoice : public ModulatorSynthVoice
{
public:
    explicit ModulatorSamplerVoice (ModulatorSynth* ownerSynth);
    ~ModulatorSamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound* s) override { return s != nullptr; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;
    /** Adds a block of constant gains straight to the output as it is interpolated; other blocks
        go through the voice buffer. */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using ModulatorSynthVoice::renderNextBlock;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetVoice() override;

    virtual void setNonRealtime (bool shouldBeNonRealtime);
    /** Every loader's minimum buffer size (under its lock). */
    virtual void setLoaderBufferSize (int numSamples);
    /** The disk usage since the last call (summed over the positions). */
    virtual float getDiskUsage();
    /** Bytes of the streaming buffers: 4 x the first buffer's length per loader. */
    virtual juce::int64 getStreamingBufferSize() const;
    virtual void setStreamingBufferDataType (bool floatingPoint);
    /** Requests that came too late and block parts played as silence, over all loaders. */
    virtual int getLateBlocks() const;

    /** Set before each start: >= 0 a fraction of the sound's start-modulation range, < 0 an
        offset in samples. */
    void setSampleStartModValue (float v) noexcept { sampleStartModValue = v; }
    float getSampleStartModValue() const noexcept { return sampleStartModValue; }

    ModulatorSamplerSound* getCurrentlyPlayingSamplerSound() const noexcept { return currentlyPlayingSamplerSound; }
    float getVelocityCrossfadeValue() const noexcept { return velocityXFadeValue; }

    /** Sizes a shared temporary voice buffer for blocks of blockSize at the given pitch factor; a
        buffer that is large enough stays as it is. */
    static void initTemporaryVoiceBuffer (zorv::CodecSampleBuffer& buffer, int blockSize, double factor);

    /** The start offset in samples for a streaming sound and a start value. */
    static int calculateStartOffset (const StreamingSamplerSound& s, float startValue) noexcept;

protected:
    /** The common first steps of a start: framework state, sound, crossfade and root note. */
    bool beginStart (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int& note, int& root, int& offset);
    /** Starts one streaming voice; false when it did not start. */
    bool startStreamingVoice (StreamingSamplerVoice& v, StreamingSamplerSound* s, int note, int root, float velocity, int offset);
    /** Per-block pitch: the ratio, the clamped per-sample ratios (or null) and the advance. */
    const float* preparePitch (int startSample, int numSamples, double& ratio, double& advance) noexcept;
    /** The group-fade gains of this block (computed once per block, for every position), or null. */
    const float* calculateCrossfadeGains (int startSample, int numSamples) noexcept;
    void applySamplerGains (float* left, float* right, int startSample, int numSamples, const float* crossfadeGains) noexcept;
    /** The product of the block's gains that are one value (the group fade's with crossfade
        groups, the gain chain's unless per-sample, the sound's, its normalisation and the
        velocity crossfade). */
    float getConstantGain (bool perSampleGains, bool crossfadeGroups) const noexcept;
    bool hasVoiceEffects() const noexcept;
    void setupStreamingVoice (StreamingSamplerVoice& v);
    /** After the buffer is sized: renders into the sampler's shared block memory. */
    void shareVoiceBuffer();
    /** Clears every channel of the voice buffer over the range. */
    void clearVoiceBuffer (int startSample, int numSamples) noexcept;
    void renderVoiceEffects (int startSample, int numSamples) noexcept;
    /** While this is the sampler's last started voice: its position in its sound, 0 .. 1, becomes
        the sampler's display value. Audio thread. */
    void publishPlaybackPosition() noexcept;

    ModulatorSampler* const sampler;
    ModulatorSamplerSound* currentlyPlayingSamplerSound = nullptr;
    float velocityXFadeValue = 1.0f;
    float sampleStartModValue = 0.0f;

private:
    /** The pitch, advance and prefetch switch of the block for the streaming voice. */
    void prepareStreamingVoice (int startSample, int numSamples) noexcept;
    /** The block of a playing voice into the voice buffer, with its gains. */
    void renderIntoVoiceBuffer (int startSample, int numSamples, const float* crossfadeGains) noexcept;
    /** The display position, the next block's data hint, and the reset of a voice that ended. */
    void endBlock (int numSamples, bool finished) noexcept;

    StreamingSamplerVoice wrappedVoice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSamplerVoice)
};

/** A sampler voice for sounds with several microphone positions: one streaming voice per
    position, rendered into channels 2i and 2i + 1 of its voice buffer. A position whose sample is
    missing or purged stays silent. */
class MultiMicModulatorSamplerVoice : public ModulatorSamplerVoice
{
public:
    MultiMicModulatorSamplerVoice (ModulatorSynth* ownerSynth, int numPositions);
    ~MultiMicModulatorSamplerVoice() override;

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetVoice() override;

    void setNonRealtime (bool shouldBeNonRealtime) override;
    void setLoaderBufferSize (int numSamples) override;
    float getDiskUsage() override;
    juce::int64 getStreamingBufferSize() const override;
    void setStreamingBufferDataType (bool floatingPoint) override;
    int getLateBlocks() const override;

    int getNumPositions() const noexcept { return wrappedVoices.size(); }
    StreamingSamplerVoice* getStreamingVoice (int position) const noexcept { return wrappedVoices[position]; }

private:
    juce::OwnedArray<StreamingSamplerVoice> wrappedVoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiMicModulatorSamplerVoice)
};
} // namespace ovra
