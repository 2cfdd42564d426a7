#pragma once

#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/threading/KillStateHandler.h"

#include <memory>

namespace ovra
{
class ModulatorSamplerSound;
class SampleMap;

/** The sound generator that plays sample maps from disk ("StreamingSampler"). So far it holds
    what its sample map and sampler sounds use: the sound list and its lock, deferred work with
    the voices stopped, adding and removing sounds, the round-robin group amount, the preload
    size, the reversal and the number of microphone positions.

    Threads: sounds are added and removed on the loading thread (or the message thread when audio
    does not run) under the sample lock and the sound-array lock; sound scans take the sound lock
    as readers and yield nothing while another thread rebuilds the list. */
class ModulatorSampler : public ModulatorSynth
{
public:
    ModulatorSampler (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSampler() override;

    static juce::Identifier getClassType() { return "StreamingSampler"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "Streaming sampler"; }

    SampleMap* getSampleMap() noexcept { return sampleMap.get(); }

    //==============================================================================
    /** Taken as writer by the operations that rebuild the sound list (re-entrant for the writer),
        as reader by sound scans. */
    juce::ReadWriteLock& getSoundLock() noexcept { return soundLock; }

    /** Runs f on the sample-loading thread with the voices stopped (or at once where that is safe);
        true when it ran within the call. */
    bool killVoicesAndCall (const SafeFunctionCall::Function& f, bool loadingThreadOnly = true);

    /** Under the sample lock and the sound-array lock. */
    void addSamplerSound (ModulatorSamplerSound* s);
    void removeSamplerSound (ModulatorSamplerSound* s);
    /** Marks every sound deletePending, then removes them all. */
    void removeAllSounds();
    bool isDeletingSounds() const noexcept { return deletingSounds.load(); }
    int getNumSamplerSounds() const;
    /** The sound whose tree is the given one; null when there is none or another thread is
        rebuilding the sound list (a sound scan: reader of the sound lock). */
    juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> getSoundForTree (const juce::ValueTree& tree);
    /** The sound at an index, or null. */
    ModulatorSamplerSound* getSamplerSound (int index) const;

    //==============================================================================
    int getNumRRGroups() const noexcept { return rrGroupAmount.load(); }
    /** At least 1; every sound's maximum group follows. */
    void changeRRGroupAmount (int newAmount);
    /** "RRGroupAmount" becomes the largest group of the sounds, at least 1. */
    void adoptRRGroupAmountFromSounds();

    int getPreloadSize() const noexcept { return preloadSize.load(); }
    void setPreloadSize (int newSize) noexcept { preloadSize.store (newSize); }
    bool isReversed() const noexcept { return reversed.load(); }
    void setReversed (bool shouldBeReversed) noexcept { reversed.store (shouldBeReversed); }

    int getNumMicPositions() const noexcept { return numMicPositions.load(); }
    void setNumMicPositions (int n) noexcept { numMicPositions.store (juce::jmax (1, n)); }
    void setMicPositionName (int index, const juce::String& name);
    juce::String getMicPositionName (int index) const;

    bool isUsingStaticMatrix() const noexcept { return useStaticMatrix; }
    void setUseStaticMatrix (bool shouldUse) noexcept { useStaticMatrix = shouldUse; }

private:
    juce::ReadWriteLock soundLock;
    std::atomic<bool> deletingSounds { false };
    std::atomic<int> rrGroupAmount { 1 };
    std::atomic<int> preloadSize { 8192 };
    std::atomic<bool> reversed { false };
    std::atomic<int> numMicPositions { 1 };
    bool useStaticMatrix = false;
    mutable juce::CriticalSection micNameLock;
    juce::StringArray micPositionNames;

    std::unique_ptr<SampleMap> sampleMap;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSampler)
};
} // namespace ovra
