#pragma once

#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/effects/EffectProcessor.h"

namespace ovra
{

/** An effect that processes the summed signal of its sound generator once per block, in place,
    on two channels picked by its routing matrix. Bypassing fades it out (soft bypass): while the
    fade runs the output is wet x g + dry x (1 - g), g moving one ramp step per block.

    Threads: setBypassed from any thread: it hands the change to the audio thread, which takes it
    at its next block (applyPendingSoftBypass), so that no caller holds the audio lock for it;
    preparation on the message thread (under the audio lock); updateSoftBypass, applyBypassState
    and rendering on the audio thread or with the audio lock held. The soft-bypass state is read
    by the effect chain on the audio thread. */
class MasterEffectProcessor : public EffectProcessor,
                              public RoutableProcessor
{
public:
    enum SoftBypassState
    {
        Active = 0,
        Fading = 1,
        Bypassed = 2
    };

    MasterEffectProcessor (MainController* mc, const juce::String& id);
    ~MasterEffectProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The master-effect icon. */
    juce::Path getSymbol() const override;

    void setBypassed (bool shouldBeBypassed, juce::NotificationType notify = juce::sendNotification) override;

    /** Only the modulation chains; the processing happens for the whole block. */
    void renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    /** A fade towards bypass is running. Effects that host another effect answer for it. */
    virtual bool isSoftBypassed() const noexcept;

    /** The soft bypass follows the bypass flag: off at once, or a fade in. */
    virtual void applyBypassState() noexcept;

    /** Takes the bypass change that setBypassed handed over, if any (audio thread, or with the
        audio lock held). The effect chain calls it for every master effect before each block. */
    void applyPendingSoftBypass() noexcept;

    /** Starts a fade (useRamp) or jumps; returns the ramp's current value. */
    virtual float updateSoftBypass (bool shouldBeBypassed, bool useRamp) noexcept;

    int getSoftBypassState() const noexcept { return softBypassState.load(); }

    virtual void startMonophonicVoice() noexcept { startChainsForVoice (0); }
    virtual void stopMonophonicVoice() noexcept { stopChainsForVoice (0); }
    virtual void resetMonophonicVoice() noexcept { resetChainsForVoice (0); }

    /** The largest sample an effect treats as signal: 2^16, 96 dB above full scale, far beyond
        anything a voice, a host or an effect at its extreme settings produces. */
    static constexpr float maxSignal = 65536.0f;

    /** The processing of a two-channel view, in place. */
    virtual void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

    /** Renders the block in place; nothing when bypassed or routed to no channel. */
    virtual void renderWholeBuffer (juce::AudioSampleBuffer& buffer);

    /** Set by the effect chain (with the audio lock held while the effect renders); an effect that
        hosts another one passes them on. */
    virtual void setWorkBuffer (juce::AudioSampleBuffer* b) noexcept { workBuffer = b; }
    virtual void setEventBuffer (const OvraEventBuffer* b) noexcept { eventBuffer = b; }
    juce::AudioSampleBuffer* getWorkBuffer() const noexcept { return workBuffer; }
    const OvraEventBuffer* getEventBuffer() const noexcept { return eventBuffer; }

    void sourceChannelCountChanged() override {}
    void destinationChannelCountChanged() override {}

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** How many blocks were replaced by silence because they held no signal. Any thread. */
    int getNumNoSignalBlocks() const noexcept { return numNoSignalBlocks.load (std::memory_order_relaxed); }

private:
    /** A block whose input or output holds a sample that is no signal (not finite, or beyond
        maxSignal) becomes silence and the effect's state is reset (resetState): a reverb fed one
        1e30 sample would otherwise ring at 1e22 for half a minute, a limiter fed one infinity
        would stay NaN for ever. The next block renders as the effect would from silence. */
    void recoverIfNoSignal (juce::AudioSampleBuffer& view, int numSamples, bool inputWasSignal);

    const juce::String noSignalText;
    std::atomic<int> numNoSignalBlocks { 0 };
    std::atomic<bool> noSignalReported { false };

    juce::AudioSampleBuffer* workBuffer = nullptr;
    const OvraEventBuffer* eventBuffer = nullptr;
    std::atomic<int> softBypassState { Active };

    // A bypass change waiting for the audio thread: 0 for none, else pendingFlag with
    // pendingBypassed and pendingRamp as the change asks. The newest change replaces an older one.
    enum PendingSoftBypass { pendingFlag = 1, pendingBypassed = 2, pendingRamp = 4 };
    std::atomic<int> pendingSoftBypass { 0 };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> softBypassRamp { 1.0f };
    int rampSteps = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEffectProcessor)
};

} // namespace ovra
