#pragma once

#include "dsp/filters/MultiChannelFilter.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "vq_core/effects/VoiceEffectProcessor.h"
#include "vq_modules/effects/ShapeFX.h"

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

/** The polyphonic waveshaper (a voice effect): every voice is multiplied by a drive that "Drive
    Modulation" varies per voice, biased, shaped by one of 36 curves (optionally 4x oversampled
    with the voice's own oversampler), scaled back and, when the curve or the bias makes DC
    likely, DC-filtered by the voice's one-pole high pass. Two drawable curves are lent as tables
    ("Curve", slot 32, and "Asymetrical Curve", slot 33).

    Threads: parameters, state and the display on the message thread (or a script thread); voice
    start and rendering on the audio thread, allocation-free (everything a voice needs is made
    beforehand). */
class PolyshapeFX : public VoiceEffectProcessor,
                    public WaveformComponent::Broadcaster,
                    public LookupTableProcessor
{
public:
    enum Parameters
    {
        Drive = 0,
        Mode,
        Oversampling,
        Bias,
        numParameters
    };

    enum InternalChains
    {
        DriveModulation = 0,
        numInternalChains
    };

    static constexpr int maxVoices = 256;
    static constexpr int curveSlot = 32;
    static constexpr int asymmetricalSlot = 33;

    /** The drawn curve, symmetric: |x| from 0 to 511/512 reads the 512 entries, above that the last. */
    class PolytableShaper : public ShapeFX::ShaperBase
    {
    public:
        PolytableShaper() : table (std::make_unique<SampleLookupTable>()) {}
        float getSingleValue (float x) const noexcept override;
        SampleLookupTable& getTable() noexcept { return *table; }

    private:
        std::unique_ptr<SampleLookupTable> table;
    };

    /** The drawn curve over inputs -1 ... +1, its values 0 ... 1 giving outputs -1 ... +1. */
    class PolytableAsymetricalShaper : public ShapeFX::ShaperBase
    {
    public:
        PolytableAsymetricalShaper() : table (std::make_unique<SampleLookupTable>()) {}
        float getSingleValue (float x) const noexcept override;
        SampleLookupTable& getTable() noexcept { return *table; }

    private:
        std::unique_ptr<SampleLookupTable> table;
    };

    /** Marks the displayed curve as changed every 50 ms. Message thread. */
    class PolyUpdater : public juce::Timer
    {
    public:
        explicit PolyUpdater (PolyshapeFX& owner) : fx (owner) {}
        ~PolyUpdater() override { stopTimer(); }
        void timerCallback() override { fx.triggerWaveformUpdate(); }

    private:
        PolyshapeFX& fx;
    };

    /** Listens to both tables; the periodic update already covers their edits. */
    class TableUpdater : public SafeChangeListener
    {
    public:
        explicit TableUpdater (PolyshapeFX& owner);
        ~TableUpdater() override;
        void changeListenerCallback (SafeChangeBroadcaster*) override {}

    private:
        PolyshapeFX& fx;
    };

    PolyshapeFX (MainController* mc, const juce::String& id, int numVoices);
    ~PolyshapeFX() override;

    static juce::Identifier getClassType() { return "PolyshapeFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Polyshape FX"; }
    juce::String getDescription() const override { return "A polyphonic wave shaper."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    /** Works per voice only: the summed signal passes unchanged. */
    void renderSubBlock (juce::AudioSampleBuffer&, int, int) override {}
    void startVoice (int voiceIndex, const OvraEvent& e) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                            float& normalisationValue) override;

    /** 0: the Curve table, 1: the Asymetrical Curve table (any other index: the Curve table). */
    Table* getTable (int index) override;
    int getNumTables() const override { return 2; }

    const juce::StringArray& getShapeNames() const noexcept { return shapeNames; }
    ShapeFX::ShaperBase* getShaper (int slot) const noexcept { return shapers[slot]; }
    int getNumOversamplers() const noexcept { return oversamplers.size(); }
    /** The latency of the 4x per-voice oversampler, in samples. */
    float getOversamplingLatency() const noexcept;

private:
    void initShapers();
    void renderPiece (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) noexcept;

    PolyUpdater polyUpdater;
    juce::OwnedArray<ShapeFX::ShaperBase> shapers;
    juce::StringArray shapeNames;
    juce::OwnedArray<juce::dsp::Oversampling<float>> oversamplers;

    std::atomic<float> drive { 1.0f };
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, maxVoices> driveRamps;
    std::atomic<int> mode { 1 };
    std::atomic<bool> oversampling { false };
    const int numVoicesUsed;

    using DcFilter = MultiChannelFilter<SimpleOnePoleSubType>;
    std::array<DcFilter, maxVoices> dcFilters;
    DcFilter spareFilter;

    std::unique_ptr<TableUpdater> tableUpdater;

    float displayDrive = 1.0f;
    std::atomic<float> bias { 0.0f };
    std::array<float, 512> displayedCurve {}, scratch {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyshapeFX)
};

} // namespace ovra
