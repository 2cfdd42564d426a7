#pragma once

#include "dsp/blocks/Smoother.h"
#include "dsp/blocks/UpdateCounter.h"
#include "ui/waveform/WaveformComponent.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/modulation/BufferedChain.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/processor/TempoListener.h"
#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/global/ParameterTargetList.h"

#include <atomic>

namespace ovra
{

/** The low-frequency oscillator: a time-variant modulator whose value (0 .. 1) follows one of
    four shared waveform tables, a random level per cycle, its own drawn table or a step sequence
    from a slider pack. It can follow the host tempo, restarts on note-on unless legato notes are
    held, fades in after each restart, smooths its output and owns two internal chains that scale
    its depth ("LFO Intensity Mod") and its rate ("LFO Frequency Mod"). Its waveform is published
    for display. In a global modulator container it can drive attributes of the tree directly
    (ParameterTargetList); its targets travel with its state.

    Phase is counted in table entries (512 per cycle) at the control rate and never wraps.

    Threads: attributes, state and displays on the message thread; the attributes the audio thread
    reads are atomics, and a rate change is only flagged there, so the phase increment is written
    by the audio thread alone (and by prepareToPlay, under the audio lock). computeBlock and
    handleEvent run on the audio thread and never allocate. */
class LfoModulator : public TimeVariantModulator,
                     public TempoListener,
                     public LookupTableProcessor,
                     public SliderPackProcessor,
                     public WaveformComponent::Broadcaster,
                     public ParameterTargetList
{
public:
    enum AttributeIndex
    {
        Frequency = 0,
        FadeIn,
        WaveFormType,
        Legato,
        TempoSync,
        SmoothingTime,
        NumSteps,
        LoopEnabled,
        PhaseOffset,
        numAttributes
    };

    enum Waveform
    {
        Sine = 1,
        Triangle,
        Saw,
        Square,
        Random,
        Custom,
        Steps
    };

    enum InternalChains
    {
        IntensityChain = 0,
        FrequencyChain,
        numInternalChains
    };

    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { Frequency, "Frequency", 0.0f, ModulatorAttribute::unbounded, 3.0f, 0.0f },
        { FadeIn, "FadeIn", 0.0f, ModulatorAttribute::unbounded, 1000.0f, 0.0f },
        { WaveFormType, "WaveFormType", 1.0f, 7.0f, 1.0f, 0.0f },
        { Legato, "Legato", 0.0f, 1.0f, 1.0f, 0.0f },
        { TempoSync, "TempoSync", 0.0f, 1.0f, 0.0f, 0.0f },
        { SmoothingTime, "SmoothingTime", 0.0f, ModulatorAttribute::unbounded, 5.0f, 0.0f },
        { NumSteps, "NumSteps", 1.0f, 128.0f, 16.0f, 16.0f },
        { LoopEnabled, "LoopEnabled", 0.0f, 1.0f, 1.0f, 1.0f },
        { PhaseOffset, "PhaseOffset", 0.0f, 1.0f, 0.0f, 0.0f },
    };

    /** The tempo index the rate takes by default with tempo sync on ("1/8"). */
    static constexpr int defaultTempoIndex = 8;
    static constexpr int tableSize = 512;
    /** Control-rate samples between two readings of the frequency chain. */
    static constexpr int frequencyUpdateInterval = 512;
    /** Blocks between two position messages of the custom table. */
    static constexpr int displayUpdateInterval = 10;
    static constexpr float fadeInRatio = 0.3f;

    LfoModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~LfoModulator() override;

    static juce::Identifier getClassType() { return "LFO"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "LFO Modulator"; }
    juce::String getDescription() const override { return "A LFO Modulator modulates the signal with a low frequency"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (attributes, index); }
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

    void setBypassed (bool shouldBeBypassed, juce::NotificationType n = juce::sendNotification) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;
    void computeBlock (int startIndex, int numValues) override;

    /** Recomputes the phase increment from the current tempo at the next block (the tempo passed
        in is not used: the main controller's is read then). */
    void tempoChanged (double newTempo) override;

    Table* getTable (int) override { return &customTable; }
    int getNumTables() const override { return 1; }
    SliderPackData* getSliderPackData (int) override { return &stepData; }
    const SliderPackData* getSliderPackData (int) const override { return &stepData; }
    int getNumSliderPacks() const override { return 1; }

    void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                            float& normalisationValue) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The text of a position along the custom table: a share of the synchronised note value, or
        the time into the cycle in milliseconds. */
    juce::String getTablePositionText (float position) const;

    // Run-time state, for displays and tests (audio thread writes).
    double getPhase() const noexcept { return phase; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    double getFadeInGain() const noexcept { return fadeInGain; }
    float getLastOutput() const noexcept { return lastOutput; }
    int getKeysPressed() const noexcept { return keysPressed.load(); }
    int getCurrentStep() const noexcept { return currentStep; }

    /** The rate in Hz the phase increment follows now (tempo, rate and frequency modulation). */
    float getCurrentFrequency() const noexcept;

    ModulatorChain& getInternalChain (int index) noexcept { return *internalChains[index].getChain(); }

private:
    class WaveformUpdater : public SafeChangeListener
    {
    public:
        explicit WaveformUpdater (LfoModulator& o) : owner (o) {}
        void changeListenerCallback (SafeChangeBroadcaster*) override { owner.triggerWaveformUpdate(); }

    private:
        LfoModulator& owner;
    };

    float calculateNewValue() noexcept;
    /** The output that leaves the target as it is: what no depth and no fade-in give. */
    float restingValue() const noexcept;
    void updateFrequency() noexcept;
    void setFadeInTime (float milliseconds) noexcept;
    void restart() noexcept;
    void setDisplayedStep (int index) noexcept;
    const float* getCurrentTable() const noexcept;
    int getWaveform() const noexcept { return waveform.load (std::memory_order_relaxed); }
    bool isTempoSynced() const noexcept { return tempoSync.load (std::memory_order_relaxed); }

    ModulatorChain::BufferedChainList internalChains;
    SampleLookupTable customTable;
    // Created with the table, so that the first position report on the audio thread finds the
    // table's weak-reference anchor in place instead of allocating it.
    juce::WeakReference<Table> customTableReference { &customTable };
    SliderPackData stepData;
    WaveformUpdater waveformUpdater { *this };

    // Attributes: written by the message thread, read by the audio thread.
    std::atomic<float> rate { 3.0f };
    std::atomic<int> tempoIndex { defaultTempoIndex };
    std::atomic<int> waveform { Sine };
    std::atomic<bool> legato { true };
    std::atomic<bool> tempoSync { false };
    std::atomic<bool> loopEnabled { true };
    std::atomic<double> phaseOffset { 0.0 };
    std::atomic<float> fadeInTime { 1000.0f };
    std::atomic<double> fadeInCoefficient { 0.0 };
    std::atomic<double> fadeInBase { 1.0 + fadeInRatio };
    std::atomic<float> smoothingTime { 5.0f };
    std::atomic<bool> frequencyChanged { false };

    // Run-time state: audio thread.
    double phase = 0.0;
    double phaseIncrement = 0.0;
    float frequencyModulationValue = 1.0f;
    double fadeInGain = 0.0;
    juce::int64 lastCycle = 0;
    float randomLevel = 1.0f;
    int currentStep = 0;
    float currentStepValue = 0.0f;
    float heldValue = -1.0f;
    std::atomic<int> keysPressed { 0 };
    float lastOutput = 1.0f;
    int frequencyCounter = 0;
    juce::Random random;
    Smoother smoother;
    UpdateCounter displayCounter;

    // The slider values handed to the display (message thread).
    juce::HeapBlock<float> stepDisplayValues;
    int stepDisplaySize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoModulator)
};

} // namespace ovra
