#pragma once

#include "dsp/filters/FilterBank.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/effects/VoiceEffectProcessor.h"
#include "vq_modules/effects/FilterEffect.h"

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

/** The filter module of a sound generator: one filter of the 18 filter modes (FilterModes) with
    frequency, gain, Q and a bipolar frequency offset, each modulated by a chain.

    It picks its path by itself. While none of its chains holds voice-start modulators or
    envelopes, one filter runs on the summed signal of the voices (renderSubBlock), on a grid of
    64 samples that runs on from block to block, and sleeps 32 blocks after the last voice was
    rendered. As soon as a chain holds per-voice modulators every voice gets a filter of its own
    (applyEffect) driven by that voice's values. The attributes are applied to the bank of the
    path in use; a switch applies them again to the other bank.

    Threads: attributes, state and the path switch (the chains' handler notifications) on the
    message thread (or a script or loading thread); the rendering, voice start and reset on the
    audio thread, allocation-free; getCurrentCoefficients on the message thread. */
class PolyFilterEffect : public VoiceEffectProcessor,
                         public FilterEffect
{
public:
    enum Parameters
    {
        Gain = 0,
        Frequency,
        Q,
        Mode,
        Quality,
        BipolarIntensity,
        numParameters
    };

    enum InternalChains
    {
        FrequencyChain = 0,
        GainChain,
        BipolarFrequencyChain,
        ResonanceChain,
        numInternalChains
    };

    /** The summed path's grid and the blocks it runs on after the last voice. */
    static constexpr int gridSize = 64;
    static constexpr int monoFilterBlocks = 32;

    PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices);
    ~PolyFilterEffect() override;

    static juce::Identifier getClassType() { return "PolyphonicFilter"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Filter"; }
    juce::String getDescription() const override { return "The filter module of OVRA."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    bool hasTail() const override { return false; }

    void renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void startVoice (int voiceIndex, const OvraEvent& e) override;
    void reset (int voiceIndex) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    juce::IIRCoefficients getCurrentCoefficients() const override;

    /** The length of the next piece of the summed path's grid and the phase after it. */
    static int nextPieceLength (int& phase, int remaining) noexcept;

    /** The text a chain's editor shows for a modulation value (percent when the effect is gone). */
    static juce::String getChainValueText (const Processor* effect, int chainIndex, float value);

    bool isPolyphonic() const noexcept { return polyphonic.load(); }
    bool isMonoFilterActive() const noexcept { return monoFilterActive.load(); }
    int getBlockPhase() const noexcept { return blockPhase; }

    const FilterBank& getPolyBank() const noexcept { return polyBank; }
    const FilterBank& getMonoBank() const noexcept { return monoBank; }

private:
    class ChainListener;

    /** The path follows the chains: per voice when any of them holds voice-start modulators or
        envelopes. changing / deleted tell the chain whose list is about to change. */
    void updatePath (int changingChain, Chain::Handler::EventType type, Processor* p);

    FilterBank& getTargetBank() noexcept { return polyphonic.load() ? polyBank : monoBank; }

    /** One step of the bipolar-intensity ramp (audio thread). */
    float nextBipolarIntensity() noexcept;

    /** A chain's value for the summed signal at a sample of the block. */
    float getSummedChainValue (int chainIndex, int sample) const noexcept;

    void noteVoiceStarted (int voiceIndex) noexcept;
    void noteVoiceEnded (int voiceIndex) noexcept;
    bool anyVoiceActive() const noexcept;

    std::atomic<bool> monoFilterActive { false };
    int monoFilterCountdown = 0;
    int blockPhase = 0;
    std::atomic<bool> polyphonic { false };
    std::atomic<int> mode { FilterModes::StateVariableLP };
    std::atomic<float> frequency { 20000.0f };
    std::atomic<float> q { 1.0f };
    std::atomic<float> gainDecibels { 0.0f };
    std::atomic<float> bipolarIntensity { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothedBipolarIntensity { 0.0f };

    FilterBank polyBank;
    FilterBank monoBank;

    juce::WeakReference<Processor> parentSynth;

    // Which voices play (set at start, cleared at reset) and the newest one, for the display.
    std::array<std::atomic<juce::uint64>, 4> activeVoiceBits {};
    std::atomic<int> lastStartedVoice { -1 };

    std::array<std::unique_ptr<ChainListener>, numInternalChains> chainListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyFilterEffect)
};

} // namespace ovra
