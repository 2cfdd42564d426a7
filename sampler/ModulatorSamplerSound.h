#pragma once

#include "sampler/StreamingSamplerSound.h"
#include "sampler/ZorvMonolithInfo.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/synth/ModulatorSynthSound.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ovra
{
class ModulatorSampler;
class ModulatorSamplerSoundPool;
class PoolReference;
class SampleMap;

/** One mapped sample of a sampler: the sample's tree of its sample map (shared with the map)
    applied to key and velocity sets, gain, pan, pitch, group, velocity crossfades, normalisation,
    purge and reversal, with one streaming sound per microphone position. Streaming sounds of the
    same file are shared with other sampler sounds through the sample pool.

    Threads: built on the thread that loads the map; gain and pitch are atomics the audio thread
    reads. Changes of the sample range go to the sample-loading thread with the voices stopped;
    the jobs hold the sound only weakly. */
class ModulatorSamplerSound : public ModulatorSynthSound,
                              public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ModulatorSamplerSound>;

    /** indexHint: where the tree is expected among its parent's children (-1: unknown); it spares
        a search of the map for the sample index while the children keep their places.

        The streaming sounds come out with their preloads held back: the owner sets what bears on
        them (purge states, preload sizes) and then calls releasePreloads(), so that each preload
        is read once, at its final size. */
    ModulatorSamplerSound (SampleMap* parent, const juce::ValueTree& sampleTree, ZorvMonolithInfo* monolith, int indexHint = -1);
    ~ModulatorSamplerSound() override;

    bool appliesToNote (int note) override;
    bool appliesToChannel (int) override { return true; }
    bool appliesToVelocity (int velocity) override { return velocityRange[velocity]; }

    //==============================================================================
    juce::var getSoundProperty (const juce::Identifier& id) const;
    juce::String formatPropertyForDisplay (const juce::Identifier& id) const;
    juce::Range<int> getPropertyRange (const juce::Identifier& id) const;

    void applyProperty (const juce::Identifier& id, const juce::var& value);
    void applySampleRangeProperty (const juce::Identifier& id, int n);

    //==============================================================================
    int getRRGroup() const noexcept { return rrGroup.load (std::memory_order_relaxed); }
    int getRootNote() const noexcept { return rootNote; }
    void setMaxRRGroupIndex (int n);
    float getGain() const noexcept { return gain.load(); }
    double getPitchFactor() const noexcept { return pitchFactor.load(); }
    float getBalance (bool right) const noexcept { return right ? rightBalance : leftBalance; }
    float getNormalizationGain() const noexcept;
    float getGainValueForVelocityXFade (int velocity) const;
    juce::Range<int> getVelocityRange() const;
    juce::Range<int> getNoteRange() const;
    double getMaxPitchRatio() const;
    void checkPitchRatio();
    void checkFileReference();

    void setPurged (bool shouldBePurged);
    bool isPurged() const noexcept { return purged; }
    void setReversed (bool shouldBeReversed);

    /** Ends the hold the constructor put on the streaming sounds' preloads: each runs its loop work
        and reads its preload at the size it was given meanwhile. Every sound is released even when
        one of them fails to read; the first failure is thrown afterwards. */
    void releasePreloads();
    bool isReversed() const noexcept { return reversed; }
    void setChannelPurged (int index, bool shouldBePurged);
    bool isChannelPurged (int index) const { return purgedChannels[index]; }
    bool preloadBufferIsNonZero() const;

    int getSampleIndex() const;
    bool allFilesExist() const noexcept { return filesExist; }
    bool isMultiMicSound() const noexcept { return multiMic; }
    void setDeletePending() noexcept { deletePending.store (true); }
    bool isDeletePending() const noexcept { return deletePending.load(); }

    int getNumMultiMicSamples() const noexcept { return soundArray.size(); }
    StreamingSamplerSound* getReferenceToSound (int index = 0) const { return soundArray[index].get(); }
    const juce::ValueTree& getData() const noexcept { return data; }
    ModulatorSampler* getSampler() const;

    /** Writes a property straight into the tree (no undo); the tree's listeners are told. */
    void setPropertyWithoutUndo (const juce::Identifier& id, const juce::var& value);

private:
    void loadMicPosition (const juce::ValueTree& position, ZorvMonolithInfo* monolith);
    void calculateNormalizedPeak();
    ModulatorSamplerSoundPool* getPool() const;
    juce::var getTreeValueOrDefault (const juce::Identifier& id) const;

    juce::WeakReference<SampleMap> parentMap;
    juce::ValueTree data;

    float normalizationGain = -1.0f;
    bool isNormalized = false;
    bool purged = false;
    bool reversed = false;
    int upperXFade = 0;
    int lowerXFade = 0;
    /** Read by note-ons on the audio thread while the message thread may apply a new "RRGroup". */
    std::atomic<int> rrGroup { 1 };
    int rootNote = 0;
    int maxRRGroup = 1;
    juce::BigInteger velocityRange;
    juce::BigInteger midiNotes;
    std::atomic<float> gain { 1.0f };
    std::atomic<double> pitchFactor { 1.0 };
    float leftBalance = 1.0f, rightBalance = 1.0f;
    juce::BigInteger purgedChannels;
    bool filesExist = false;
    bool multiMic = false;
    std::atomic<bool> deletePending { false };
    juce::ReferenceCountedArray<StreamingSamplerSound> soundArray;
    juce::WeakReference<StreamingSamplerSound> firstSound;
    bool enableAsyncPropertyChange = true;
    /** Set while the constructor applies the stored properties: the pitch ratio is checked once
        after them rather than at "Root" and again at "HiKey" (both read the tree, which already
        holds its final values). */
    bool applyingStoredProperties = false;

    mutable std::atomic<int> sampleIndexHint { -1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSamplerSound)
    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerSound)
};
} // namespace ovra
