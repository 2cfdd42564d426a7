#pragma once

#include "vq_core/modulation/BufferedChain.h"
#include "vq_core/processor/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** The base of every effect: it owns the effect's modulation chains (declared by the concrete
    constructor, then built with finaliseModChains), prepares and renders them and passes events
    on to them. The effect chain calls the operations below.

    Threads: construction, preparation and state on the message thread (preparation under the
    audio lock); handleEventForChains, renderAllChains and renderSubBlock on the audio thread. */
class EffectProcessor : public Processor
{
public:
    static constexpr juce::uint32 effectColour = 0xff3a6666;

    /** The one description of every effect type that is kept only for old presets. */
    static constexpr const char* deprecatedDescription = "deprecated";

    /** Monophonic effects work in pieces of this many samples. */
    static constexpr int maxPieceSize = 64;

    EffectProcessor (MainController* mc, const juce::String& id, int numVoices);
    ~EffectProcessor() override;

    float getDefaultValue (int) const override { return 1.0f; }
    juce::Colour getColour() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Drops the audio an effect still holds (delay lines, reverb tails). */
    virtual void clearTail() {}

    /** Whether the output outlives the input. */
    virtual bool hasTail() const { return false; }

    /** Empties every state the effect feeds back into its output (delay lines, filter and
        envelope states): the effect's output held a value that is not finite, and such a state
        would carry it into every following block. The tail is dropped here; effects with other
        recirculating state add theirs. Audio thread, off the normal path; no allocation. */
    virtual void resetState() { clearTail(); }

    virtual void renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

    /** Every event passes here before the synth handles it. */
    virtual void handleEventForChains (const OvraEvent& e) noexcept;

    /** The monophonic values and the values of voice 0 for the range, in declaration order. */
    void renderAllChains (int startSample, int numSamples) noexcept;

    /** The effect's output was not silent after the last rendering. */
    bool isTailing() const noexcept { return tailActive.load (std::memory_order_relaxed); }

    /** Stereo silence test of channels 0 and 1 over a range. */
    static bool isSilent (const juce::AudioSampleBuffer& b, int startSample, int numSamples) noexcept;

    ModulatorChain::BufferedChainList& getModulationChains() noexcept { return modChains; }

    /** Starts, stops and resets every chain for one voice. */
    void startChainsForVoice (int voiceIndex) noexcept;
    void stopChainsForVoice (int voiceIndex) noexcept;
    void resetChainsForVoice (int voiceIndex) noexcept;

protected:
    /** Turns the declared chains into buffered chains and makes this effect their parent. Every
        effect constructor calls it after declaring its chains. */
    void finaliseModChains();

    void setTailActive (bool isActive) noexcept { tailActive.store (isActive, std::memory_order_relaxed); }

    ModulatorChain::BufferedChainList modChains;

private:
    std::atomic<bool> tailActive { false };
    bool finalised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectProcessor)
};

} // namespace ovra
