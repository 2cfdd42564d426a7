#pragma once

#include "sampler/SampleLoader.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{
/** Plays one streaming sound at a pitch ratio: the sound's preload buffer first, then the double
    buffer of its own sample loader, with linear interpolation over float or 16-bit blocks
    (normalised 16-bit blocks are turned into floats first). Owned by a sampler voice, which sets
    its pitch, start offset and per-block pitch values and calls renderNextBlock.

    Threads: everything runs on the audio thread except the constructor, prepareToPlay and the
    buffer setters, which the owner calls while the voice is stopped. The render path allocates
    nothing, takes no lock and touches no file. */
class StreamingSamplerVoice : public juce::SynthesiserVoice
{
public:
    /** While streaming, one block may consume at most this many block lengths of source samples
        (the loader's buffers hold at least 8 blocks). */
    static constexpr double maxStreamingPitchRatio = 8.0;

    explicit StreamingSamplerVoice (SampleThreadPool* pool);
    ~StreamingSamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    bool isVoiceActive() const override { return isActive; }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    /** Adds nothing: writes output channels 0 and 1 from startSample; samples it does not
        produce keep their contents. */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** As renderNextBlock, but adds the samples it produces to left and right (indexed from
        startSample) instead of writing them, each times its channel's gain and then times volume
        where those are not 1. Does nothing and returns false while the loader's request is
        pending: a block that meets late data plays silent, which a sum cannot undo. */
    bool addNextBlock (float* left, float* right, float leftGain, float rightGain, float volume, int startSample,
                       int numSamples) noexcept;

    //==============================================================================
    /** Owner, voice stopped: sizes the loader's buffers for blocks of up to blockSize samples.
        A sampleRate of -1 is ignored. */
    void prepareToPlay (double sampleRate, int blockSize);
    /** Owner, voice stopped: the loader's minimum buffer size. */
    void setLoaderBufferSize (int numSamples);
    void setStreamingBufferDataType (bool floatingPoint) { loader.setStreamingBufferDataType (floatingPoint); }
    void setNonRealtime (bool shouldBeNonRealtime) noexcept { loader.setNonRealtime (shouldBeNonRealtime); }

    /** The sampler's shared buffer in which blocks that cross a buffer end are joined. Owner,
        voice stopped. */
    void setTempVoiceBuffer (zorv::CodecSampleBuffer* buffer);
    zorv::CodecSampleBuffer* getTempVoiceBuffer() const noexcept { return tempVoiceBuffer; }

    /** Sets the ratio from the note and root (capped while streaming). Before startNote. */
    void setPitchFactor (int noteNumber, int rootNote, const StreamingSamplerSound* sound, double globalPitchFactor) noexcept;
    void setSampleStartModValue (int offset) noexcept { sampleStartModValue = offset; }

    /** Per block, before renderNextBlock: the source samples the block consumes, the per-sample
        ratios (indexed from the block's start sample; nullptr when constant) and the ratio. */
    void setBlockAdvance (double advance) noexcept { blockAdvance = advance; }
    void setPitchData (const float* data) noexcept { pitchData = data; }
    void setUptimeDelta (double delta) noexcept { uptimeDelta = delta; }
    /** Per block: whether the lines of the next blocks are fetched ahead after this one (on by
        default; never in the loader's buffers). The owner turns it off while so many voices play
        that the lines fetched for all of them would push each other out of the cache before they
        are read. */
    void setPrefetchNextBlock (bool shouldPrefetch) noexcept { prefetchAhead = shouldPrefetch; }

    /** Where the next renderNextBlock of numSamples at the current ratio reads (the second array
        null when one serves both channels) and how many lines from there; 0 when idle. */
    int getNextBlockData (int numSamples, const void*& left, const void*& right) const noexcept;

    /** The samples from its start sample that the last renderNextBlock wrote (or cleared) in
        output channels 0 and 1; the rest of the range kept its contents. */
    int getNumSamplesRendered() const noexcept { return numRendered; }

    double getVoiceUptime() const noexcept { return voiceUptime; }
    double getUptimeDelta() const noexcept { return uptimeDelta; }

    /** Back to idle: position and ratio 0, loader reset, no note. */
    void resetVoice() noexcept;

    StreamingSamplerSound* getLoadedSound() const noexcept { return loader.getLoadedSound(); }
    SampleLoader& getLoader() noexcept { return loader; }
    const SampleLoader& getLoader() const noexcept { return loader; }

private:
    void sizeScratch (int blockSize);
    void prefetchNextBlock() const noexcept;
    void reserveTempMap();
    /** One block into an output policy: written (a buffer) or added (a sum). */
    template <typename Output>
    void renderBlock (const Output& out, int startSample, int numSamples) noexcept;
    template <typename Output>
    int renderInt16 (const zorv::CodecSampleBuffer& block, int offset, int available, double frac, int startSample,
                     int numSamples, const Output& out) noexcept;
    template <typename Output>
    int renderNormalised (const zorv::CodecSampleBuffer& block, int offset, int available, double frac, int startSample,
                          int numSamples, const Output& out) noexcept;

    SampleLoader loader;
    zorv::CodecSampleBuffer* tempVoiceBuffer = nullptr;
    const float* pitchData = nullptr;

    double voiceUptime = 0.0;
    double uptimeDelta = 0.0;
    double blockAdvance = 0.0;
    int sampleStartModValue = 0;
    int numRendered = 0;
    bool isActive = false;
    bool prefetchAhead = true;

    // The read buffer whose channel starts the next-block hint last took, and those starts: asked
    // of the buffer again only when the loader reads another one (or a note starts), the buffers'
    // memory staying put while a note plays.
    mutable const zorv::CodecSampleBuffer* hintBuffer = nullptr;
    mutable const char* hintChannels[2] = { nullptr, nullptr };

    // Floats of normalised 16-bit blocks, converted one window at a time.
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingSamplerVoice)
};
} // namespace ovra
