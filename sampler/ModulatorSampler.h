#pragma once

#include "codec/zorv/CodecSampleBuffer.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/notification/updaters/SuspendableTimer.h"
#include "vq_core/processor/NonRealtimeProcessor.h"
#include "vq_core/processor/PreloadRefreshTarget.h"
#include "vq_core/processor/ProcessorDocumentation.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/threading/KillStateHandler.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ovra
{
class ModulatorSamplerSound;
class ModulatorSamplerVoice;
class ModulatorSamplerSoundPool;
class PoolReference;
class SampleMap;
class StreamingSamplerSound;

/** The sound generator that plays sample maps from disk ("StreamingSampler"). It owns one sample
    map, whose sounds keep the start of every sample in memory, and voices that stream the rest on
    the "Sample Loading Thread". Parameters 4 to 14 are its own (preload and buffer sizes, voices,
    groups, repeat mode, switches); every change that rebuilds voices, sounds or buffers runs
    through killVoicesAndCall, that is on the loading thread with the voices stopped.

    Threads: the render and the voices run on the audio thread and never take the sound lock,
    allocate or touch files. Sound scans of other threads take the sound lock as readers and see
    no sounds while another thread rebuilds the list (the map load is the writer). */
class ModulatorSampler : public ModulatorSynth,
                         public LookupTableProcessor,
                         public NonRealtimeProcessor,
                         public PreloadRefreshTarget,
                         public SuspendableTimer::Manager
{
public:
    class Documentation;
    class GroupedRoundRobinCollector;

    using SoundSelection = juce::SelectedItemSet<juce::ReferenceCountedObjectPtr<ModulatorSamplerSound>>;

    enum Parameters
    {
        PreloadSize = ModulatorSynth::numModulatorSynthParameters,
        BufferSize,
        VoiceAmount,
        RRGroupAmount,
        SamplerRepeatMode,
        PitchTracking,
        OneShot,
        CrossfadeGroups,
        Purged,
        Reversed,
        UseStaticMatrix,
        numModulatorSamplerParameters
    };

    enum InternalChains
    {
        SampleStartModulation = ModulatorSynth::numInternalChains,
        CrossFadeModulation,
        numModulatorSamplerChains
    };

    enum EditorStates
    {
        SampleStartChainShown = ModulatorSynth::numModulatorSynthEditorStates,
        SettingsShown,
        WaveformShown,
        MapPanelShown,
        TableShown,
        MidiSelectActive,
        CrossfadeTableShown,
        BigSampleMap,
        ChannelShown,
        numModulatorSamplerEditorStates
    };

    static constexpr int maxMicPositions = 8;
    static constexpr int numCrossfadeTables = 8;

    /** One microphone position: whether it plays, its level and its name suffix. */
    struct ChannelData : public RestorableObject
    {
        /** "channelData": "enabled", "level" in decibels (-100 for silence), "suffix". */
        juce::ValueTree exportAsValueTree() const override;
        /** Missing properties read as disabled, 0 dB and an empty suffix. */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        std::atomic<bool> enabled { true };
        float level = 1.0f;
        juce::String suffix;
    };

    ModulatorSampler (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSampler() override;

    static juce::Identifier getClassType() { return "StreamingSampler"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "The main sampler class of OVRA."; }
    juce::String getName() const override { return "Sampler"; }

    // --------------------------------------------------------------------------------- Processor

    ProcessorDocumentation* createDocumentation() const override;
    float getAttribute (int attributeIndex) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int attributeIndex, float newValue) override;
    const Processor* getChildProcessor (int processorIndex) const override;
    Processor* getChildProcessor (int processorIndex) override;
    int getNumChildProcessors() const override { return numModulatorSamplerChains; }
    int getNumInternalChains() const override { return numModulatorSamplerChains; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Renders nothing while purged. Audio thread. */
    void renderNextBlockWithModulators (juce::AudioSampleBuffer& output, OvraEventBuffer& events) override;

    /** The active voices times the enabled microphone positions; 0 while purged. */
    int getNumActiveVoices() const override;

    /** The playable test of a note-on: the sound's ranges and at least one sample with data. */
    bool soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity) override;

    /** After the chains' voice start: the start value of the starting voice, from the Sample
        Start chain when it is active, otherwise minus the event's start offset. */
    void notifyVoiceStart (int voiceIndex, const OvraEvent& e) override;

    /** Note-ons advance the round-robin group (before their sounds are chosen) and, like
        note-offs, write the held-note display; with OneShot on, note-offs reach no chain. */
    void preEventCallback (const OvraEvent& e) override;

    /** Nothing while OneShot is on, otherwise the plain release. */
    void handleNoteOff (const OvraEvent& e) override;

    /** SamplerRepeatMode: 0 kills the earlier voice, 1 releases it (velocity 1.0), 2 lets the
        voices overlap, 3 kills every voice of the note older than the earlier one. */
    void handleRetriggeredNote (ModulatorSynthVoice* v) override;

    // In a group: the voices own streaming buffers, so their count must be the group's; and as
    // the group's FM carrier the repeat mode ends retriggered group voices.
    int getGroupMatchedVoiceAmount() const noexcept override { return voiceAmount.load(); }
    void setGroupMatchedVoiceAmount (int numVoices) override;
    bool handlesRetriggersOfGroupVoices() const noexcept override { return true; }

    /** On: note-ons ask only the sounds of the current group, kept sorted by a collector; off:
        the plain scan over every sound. */
    void setSortByRRGroup (bool shouldSort);
    bool isSortedByRRGroup() const noexcept { return rrCollector != nullptr; }
    GroupedRoundRobinCollector* getRRCollector() const noexcept { return rrCollector; }

    /** Changes the selection by a regular expression searched in the sounds' file names:
        "sub:" removes the matches, "add:" appends them, any other text replaces the selection.
        An invalid expression changes nothing beyond the clearing of the replace mode. */
    static void selectSoundsByRegex (const juce::String& expression, ModulatorSampler& sampler, SoundSelection& selection);

    // ------------------------------------------------------------------ LookupTableProcessor

    Table* getTable (int index) override;
    int getNumTables() const override { return numCrossfadeTables; }

    // ------------------------------------------------------------------ NonRealtimeProcessor

    void offlineRenderingChanged (bool isOffline) override;

    // ---------------------------------------------------------------- SuspendableTimer::Manager

    /** Stops the sample map's change collector while suspended and restarts it on resume; the
        collected changes wait meanwhile. Message thread. */
    void suspendStateChanged (bool shouldBeSuspended) override;

    // -------------------------------------------------------------------------------- deferral

    /** Runs f at once on the sample-loading thread (or the scripting thread unless
        loadingThreadOnly) when the sample lock is not held by another kind of thread; otherwise
        hands it to the kill-state handler, which stops the voices and runs it on the sample-loading
        thread. True only when f ran here, on the calling thread. */
    bool killVoicesAndCall (const SafeFunctionCall::Function& f, bool loadingThreadOnly = true);

    /** Behind the functions of this sampler still waiting in the sample manager's queue, or at
        once when none waits (true). */
    bool callDeferredIfBusy (const SafeFunctionCall::Function& f);

    // ---------------------------------------------------------------------- sample map, sounds

    SampleMap* getSampleMap() noexcept { return sampleMap.get(); }
    const SampleMap* getSampleMap() const noexcept { return sampleMap.get(); }

    /** Loads a pooled sample map unless it is the one already loaded; takes the sound lock as
        writer. Loading thread with the voices stopped, or before audio runs. A map that cannot
        load leaves the sampler without sounds: the overlay shows why (the map's own load or the
        sample pool tells it) and the console names the sampler and the reason; the result fails
        with that reason. */
    juce::Result loadSampleMap (const PoolReference& reference);

    /** The failure of a map load goes to the console with the sampler's name; returns it. */
    juce::Result reportMapLoad (juce::Result result);

    /** Taken as writer by the operations that rebuild the sound list (re-entrant for the writer),
        as reader by sound scans. */
    juce::ReadWriteLock& getSoundLock() noexcept { return soundLock; }

    /** Under the sample lock and the sound-array lock. */
    void addSamplerSound (ModulatorSamplerSound* s);
    void removeSamplerSound (ModulatorSamplerSound* s);
    /** Marks every sound deletePending, then removes them all (voices reset first). */
    void removeAllSounds();
    bool isDeletingSounds() const noexcept { return deletingSounds.load(); }
    int getNumSamplerSounds() const;
    /** The sound whose tree is the given one (a child of the sample map's tree), from the map's
        index; null when there is none. */
    juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> getSoundForTree (const juce::ValueTree& tree);
    /** The sound at an index, or null. */
    ModulatorSamplerSound* getSamplerSound (int index) const;

    /** The samples pool that serves the sample map. */
    ModulatorSamplerSoundPool* getSamplePool() const;

    // ---------------------------------------------------------------------------------- groups

    int getNumRRGroups() const noexcept { return rrGroupAmount.load(); }
    /** At least 1; all notes released, then every sound's maximum group follows (read scan). */
    void changeRRGroupAmount (int newAmount);
    /** "RRGroupAmount" becomes the largest group of the sounds just made (at least 1), which
        the caller gathered as it made them. The sounds are rescanned unless the amount stays and
        every sound took its group from its tree (made with the current amount as its limit). */
    void adoptRRGroupAmount (int largestGroupOfSounds, bool everySoundHasItsGroup);

    /** Rebuilds the table of the highest group per note and velocity (read scan). */
    void refreshRRMap();
    /** -1 outside 0..127, else the highest group mapped there (0: nothing). */
    int lookupRRGroupCount (int note, int velocity) const noexcept;
    /** Whether any sound applies to the note (read scan). */
    bool isNoteNumberMapped (int note);
    /** False for a group above the group amount. */
    bool setCurrentRRGroup (int group) noexcept;
    int getCurrentRRGroup() const noexcept { return currentRRGroup.load(); }
    void setRoundRobinEnabled (bool shouldBeEnabled) noexcept { roundRobinEnabled.store (shouldBeEnabled); }
    bool isRoundRobinEnabled() const noexcept { return roundRobinEnabled.load(); }

    // ---------------------------------------------------------------------------------- voices

    /** At most 256 (a synth group's count wins); lowers the voice limit when needed and rebuilds
        the voices through killVoicesAndCall. */
    void changeVoiceAmount (int newVoiceAmount);
    /** Voices stopped: new single- or multi-microphone voices, prepared, with buffers. */
    void rebuildVoices();
    /** Voices stopped: every voice reset and given its streaming buffer size
        (getStreamingBufferSizePerVoice). */
    void refreshStreamingBuffers();

    /** The streaming buffers of all voices together stay within this many bytes (16 bytes per
        sample, voice and microphone: two stereo float buffers). */
    static constexpr juce::int64 maxStreamingBufferBytes = (juce::int64) 512 << 20;

    /** BufferSize x disk-mode multiplier, lowered so that every voice's buffers fit
        maxStreamingBufferBytes together (never below the loader's own minimum): a BufferSize near
        its top on a sampler of many voices would otherwise ask for gigabytes. The attribute
        keeps its value. Any thread. */
    int getStreamingBufferSizePerVoice() const noexcept;

    // ------------------------------------------------------------------------ preload and purge

    /** The preload size each microphone sample receives: PreloadSize x disk-mode multiplier
        (whole samples, -1, stay -1). */
    int getEffectivePreloadSize() const noexcept;
    int getPreloadSize() const noexcept { return preloadSize.load(); }
    int getBufferSize() const noexcept { return bufferSize.load(); }
    int getSamplerVoiceAmount() const noexcept { return voiceAmount.load(); }

    /** 2 in the slow disk mode, 1 in the fast one; then a preload refresh, new streaming buffers
        and a new temporary voice buffer. */
    void setDiskModeMultiplier (int multiplier) override;
    int getDiskModeMultiplier() const noexcept override { return diskModeMultiplier.load(); }

    /** Marks a refresh while the sample manager defers preloading; otherwise hands
        updatePreloadBuffers to the loading thread. Nothing without sounds. */
    void requestPreloadRefresh();
    /** Loading thread, voices stopped: every microphone sample preloaded at the effective size
        (disabled positions purged). False when cancelled or when a sample failed. */
    bool updatePreloadBuffers();
    /** The sample's preload (0 when missing or purged) and its file handles closed; a loading
        error goes to the overlay and answers false. */
    bool preloadMicSample (StreamingSamplerSound* s, int size);
    /** Sizes the shared temporary voice buffer for the block size and the fastest sound and
        recomputes the memory figure. */
    void refreshTemporaryVoiceBuffer();
    bool hasPendingPreloadRefresh() const noexcept override { return pendingPreloadRefresh.load(); }
    void runPendingPreloadRefresh() override { updatePreloadBuffers(); }

    /** Parameter 12: purges or reloads every sample on the loading thread. */
    void setPurgedState (bool shouldBePurged);
    /** Loading thread, voices stopped: the streaming sounds of disabled positions purged, those of
        enabled ones not, then a preload refresh. */
    void applyMicPositionPurge();
    /** Loading thread, voices stopped: every sound reversed or restored. */
    void applyReversed (bool shouldBeReversed);

    bool isPurged() const noexcept { return purged.load(); }
    bool isReversed() const noexcept { return reversed.load(); }
    bool isPitchTracking() const noexcept { return pitchTracking.load(); }
    bool isOneShot() const noexcept { return oneShot.load(); }
    bool isUsingCrossfadeGroups() const noexcept { return crossfadeGroups.load(); }
    int getRepeatMode() const noexcept { return repeatMode.load(); }

    /** Bytes: the preloaded samples plus the streaming buffers of every voice. */
    juce::int64 getMemoryUsage() const noexcept { return memoryUsage.load(); }
    /** Scratch space shared by all voices (read only while voices are stopped or on the audio
        thread). */
    zorv::CodecSampleBuffer& getTemporaryVoiceBuffer() noexcept { return temporaryVoiceBuffer; }

    /** Points the voice's buffer at the block memory every voice of this sampler renders into.
        The voices render and sum one after the other, so one block that stays in the cache serves
        them all instead of a block per voice that the other voices push out between two blocks.
        Grows the memory to numSamples (pointing every voice at it again). Called while the voices
        are prepared, under the audio lock. */
    void shareVoiceBuffer (ModulatorSamplerVoice& voice, int numChannels, int numSamples);

    // ------------------------------------------------------------------------- microphones

    int getNumMicPositions() const noexcept { return numMicPositions.load(); }
    /** 1..8 positions: the routing matrix (unless static), the voices and the records follow. */
    void setNumMicPositions (int n);
    void setMicPositionSuffixes (const juce::StringArray& suffixes);
    /** setNumMicPositions only when the count changes, so that a map load keeps the switches a
        restored state gave the positions. */
    void adoptNumMicPositions (int n)
    {
        if (juce::jlimit (1, maxMicPositions, n) != getNumMicPositions())
            setNumMicPositions (n);
    }
    void setMicPositionName (int index, const juce::String& name);
    juce::String getMicPositionName (int index) const;
    const ChannelData& getChannelData (int index) const { return channelData[juce::jlimit (0, maxMicPositions - 1, index)]; }
    /** Switches one position on or off (indices outside 0..7 are ignored); a change purges or
        reloads its samples through the purger. */
    void setMicEnabled (int index, bool shouldBeEnabled);
    /** The enabled positions among the first getNumMicPositions(). */
    int getNumEnabledMicPositions() const noexcept;

    bool isUsingStaticMatrix() const noexcept { return useStaticMatrix.load(); }
    void setUseStaticMatrix (bool shouldUse) noexcept { useStaticMatrix.store (shouldUse); }

    // --------------------------------------------------------------------------- display values

    // What the sample displays show of the last started voice. The audio thread writes these
    // without waiting; displays on the message thread read them as they are. The sound goes
    // over as a plain pointer that only getLastStartedSound turns back into a sound, under the
    // sound-array lock and after finding it among the sampler's sounds, so a display never holds
    // a sound the sampler already let go.

    /** The playback position of the last started voice, 0 .. 1, or -1 once it has ended. Written
        by that voice on the audio thread. */
    void setCurrentSamplePosition (double p) noexcept { samplePosition.store (p); }
    double getCurrentSamplePosition() const noexcept { return samplePosition.load(); }

    /** Where in its sound's start-modulation range the last started voice began, 0 .. 1, or -1
        before any voice. */
    double getCurrentSampleStartModValue() const noexcept { return sampleStartModPosition.load(); }

    /** A voice started with this sound after notifyVoiceStart named it the last started voice:
        its sound and start position become the display values. Audio thread, never waits. */
    void publishVoiceStart (const ModulatorSynthVoice* voice, ModulatorSamplerSound* sound, double startModPosition) noexcept;

    /** A voice ended: the playback position goes to -1 when it was the one the displays follow. */
    void publishVoiceEnd (const ModulatorSynthVoice* voice) noexcept;

    /** Whether s is the sound of the last started voice (compares pointers only). Any thread. */
    bool isLastStartedSound (const ModulatorSamplerSound* s) const noexcept
    {
        return s != nullptr && lastStartedSound.load() == s;
    }

    /** The sound of the last started voice while it is still one of the sampler's sounds, else
        null. Takes the sound-array lock: not for the audio thread. */
    juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> getLastStartedSound() const;
    void setHeldNoteVelocity (int note, int velocity) noexcept;
    int getHeldNoteVelocity (int note) const noexcept;

    // ----------------------------------------------------------------------------------- chains

    ModulatorChain::BufferedChain& getSampleStartChain() noexcept { return modChains[2]; }
    ModulatorChain::BufferedChain& getCrossfadeChain() noexcept { return modChains[3]; }

    /** The per-sample group-fade gains of a voice for the block, or null (the plain gain). */
    const float* calculateCrossfadeModulationValuesForVoice (int voiceIndex, int startSample, int numSamples, int groupIndex) noexcept;
    float getCurrentCrossfadeValue() const noexcept { return currentCrossfadeValue; }

private:

    class AsyncPurger : public juce::AsyncUpdater
    {
    public:
        explicit AsyncPurger (ModulatorSampler& s) : sampler (s) {}
        void handleAsyncUpdate() override;

    private:
        ModulatorSampler& sampler;
    };

    template <class F>
    void forEachSamplerVoice (F&& f);

    /** Calls f for every sound while holding the sound lock as reader; with wait false nothing is
        scanned while another thread writes. */
    template <class F>
    bool scanSounds (F&& f, bool waitForWriter = false);
    /** The same for callers outside this file (a read scan that does not wait for a writer). */
    bool scanSoundsWith (const std::function<void (ModulatorSamplerSound&)>& f);

    void setPreloadSizeDeferred (int newSize);
    void setReversedDeferred (bool shouldBeReversed);

    juce::ReadWriteLock soundLock;
    AsyncPurger purger { *this };
    juce::uint8 rrMap[128][128] {};

    std::atomic<bool> deletingSounds { false };
    std::atomic<bool> reversed { false };
    std::atomic<bool> pitchTracking { true };
    std::atomic<bool> oneShot { false };
    std::atomic<bool> crossfadeGroups { false };
    std::atomic<bool> purged { false };
    std::atomic<bool> purgeRequest { false };
    std::atomic<bool> reverseRequest { false };
    std::atomic<int> rrGroupAmount { 1 };
    std::atomic<int> currentRRGroup { 1 };
    std::atomic<bool> roundRobinEnabled { true };
    std::atomic<int> repeatMode { 3 };
    std::atomic<int> voiceAmount { 0 };
    std::atomic<int> diskModeMultiplier { 1 };
    std::atomic<double> samplePosition { -1.0 };
    std::atomic<double> sampleStartModPosition { -1.0 };
    std::atomic<ModulatorSamplerSound*> lastStartedSound { nullptr };
    std::atomic<const ModulatorSynthVoice*> positionVoice { nullptr };
    std::atomic<juce::uint8> heldNotes[128];
    std::atomic<int> preloadSize { 8192 };
    std::atomic<int> bufferSize { 4096 };
    std::atomic<bool> useStaticMatrix { false };
    std::atomic<juce::int64> memoryUsage { 0 };
    float currentCrossfadeValue = 1.0f;

    juce::OwnedArray<SampleLookupTable> crossfadeTables;
    zorv::CodecSampleBuffer temporaryVoiceBuffer { true, 2, 0 };
    juce::AudioSampleBuffer sharedVoiceBuffer { 2 * maxMicPositions, 0 };

    mutable juce::CriticalSection micLock;
    ChannelData channelData[maxMicPositions];
    std::atomic<int> numMicPositions { 1 };

    std::unique_ptr<SampleMap> sampleMap;
    /** The installed collector (owned by the sound-collector slot); swapped under collectorLock
        and the audio lock, reached by the removal paths under collectorLock. */
    GroupedRoundRobinCollector* rrCollector = nullptr;
    juce::CriticalSection collectorLock;
    std::atomic<bool> pendingPreloadRefresh { false };
    int lastBlockSize = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSampler)
    JUCE_DECLARE_NON_COPYABLE (ModulatorSampler)
};

/** The attribute and chain texts of the sampler, after those of every sound generator. */
class ModulatorSampler::Documentation : public ProcessorDocumentation
{
public:
    explicit Documentation (const ProcessorDocumentation* base);
};
} // namespace ovra
