#pragma once

#include "vq_core/modulation/ModulatorChain.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace ovra
{

class MainController;
class ParameterTargetList;

/** The values a global modulator container keeps for the modulators of its chain: per voice-start
    modulator the value of the latest note-on of each note number (0 until the note is played),
    per time-variant modulator the control values of the latest sub-block. Global modulators in
    other sound generators read them by the serial number the store gave their source.

    The lists are rebuilt on the message thread whenever the chain changes and handed over under
    the main controller's audio lock, so the audio thread (which renders under that lock) never
    sees a list being replaced; a modulator about to be deleted is left out of the new lists
    before it goes. The store is reference-counted: readers keep it alive after the container is
    gone, and a detached store simply has no entries. Serial numbers are never reused, so a new
    modulator at the address of a deleted one is not mistaken for it. */
class GlobalModulatorStore : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GlobalModulatorStore>;

    static constexpr int numNotes = 128;

    explicit GlobalModulatorStore (MainController* mc);
    ~GlobalModulatorStore() override;

    // ------------------------------------------------------------------------------ message thread

    /** Rebuilds both lists from the chain's modulators (envelopes get no entry), leaving out the
        one about to be deleted, or every one when the chain is about to be cleared. */
    void refresh (const ModulatorChain& chain, int samplesPerBlock, const Processor* leaving = nullptr, bool clearing = false);

    /** Resizes the time-variant buffers to a new block size (called while preparing). */
    void prepare (int samplesPerBlock);

    /** Empties the lists: the container is going. */
    void detach();

    /** The serial number of a modulator of this store's chain (a new one the first time); 0 for null. */
    juce::uint32 getSerial (const Processor* modulator);

    // -------------------------------------------------------------------------------- audio thread

    /** Computes every time-variant modulator for the control values of the sub-block into its
        entry (1.0 while bypassed), and writes the first value onto the attributes it drives (not
        while bypassed). scratch holds at least the block's control values. */
    void computeTimeVariantValues (int startSample, int numSamples, float* scratch) noexcept;

    /** Stores each voice-start modulator's value of the voice under the note number. */
    void storeVoiceStartValues (int voiceIndex, int noteNumber) noexcept;

    /** Whether the serial belongs to a modulator of the chain (of any kind). */
    bool contains (juce::uint32 serial) const noexcept;

    /** The stored values of a time-variant modulator from a control-rate index, or null. */
    const float* getModulationValues (juce::uint32 serial, int controlIndex) const noexcept;

    /** The value of a voice-start modulator at the latest note-on of the note; 1.0 when it has no
        entry or the note is outside 0 .. 127. */
    float getVoiceStartValue (juce::uint32 serial, int noteNumber) const noexcept;

    /** The last value of a time-variant modulator (its first value of the latest sub-block);
        1.0 for any other modulator. */
    float getLastValue (juce::uint32 serial) const noexcept;

private:
    struct VoiceStartEntry
    {
        VoiceStartModulator* modulator = nullptr;
        juce::uint32 serial = 0;
        float values[numNotes] {};
    };

    struct TimeVariantEntry
    {
        TimeVariantModulator* modulator = nullptr;
        ParameterTargetList* targets = nullptr; ///< the attributes the modulator drives, if any
        juce::uint32 serial = 0;
        juce::HeapBlock<float> values;
        int size = 0;
        bool bypassFilled = false;
    };

    struct Lists
    {
        std::vector<std::unique_ptr<VoiceStartEntry>> voiceStart;
        std::vector<std::unique_ptr<TimeVariantEntry>> timeVariant;
        std::vector<juce::uint32> members;
    };

    static void allocate (TimeVariantEntry& e, int samplesPerBlock);
    void swapIn (std::unique_ptr<Lists>& newLists);
    const TimeVariantEntry* findTimeVariant (juce::uint32 serial) const noexcept;

    MainController* const mc;
    std::unique_ptr<Lists> lists;
    std::map<const Processor*, juce::uint32> serials;
    juce::uint32 nextSerial = 1;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalModulatorStore)
};

/** What a global modulator container offers the global modulators: its store and the chain
    whose changes they listen to. Found in the processor tree by a cast. */
class GlobalModulatorHost
{
public:
    virtual ~GlobalModulatorHost() = default;

    virtual GlobalModulatorStore* getGlobalModulatorStore() noexcept = 0;
    virtual ModulatorChain* getGlobalModulatorChain() noexcept = 0;
};

} // namespace ovra
