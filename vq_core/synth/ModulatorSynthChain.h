#pragma once

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/midi/MidiChannelFilter.h"
#include "vq_core/synth/ModulatorSynth.h"

#include <atomic>
#include <memory>

namespace ovra
{

class FactoryType;
class NoMidiInputConstrainer;

/** The sound generator that holds other sound generators ("SynthChain", "Container"). It has no
    voices of its own: its children render into its internal buffer, and it adds its own MIDI
    processing, time-variant gain modulation, effects and routing. One instance is the root of
    every processor tree ("Master Chain", 256 voices); only the root filters MIDI channels,
    produces the transport events and stores the plug-in-wide state (package name, macro
    controls, learned MIDI controllers, MPE data).

    Children are added and removed through the handler on the message or a loading thread, under
    the iterator and audio locks when the container is on air; the render runs on the audio
    thread. */
class ModulatorSynthChain : public ModulatorSynth,
                            public MacroControlBroadcaster,
                            public Chain
{
public:
    class ModulatorSynthChainHandler;

    ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSynthChain() override;

    static juce::Identifier getClassType() { return "SynthChain"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Container"; }
    juce::String getDescription() const override { return "A container for other Sound generators."; }

    // Processor
    const Processor* getChildProcessor (int processorIndex) const override;
    Processor* getChildProcessor (int processorIndex) override;
    int getNumChildProcessors() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // RoutableProcessor
    void sourceChannelCountChanged() override;
    void destinationChannelCountChanged() override {}

    // ModulatorSynth
    int getNumActiveVoices() const override;

    /** The active voices as the audio thread counted them at the end of its last block of this
        chain: the figure other threads may read while it plays (one whole value, at most a block
        old; getNumActiveVoices reads the voice lists the audio thread changes). */
    int getNumPlayingVoices() const noexcept { return playingVoices.load (std::memory_order_relaxed); }
    void renderNextBlockWithModulators (juce::AudioSampleBuffer& output, OvraEventBuffer& events) override;
    void resetAllVoices() noexcept override;
    void killAllVoices() noexcept override;
    bool isRenderingNeeded() const noexcept override;
    void addProcessorsWhenEmpty() override {}

    // Chain
    const Processor* getOwnerProcessor() const override { return nullptr; }
    Processor* getOwnerProcessor() override { return nullptr; }
    const Chain::Handler* getHandler() const override;
    Chain::Handler* getHandler() override;
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override { return factoryType.get(); }

    /** Which MIDI channels the root lets through: bit 0 all channels, bit n channel n (1..16).
        Message thread writes, the audio thread reads. */
    void setActiveChannels (int mask17) noexcept { channelFilter.setFromBitSet (mask17); }
    int getActiveChannels() const noexcept { return channelFilter.toBitSet(); }
    bool isChannelEnabled (int midiChannel) const noexcept { return channelFilter.isChannelEnabled (midiChannel); }
    MidiChannelFilter& getMidiChannelFilter() noexcept { return channelFilter; }

    void setPackageName (const juce::String& name) { packageName = name; }
    const juce::String& getPackageName() const noexcept { return packageName; }

    int getNumChildSynths() const noexcept { return synths.size(); }
    ModulatorSynth* getChildSynth (int index) const noexcept { return synths[index]; }

private:
    friend class ModulatorSynthChainHandler;

    MidiChannelFilter channelFilter;
    std::unique_ptr<ModulatorSynthChainHandler> handler;
    juce::OwnedArray<ModulatorSynth> synths;
    std::unique_ptr<FactoryType> factoryType;
    std::unique_ptr<NoMidiInputConstrainer> constrainer;
    juce::String packageName;
    std::atomic<int> playingVoices { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSynthChain)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthChain)
};

/** Owns the child sound generators of a container. */
class ModulatorSynthChain::ModulatorSynthChainHandler : public Chain::Handler
{
public:
    ModulatorSynthChainHandler (ModulatorSynthChain* owner, int numVoices) : chain (owner), voiceAmount (numVoices) {}

    void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
    void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
    const Processor* getProcessor (int processorIndex) const override;
    Processor* getProcessor (int processorIndex) override;
    void moveProcessor (Processor*, int) override {}
    int getNumProcessors() const override { return chain->synths.size(); }
    void clear() override;

    int getVoiceAmount() const noexcept { return voiceAmount; }

private:
    ModulatorSynthChain* chain;
    const int voiceAmount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthChainHandler)
};

} // namespace ovra
