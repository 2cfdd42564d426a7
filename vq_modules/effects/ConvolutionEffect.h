#pragma once

#include "dsp/blocks/DelayLine.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "pools/AudioSampleProcessor.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/processor/NonRealtimeProcessor.h"

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{

/** A convolution reverb over the impulse of an audio file: one MultithreadedConvolver per
    channel, dry and wet gain ramps, a predelay of up to 4095 samples, and 30 ms fades of the wet
    path whenever the impulse changes or the path is switched.

    The impulse is never prepared on the audio thread. Its own thread, "Convolution Impulse
    Calculation", polls every 100 ms: it resamples the file's range to the engine's rate, damps and
    high-cuts it and loads it into the convolvers. Requests that arrive while it calculates cancel
    the calculation and start it again, so the last settings win.

    The wet path is on, fading in, fading out or off. Steady output: dry x input + 0.5 x wet gain
    x predelay (convolution); during a fade the same wet signal times the fade's 0..1 ramp, so a
    fade ends exactly where the steady path starts.

    Threads: parameters, file changes and the FFT type on the message thread (or a loading or
    script thread); rendering and clearTail on the audio thread; the loading thread for impulses.
    The audio thread never waits: the loader raises `calculating` before it takes the impulse lock
    for a whole calculation, and the audio thread try-locks that lock and renders the dry signal
    alone whenever it is taken. */
class ConvolutionEffect : public MasterEffectProcessor,
                          public AudioSampleProcessor,
                          public NonRealtimeProcessor
{
public:
    enum Parameters
    {
        DryGain = 0,
        WetGain,
        Latency,
        ImpulseLength,
        ProcessInput,
        UseBackgroundThread,
        Predelay,
        HiCut,
        Damping,
        FFTType,
        numParameters
    };

    ConvolutionEffect (MainController* mc, const juce::String& id);
    ~ConvolutionEffect() override;

    static juce::Identifier getClassType() { return "Convolution"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Convolution Reverb"; }
    juce::String getDescription() const override { return "A convolution reverb effect."; }

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }
    int getNumInternalChains() const override { return 0; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    bool hasTail() const override { return true; }
    void clearTail() override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // The file mix-in: a new file or range prepares the impulse again.
    juce::CriticalSection& getFileLock() const override { return fileLock; }
    void rangeChanged() override { requestImpulseRecalculation(); }
    void fileChanged() override { requestImpulseRecalculation(); }

    /** The engine's offline switch: offline, the late stage always runs on the audio thread. */
    void offlineRenderingChanged (bool isOffline) override;

    /** Fades the wet path in (from silence, input included) or out; nothing when unchanged. */
    void setWetPathEnabled (bool shouldBeOn);

    /** Fades the wet path out and asks the loading thread for a new impulse. */
    void requestImpulseRecalculation();

    /** New convolvers of the FFT implementation type (0 to 2 the first back end, others the
        second), the impulse recalculated; the same type again does nothing. */
    void selectFFTType (int type);

    /** The channel's convolver (0 left, 1 right); message thread, for displays and tests. */
    const MultithreadedConvolver* getConvolver (int channel) const noexcept;

    /** Wet-path state as the audio thread sees it. */
    bool isWetPathEnabled() const noexcept { return processingEnabled.load(); }
    bool isRampActive() const noexcept { return rampActive.load(); }
    bool isCalculating() const noexcept { return calculating.load(); }
    bool isRecalculationPending() const noexcept { return loadingThread.recalculationPending.load() || loadingThread.restartRequested.load(); }

    /** Called on the loading thread inside each calculation, with the impulse lock held and
        `calculating` raised (tests use it to hold a calculation). Waits for a running calculation. */
    void setCalculationObserver (std::function<void()> f);

private:
    class LoadingThread : public juce::Thread
    {
    public:
        explicit LoadingThread (ConvolutionEffect& p) : juce::Thread ("Convolution Impulse Calculation"), parent (p) {}

        void run() override;

        /** One calculation: true when done (or nothing to do), false when cancelled or the file
            could not be read just now. */
        bool prepareImpulse();

        ConvolutionEffect& parent;
        std::atomic<bool> recalculationPending { false };
        std::atomic<bool> restartRequested { false };
    };

    /** One-pole per-sample gain ramp; the target is set from any thread. */
    struct GainRamp
    {
        float next() noexcept
        {
            current = current * 0.99f + target.load (std::memory_order_relaxed) * 0.00999999f;
            return current;
        }

        std::atomic<float> target;
        float current = 0.0f;
    };

    /** Under swapLock: the background threads as requested, never while offline. */
    void applyBackgroundThreadSetting();

    void renderDryOnly (juce::AudioSampleBuffer& buffer, int numSamples) noexcept;
    void applyDryGainAndMeasure (juce::AudioSampleBuffer& buffer, int numSamples) noexcept;
    void renderWetChunk (juce::AudioSampleBuffer& buffer, int offset, int numSamples) noexcept;

    std::atomic<bool> backgroundThreadRequested { false };
    std::atomic<bool> nonRealtime { false };
    std::atomic<bool> backgroundSettingPending { false };
    std::atomic<bool> processInput { true };
    int fftType = -1; // 0 once the constructor has run
    LoadingThread loadingThread { *this };
    mutable juce::CriticalSection fileLock;
    GainRamp smoothedWetGain { { 1.0f }, 0.0f };
    GainRamp smoothedDryGain { { 0.0f }, 0.0f };
    juce::AudioBuffer<float> wetBuffer { 2, 0 };
    juce::AudioBuffer<float> fadeInBuffer { 2, 0 };
    bool fadeInInput = false;
    std::atomic<bool> rampActive { false };
    bool rampUp = false;
    std::atomic<bool> processingEnabled { true };
    int rampIndex = 0;
    DelayLine<4096> leftPredelay, rightPredelay;
    juce::CriticalSection swapLock;
    std::atomic<bool> calculating { false };
    std::atomic<float> dryGain { 0.0f };
    std::atomic<float> wetGain { 1.0f };
    std::atomic<int> latency { 0 };
    std::atomic<float> dampingGain { 1.0f };
    std::atomic<float> predelayMs { 0.0f };
    std::unique_ptr<MultithreadedConvolver> leftConvolver, rightConvolver;
    std::atomic<double> hiCutFrequency { 20000.0 };
    double lastSampleRate = 0.0;      // written and read under swapLock
    std::atomic<int> preparedBlockSize { 0 };
    std::function<void()> calculationObserver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionEffect)
};

} // namespace ovra
