#pragma once

#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_modules/modulators/global/GlobalModulatorStore.h"

namespace ovra
{

/** The container's only sound: every note, channel and velocity. */
class GlobalModulatorContainerSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A voice that lives for one sub-block so that the container's voice-start modulators compute
    their values for each note-on; it renders silence. Audio thread. */
class GlobalModulatorContainerVoice : public ModulatorSynthVoice
{
public:
    explicit GlobalModulatorContainerVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalModulatorContainerVoice)
};

/** A silent sound generator whose gain chain ("Global Modulators") holds modulators that global
    modulators elsewhere in the tree read. It hears the same MIDI as its siblings, starts a voice
    per note-on so that its voice-start modulators compute, computes its time-variant modulators
    once per sub-block and keeps the results in its store (see GlobalModulatorStore). Readers
    rendered after it see the values of the same block.

    Threads: chain changes, restore and preparation on the message or a loading thread (the store
    hands its lists over under the audio lock); rendering on the audio thread, allocation-free. */
class GlobalModulatorContainer : public ModulatorSynth,
                                 public GlobalModulatorHost,
                                 public Chain::Handler::Listener
{
public:
    GlobalModulatorContainer (MainController* mc, const juce::String& id, int numVoices);
    ~GlobalModulatorContainer() override;

    static juce::Identifier getClassType() { return "GlobalModulatorContainer"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Global Modulator Container"; }
    juce::String getDescription() const override { return "A container that processes Modulator instances that can be used at different locations."; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Never any sounding voice to show. */
    int getNumActiveVoices() const override { return 0; }
    void addProcessorsWhenEmpty() override {}

    /** Computes the time-variant modulators into the store instead of the chain. */
    void prepareSegment (int startSample, int numSamples) override;

    /** The voice-start modulators' values go into the store under the note number. */
    void notifyVoiceStart (int voiceIndex, const OvraEvent& e) override;

    void processorChanged (Chain::Handler::EventType eventType, Processor* p) override;

    GlobalModulatorStore* getGlobalModulatorStore() noexcept override { return store.get(); }
    ModulatorChain* getGlobalModulatorChain() noexcept override { return getGainModulatorChain(); }

    /** Rebuilds the store's lists from the chain. Message thread. */
    void refreshList();

    /** The modulators that drive attributes find the processors their stored targets name.
        Message thread. */
    void resolveParameterTargets();

private:
    GlobalModulatorStore::Ptr store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalModulatorContainer)
};

} // namespace ovra
