#pragma once

#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/factory/Constrainers.h"

#include <atomic>

namespace ovra
{

/** A master effect that hosts one exchangeable master effect, chosen at run time by type id (by a
    script or a restored preset). While nothing is loaded it hosts an EmptyFX and forwards nothing.
    The hosted effect is its only child ("ChildProcessors" in its state) and is rendered with its
    own routing matrix and chains; bypassing the slot fades the hosted effect, the slot's own
    soft-bypass state stays active.

    Threads: setEffect, clearEffect and restore on the message thread or the scripting thread,
    never on the audio thread. They swap the hosted effect under the iterator lock and the audio
    lock (taken only while the slot is part of the rendered tree) and hand the old effect to the
    main controller's deferred deletion, so it is never destroyed on the audio thread. Rendering
    and the forwarded voice and event calls run on the audio thread with the audio lock held and
    take no lock themselves. */
class SlotFX : public MasterEffectProcessor
{
public:
    using Constrainer = SlotFXConstrainer;

    SlotFX (MainController* mc, const juce::String& id);
    ~SlotFX() override;

    static juce::Identifier getClassType() { return "SlotFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Effect Slot"; }
    juce::String getDescription() const override { return "A placeholder for another effect that can be swapped dynamically."; }

    float getAttribute (int) const override { return -1.0f; }
    void applyInternalAttribute (int, float) override {}

    /** The hosted effect, for any index. */
    const Processor* getChildProcessor (int) const override;
    Processor* getChildProcessor (int) override;
    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void resetState() override;
    void clearTail() override;
    bool hasTail() const override;

    void handleEventForChains (const OvraEvent& e) noexcept override;
    bool isSoftBypassed() const noexcept override;
    void applyBypassState() noexcept override;
    float updateSoftBypass (bool shouldBeBypassed, bool useRamp) noexcept override;
    void startMonophonicVoice() noexcept override;
    void stopMonophonicVoice() noexcept override;
    void resetMonophonicVoice() noexcept override;

    void setWorkBuffer (juce::AudioSampleBuffer* b) noexcept override;
    void setEventBuffer (const OvraEventBuffer* b) noexcept override;

    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}

    /** The hosted effect's chains for the whole block, then its rendering; nothing while empty. */
    void renderWholeBuffer (juce::AudioSampleBuffer& buffer) override;

    /** Loads an effect of a type of the list (case-sensitive), with the id "<slot id>_<type>".
        The same type as the hosted one changes nothing and answers true. A type that is not in
        the list, or whose processor cannot be made in this build, empties the slot and answers
        false. */
    bool setEffect (const juce::String& typeId);

    /** Puts a fresh empty effect ("<slot id>_Empty") into the slot. */
    void clearEffect();

    /** Exchanges the hosted effects, their type indexes and empty flags with another slot, under
        the tree locks, so the audio thread sees either both old or both new pairs; then tells
        the tree of both new children and sends both change messages. Same threads as setEffect. */
    void swap (SlotFX& other);

    /** The type ids the slot may host, in factory order. */
    const juce::StringArray& getEffectList() const noexcept { return effectList; }

    /** The index of the hosted effect's type in the list; -1 while empty. */
    int getCurrentEffectIndex() const noexcept { return currentIndex; }

    bool isEmpty() const noexcept { return holdsEmpty.load(); }

    MasterEffectProcessor* getCurrentEffect() const noexcept { return hosted.load(); }

    /** The master state; the hosted effect is the single child under "ChildProcessors". Restoring
        loads that child's "Type" (an empty slot for none) and restores it from the child. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

private:
    /** The forwarded calls reach the hosted effect only when it is loaded and not bypassed. */
    MasterEffectProcessor* getForwardTarget() const noexcept;

    void updateEffectList();

    /** Makes e the hosted effect (prepared, parented and named "<slot id>_<suffix>" here) and
        hands the previous one to the deferred deletion. */
    void swapIn (MasterEffectProcessor* e, const juce::String& idSuffix, int newIndex);

    const OvraEventBuffer* events = nullptr;
    int currentIndex = -1;
    juce::StringArray effectList;
    std::atomic<bool> holdsEmpty { true };
    std::atomic<MasterEffectProcessor*> hosted { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotFX)
};

} // namespace ovra
