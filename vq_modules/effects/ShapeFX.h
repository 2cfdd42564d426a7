#pragma once

#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/Smoother.h"
#include "dsp/dynamics/DynamicsKit.h"
#include "ui/waveform/WaveformComponent.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

/** The general-purpose stereo waveshaper (a master effect). Per block: input filters, gain and
    bias, an optional look-ahead limiter, one of 36 shaper curves (oversampled 1x to 16x, the dry
    path delayed by the oversampler's latency), an optional quantiser, a DC filter, loudness
    compensation and a dry/wet mix. It publishes its transfer curve to waveform displays and lends
    its drawable curve ("Curve", slot 32) as a table.

    Threads: parameters, state and the displayed curve on the message thread (or a script thread);
    applyEffect on the audio thread. The shaper lock is held by the render around the oversampler
    and by updateOversampling while it swaps the oversampler (a pointer swap). */
class ShapeFX : public MasterEffectProcessor,
                public WaveformComponent::Broadcaster,
                public LookupTableProcessor
{
public:
    enum Parameters
    {
        BiasLeft = 0,
        BiasRight,
        HighPass,
        LowPass,
        Mode,
        Oversampling,
        Gain,
        Reduce,
        Autogain,
        LimitInput,
        Drive,
        Mix,
        BypassFilters,
        numParameters
    };

    static constexpr int numShapers = 36;
    static constexpr int curveSlot = 32;
    static constexpr int saturateSlot = 6;

    /** One transfer curve. processBlock applies it in place to both channels sample by sample (the
        channels never mix); getSingleValue is the curve at one value. Audio thread for
        processBlock, any thread for getSingleValue. */
    class ShaperBase
    {
    public:
        virtual ~ShaperBase() = default;
        virtual void processBlock (float* left, float* right, int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = getSingleValue (left[i]);
                right[i] = getSingleValue (right[i]);
            }
        }
        virtual float getSingleValue (float input) const noexcept = 0;
    };

    /** The function curves, one tag each. */
    struct ShapeFunctions
    {
        static float sign (float x) noexcept { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

        struct Linear { static float op (float x) noexcept { return x; } };
        struct Atan { static float op (float x) noexcept { return std::atan (x); } };
        struct Tanh { static float op (float x) noexcept { return std::tanh (x); } };
        struct Sin { static float op (float x) noexcept { return std::sin (x); } };
        struct Asinh { static float op (float x) noexcept { return std::asinh (x); } };
        struct Square { static float op (float x) noexcept { return juce::jlimit (-1.0f, 1.0f, sign (x) * x * x); } };
        struct SquareRoot { static float op (float x) noexcept { return sign (x) * std::sqrt (std::abs (x)); } };
        struct TanCos { static float op (float x) noexcept { return std::atan (2.0f * x) * std::cos (x * 0.5f); } };
        struct Chebichev1
        {
            static float op (float x) noexcept
            {
                const float a = x * 0.25f;
                return 4.0f * a * a * a - 3.0f * a;
            }
        };
        struct Chebichev2
        {
            static float op (float x) noexcept
            {
                const float x2 = x * x, x3 = x2 * x;
                return 16.0f * x3 * x2 - 20.0f * x3 + 5.0f * x;
            }
        };
        struct Chebichev3
        {
            static float op (float x) noexcept
            {
                const float x2 = x * x, x3 = x2 * x, x5 = x3 * x2;
                return 64.0f * x5 * x2 - 112.0f * x5 + 56.0f * x3 - 7.0f * x;
            }
        };
    };

    template <class F>
    class FuncShaper : public ShaperBase
    {
    public:
        void processBlock (float* left, float* right, int numSamples) noexcept override
        {
            if constexpr (std::is_same_v<F, ShapeFunctions::Linear>)
                return;

            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = F::op (left[i]);
                right[i] = F::op (right[i]);
            }
        }
        float getSingleValue (float input) const noexcept override { return F::op (input); }
    };

    /** f(x) = (1 + k) x / (1 + k |x|); the identity until the owner sets an amount. */
    class InternalSaturator : public ShaperBase
    {
    public:
        /** a at most 0.999 (it may be negative); k becomes 2a / (1 - a). Message thread. */
        void setSaturationAmount (float amount) noexcept
        {
            const float a = juce::jmin (amount, 0.999f);
            saturationAmount.store (a);
            k.store (2.0f * a / (1.0f - a));
        }
        float getSaturationAmount() const noexcept { return saturationAmount.load(); }
        float getK() const noexcept { return k.load(); }
        float getSingleValue (float x) const noexcept override
        {
            const float kk = k.load (std::memory_order_relaxed);
            return (1.0f + kk) * x / (1.0f + kk * std::abs (x));
        }

    private:
        std::atomic<float> saturationAmount { 0.0f }, k { 0.0f };
    };

    /** The drawn curve, symmetric: |x| from 0 to 1 reads the 512 entries, |x| >= 1 the last one. */
    class TableShaper : public ShaperBase
    {
    public:
        TableShaper();
        float getSingleValue (float x) const noexcept override;
        SampleLookupTable& getTable() noexcept { return *table; }

    private:
        std::unique_ptr<SampleLookupTable> table;
    };

    /** The curve of a 512-entry table at p (0 ... 511), blending entry floor(p) with the next one
        (the last entry is its own neighbour; wrap reads entry 0 instead). NaN reads entry 0. */
    static float interpolateTable (const Table& t, float p, bool wrap = false) noexcept;

    /** Recomputes the displayed curve when the Curve table or the effect changed. Message thread. */
    class TableUpdater : public SafeChangeListener
    {
    public:
        explicit TableUpdater (ShapeFX& owner);
        ~TableUpdater() override;
        void changeListenerCallback (SafeChangeBroadcaster*) override { fx.updateDisplayCurve(); }

    private:
        ShapeFX& fx;
    };

    ShapeFX (MainController* mc, const juce::String& id);
    ~ShapeFX() override;

    static juce::Identifier getClassType() { return "ShapeFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Shape FX"; }
    juce::String getDescription() const override { return "A general purpose waveshaper effect. "; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetState() override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                            float& normalisationValue) override;

    /** Every index gives the Curve table. */
    Table* getTable (int) override;
    int getNumTables() const override { return 1; }

    /** The curve shown for the current mode and gain. Message thread. */
    void updateDisplayCurve();

    const juce::StringArray& getShapeNames() const noexcept { return shapeNames; }
    ShaperBase* getShaper (int slot) const noexcept { return shapers[slot]; }
    int getMode() const noexcept { return mode.load(); }
    float getAutogainFactor() const noexcept { return autogainFactor.load(); }
    float getDisplayNormalisation() const noexcept { return displayNormalisation; }
    const float* getDisplayedCurve() const noexcept { return displayedCurve.data(); }
    /** The oversampler's latency in whole samples (0 for a factor of 1). */
    int getLatencyInSamples() const noexcept { return latency.load(); }
    /** The look-ahead of the input limiter in samples. */
    int getLimiterLookAhead() const noexcept { return limiter.getLookAhead(); }

private:
    void initShapers();
    void updateMode();
    void updateGain();
    void updateMix();
    void applyMixTargets() noexcept;
    void updateFilters (bool lowPass);
    void updateOversampling();
    void applyReduction (float* left, float* right, int numSamples) noexcept;

    juce::OwnedArray<ShaperBase> shapers;
    juce::StringArray shapeNames;

    juce::SpinLock shaperLock;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    std::atomic<int> mode { 1 };
    std::atomic<bool> autogain { true };
    std::atomic<float> biasLeft { 0.0f }, biasRight { 0.0f }, drive { 0.0f };
    std::atomic<float> lowPassFrequency { 20000.0f }, highPassFrequency { 20.0f };
    std::atomic<float> reduce { 0.0f }, mix { 1.0f };
    std::atomic<float> gain { 1.0f }, autogainFactor { 1.0f };
    std::atomic<bool> bypassFilters { false };
    std::atomic<int> oversamplingFactor { 1 };
    std::atomic<int> latency { 0 };
    std::atomic<bool> mixChanged { true };

    std::array<float, 512> displayedCurve {}, scratch {};
    float displayNormalisation = 1.0f;

    DelayLine<1024> dryDelayLeft, dryDelayRight;
    Smoother gainSmoother, autogainSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetLeft, dryLeft, wetRight, dryRight, autogainRamp;
    juce::AudioSampleBuffer dryBuffer { 2, 0 };
    juce::IIRFilter highPassLeft, highPassRight, lowPassLeft, lowPassRight, dcLeft, dcRight;

    std::atomic<bool> limitInput { true };
    dynamics::Limiter limiter;
    dynamics::GainMeter limiterMeter;

    std::unique_ptr<SafeChangeBroadcaster> changeBroadcaster;
    std::unique_ptr<TableUpdater> tableUpdater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeFX)
};

} // namespace ovra
