#pragma once

#include "vq_core/modulation/ModulatorChain.h"

#include <vector>

namespace ovra
{

/** One modulator chain with the control-rate buffers its values are rendered into, the per-voice
    ramp state and the options that say how the owner wants the values. Per block the owner asks
    first for the monophonic values, then voice by voice for the voice values, and, when it needs
    one value per sample, for their expansion to audio rate. When every value of a block would be
    the same, the chain reports a constant (currentValues is null) instead of filling a buffer.

    A block of numSamples samples from startSample covers the control values startSample / 8 to
    startSample / 8 + numSamples / 8 - 1; block sizes are multiples of 8.

    Construction and prepareToPlay run on the message thread (under the owner's audio lock); all
    the rest runs on the audio thread, allocation- and lock-free. */
class ModulatorChain::BufferedChain
{
public:
    /** The declaration of one chain. */
    struct Spec
    {
        enum Type
        {
            Normal = 0,
            VoiceStartOnly = 1
        };

        Processor* parent = nullptr;
        juce::String id;
        int type = Normal;
        Modulation::Mode mode = Modulation::Mode::Gain;
    };

    explicit BufferedChain (const Spec& spec);
    ~BufferedChain();

    void prepareToPlay (double sampleRate, int blockSize);

    void handleEvent (const OvraEvent& e) noexcept;

    float startVoice (int voiceIndex) noexcept;
    void stopVoice (int voiceIndex) noexcept;
    void resetVoice (int voiceIndex) noexcept;

    void calculateMonophonicValues (int startSample, int numSamples) noexcept;
    void calculateVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept;
    /** As calculateVoiceValues, for a voice of the pass prepareVoicePass began: the chain's and
        its envelopes' switches are taken from there instead of being read for every voice. */
    void calculatePassVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept;

    /** How the voices of a segment need this chain, found once per segment (the chain's switches
        do not change within one): not at all (its values are only taken at voice start), as one
        neutral constant for every voice (bypassed, or no voice modulation and nothing monophonic
        to merge), or each voice rendered. */
    enum class VoicePass
    {
        none,
        neutral,
        full
    };

    /** Once per segment, before the voices (the owner's prepareSegment). */
    void prepareVoicePass() noexcept;
    VoicePass getVoicePass() const noexcept { return voicePass; }

    /** For a neutral pass: what calculateVoiceValues leaves for the voice, without the walk. */
    void setNeutralVoiceValues (int voiceIndex) noexcept
    {
        const float n = neutral();
        lastVoiceStartValue = n;
        constantValue = n;
        currentValues = nullptr;

        if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices))
            lastVoiceValues[voiceIndex] = n;

        if (voiceIndex == displayedVoice)
            chain->setDisplayValue (mode == Modulation::Mode::Additive ? n * 0.5f + 0.5f : n);
    }
    void expandVoiceValuesToAudioRate (int voiceIndex, int startSample, int numSamples) noexcept;
    void expandMonophonicValuesToAudioRate (int startSample, int numSamples) noexcept;

    // Read accessors; indexes are samples.
    const float* getControlRateVoiceValues (int startSample) noexcept;
    const float* getVoiceValues (int startSample) const noexcept { return currentValues != nullptr ? currentValues + startSample : nullptr; }
    float* getWritableVoiceValues (int startSample) noexcept { return currentValues != nullptr ? currentValues + startSample : nullptr; }
    const float* getMonophonicValues (int startSample) const noexcept;
    float getConstantValue() const noexcept { return constantValue; }
    float getValueAt (int startSample) const noexcept;
    float* getScratchBuffer() noexcept { return scratch; }
    void clearCurrentValues() noexcept;
    void setVoiceRampValue (int voiceIndex, float value) noexcept;
    void setDisplayValue (float value) noexcept;

    void setExpandToAudioRate (bool shouldExpand) noexcept { expandToAudioRate = shouldExpand; }
    void setIncludeMonophonicValues (bool shouldInclude) noexcept { includeMonophonicValues = shouldInclude; }
    void disableMonophonicBufferSharing() noexcept { shareMonophonicBuffer = false; }
    bool shouldExpandToAudioRate() const noexcept { return expandToAudioRate; }
    bool wasExpanded() const noexcept { return expanded; }
    bool wasReadPointerRequested() const noexcept { return readPointerRequested; }

    /** Not bypassed and with any active modulator. */
    bool shouldBeProcessed() const noexcept;

    float getMonoValueAtBlockStart() const noexcept { return monoValueAtBlockStart; }
    float getLastVoiceStartValue() const noexcept { return lastVoiceStartValue; }

    ModulatorChain* getChain() noexcept { return chain.get(); }
    const ModulatorChain* getChain() const noexcept { return chain.get(); }

    /** Deletes the chain and frees the buffers. */
    void destroy();

private:
    float neutral() const noexcept { return Modulation::getNeutralValue (mode); }

    /** Whether the steady path may serve a voice: as far as the chain's own switches say, and as
        far as its envelopes' modes and intensities say. */
    bool mayBeSteady() const noexcept;
    bool envelopesMayBeSteady() const noexcept;

    /** The voice values of a block that is one value throughout, without rendering the
        envelopes; false (nothing changed) when the block needs the full path. startsNeutral:
        the chain has no voice-start modulators. */
    bool calculateSteadyVoiceValues (int voiceIndex, int s, int n, bool startsNeutral) noexcept;

    /** The full path of calculateVoiceValues: start values ramped, envelopes rendered and applied. */
    void renderVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept;

    /** Shared by both expansions; returns false when the block was constant. */
    static bool expand (float* values, int startSample, int numSamples, float& lastRampValue) noexcept;

    std::unique_ptr<ModulatorChain> chain;
    const int type;
    const Modulation::Mode mode;

    float* voiceValues = nullptr;
    float* monoValues = nullptr;
    float* scratch = nullptr;
    juce::HeapBlock<float> storage;
    int storageSize = 0;
    int bufferSize = 0;

    bool monoFlag = false;
    bool expanded = false;
    bool readPointerRequested = false;
    bool expandToAudioRate = false;
    bool includeMonophonicValues = true;
    bool shareMonophonicBuffer = true;

    float constantValue = 1.0f;
    float monoValueAtBlockStart = 1.0f;
    float lastVoiceStartValue = 1.0f;
    float lastVoiceValues[ModulatorChain::maxVoices];
    float voiceRampValues[ModulatorChain::maxVoices];
    float monoRampValue;

    float* currentValues = nullptr;

    VoicePass voicePass = VoicePass::full;
    int displayedVoice = -1; // the chain's last started voice, for a neutral pass
    bool passChainMayBeSteady = false; // mayBeSteady, for the pass
    bool passMayBeSteady = false;      // and envelopesMayBeSteady, until a voice renders them
    bool passStartsNeutral = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferedChain)
};

/** An owner's modulation chains: declared in its constructor, then built in one go. Message
    thread for add and finalise; iteration from any thread once finalised. */
class ModulatorChain::BufferedChainList
{
public:
    BufferedChainList() = default;

    void add (const BufferedChain::Spec& spec) { specs.push_back (spec); }

    /** Builds one buffered chain per declaration, in declaration order. */
    void finalise();

    bool isFinalised() const noexcept { return finalised; }

    int size() const noexcept { return (int) chains.size(); }
    BufferedChain& operator[] (int i) noexcept { return *chains[(size_t) i]; }
    const BufferedChain& operator[] (int i) const noexcept { return *chains[(size_t) i]; }

    BufferedChain* const* begin() const noexcept { return chains.data(); }
    BufferedChain* const* end() const noexcept { return chains.data() + chains.size(); }

    ~BufferedChainList();

private:
    std::vector<BufferedChain::Spec> specs;
    std::vector<BufferedChain*> chains;
    bool finalised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferedChainList)
};

} // namespace ovra
