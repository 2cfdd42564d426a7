#pragma once

#include "dsp/blocks/EnvelopeFollower.h"
#include "dsp/blocks/Smoother.h"
#include "dsp/blocks/UpdateCounter.h"
#include "pools/AudioSampleProcessor.h"
#include "vq_core/modulation/BufferedChain.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/processor/TempoListener.h"

#include <atomic>

namespace ovra
{

/** A deprecated time-variant modulator that loops one file of the audio-file pool and turns the
    level of its first channel into a value between 0 and 1: the rectified sample, a ramp to the
    peak of each window, or an attack/release follower, then smoothed, offset and scaled. Note-on
    restarts the file unless legato notes are held. Without a file the value is 1.

    The file lock is the envelope's own. Binding a file reads it outside the lock and holds the
    lock only to swap it in; computeBlock try-locks it and writes the neutral value 1 for a block
    in which it does not get it, so the audio thread never waits for a file. */
class AudioFileEnvelope : public TimeVariantModulator,
                          public AudioSampleProcessor,
                          public TempoListener
{
public:
    enum Parameters
    {
        Legato = 0,
        SmoothTime,
        FollowMode,
        AttackTime,
        ReleaseTime,
        Gain,
        Offset,
        RampLength,
        SyncMode,
        numParameters
    };

    enum InternalChains
    {
        IntensityChain = 0,
        FrequencyChain,
        numInternalChains
    };

    AudioFileEnvelope (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~AudioFileEnvelope() override;

    static juce::Identifier getClassType() { return "AudioFileEnvelope"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Audio File Envelope"; }
    juce::String getDescription() const override { return "deprecated"; }

    /** The longest ramp in samples: its window is allocated at the length, so a stored 1e30
        would ask for gigabytes (2^20 samples is 4 MB, 22 s at 48 kHz). */
    static constexpr int maxRampLength = 1 << 20;

    float getAttribute (int index) const override;
    /** RampLength is held to 0 .. maxRampLength before it is used; the others take any finite
        value. */
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;
    void computeBlock (int startIndex, int numValues) override;

    juce::CriticalSection& getFileLock() const override { return fileLock; }
    void fileChanged() override;
    void rangeChanged() override;

    void tempoChanged (double newTempo) override;

    /** Stores the mode and ties the range length to 8 x n quarter notes of the host tempo. */
    void setSyncMode (int mode);

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    double getTempoRatio() const noexcept { return tempoRatio.load(); }
    double getPosition() const noexcept { return position; }
    float getPeak() const noexcept { return peak; }
    /** The read position in the range as a fraction, or -1 before the first block. */
    float getDisplayPosition() const noexcept { return displayPosition.load (std::memory_order_relaxed); }

    /** One control-rate value (audio thread, under the file lock). */
    float calculateNewValue() noexcept;

private:
    void takeFile();

    mutable juce::CriticalSection fileLock;
    ModulatorChain::BufferedChainList internalChains;

    double position = 0.0;
    double speedRatio = 1.0;
    std::atomic<double> tempoRatio { 1.0 };
    float frequencyValue = 1.0f;
    float peak = 0.0f;
    int keysPressed = 0;
    float lastOutput = 1.0f;

    std::atomic<bool> legato { false };
    std::atomic<float> smoothTime { 0.0f };
    std::atomic<int> followMode { 1 };
    std::atomic<float> attackTime { 50.0f };
    std::atomic<float> releaseTime { 50.0f };
    std::atomic<float> gain { 1.0f };
    std::atomic<float> offset { 0.0f };
    std::atomic<int> rampLength { 1024 };
    std::atomic<int> syncMode { 1 };
    std::atomic<float> displayPosition { -1.0f };

    Smoother smoother;
    EnvelopeFollower::AttackRelease follower { 50.0f, 50.0f };
    EnvelopeFollower::MagnitudeRamp ramp;
    UpdateCounter displayCounter;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioFileEnvelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileEnvelope)
};

} // namespace ovra
