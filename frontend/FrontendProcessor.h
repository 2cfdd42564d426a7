#pragma once

#include "frontend/PluginParameterAudioProcessor.h"
#include "frontend/files/FrontendHandler.h"
#include "settings/AudioProcessorDriver.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>

#include <memory>

namespace ovra
{
class JavascriptMidiProcessor;
class ModulatorSynthChain;

/** The audio processor the host sees and, at once, the engine's main controller. Built once per
    plug-in instance from the embedded product: it creates the root of the processor tree
    ("Master Chain", 256 voices), restores the product's tree into it and hands the host's
    callbacks to the block adapter.

    Constructed and destroyed on the message thread; processBlock runs on the host's audio thread. */
class FrontendProcessor : public PluginParameterAudioProcessor,
                          public AudioProcessorDriver,
                          public MainController
{
public:
    static constexpr const char* productName = "Orvenilde3";
    static constexpr int numRootVoices = 256;
    /** The project's expansion type: "FilesOnly" loads expansion folders, "Disabled" none. */
    static constexpr const char* projectExpansionType = "Disabled";

    /** The pool streams may be null (the pool is then read from its file in the application-data
        folder); externalFiles may be null. The processor takes the streams. */
    FrontendProcessor (const juce::ValueTree& preset, juce::InputStream* imageData, juce::InputStream* audioData,
                       juce::InputStream* sampleMapData, juce::InputStream* midiData,
                       const juce::ValueTree* externalFiles);
    ~FrontendProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return productName; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    /** The host has stopped the audio: tree changes run at once from now on instead of waiting
        for a callback that does not come. */
    void releaseResources() override;
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) override;
    /** The longest release of the envelopes in the tree: how long a note sounds after its note-off.
        Worked out in prepareToPlay and again when asked on the message thread; other threads get
        the last answer. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // MainController
    ModulatorSynthChain* getMainSynthChain() override { return synthChain.get(); }
    const ModulatorSynthChain* getMainSynthChain() const override { return synthChain.get(); }

    /** The first script MIDI processor of the tree that made itself the front interface, or null.
        Not on the audio thread. */
    JavascriptMidiProcessor* getFrontInterfaceProcessor();

    /** "Modules": the states of the modules the interface script registered for user presets. */
    juce::ValueTree exportModuleStates();

    /** Only the ids the front interface script registered for user presets. */
    bool mayRestoreModuleState (const juce::String& processorId) const override;

    /** The plug-in's folders and the sample check. */
    FrontendHandler& getFrontendHandler() noexcept;

    /** Restores the processor tree from a preset tree (the constructor calls it). Message thread. */
    void restorePreset (const juce::ValueTree& preset);

    /** Fills one pool (0 audio files, 1 images, 2 sample maps, 3 MIDI files) from the stream, or
        from the named pool file in the application-data folder when the stream is null (a
        missing file is reported as overlay state 8). */
    void loadPoolData (juce::InputStream* stream, int poolKind, const juce::String& fileName);

    /** An editor opened or closed. While none is open (from half a second after the last one
        closed, and from half a second after construction) the interface timers of the engine
        are suspended; opening one resumes them at once. Message thread. */
    void incActiveEditors();
    void decActiveEditors();
    int getNumActiveEditors() const noexcept { return activeEditors; }

    /** Applies the wanted suspension to every processor that owns suspendable timers and to
        the pooled UI updater, when it differs from the updater's state. Message thread. */
    void updateSuspendState();

    /** The size the interface declares, which the editor takes before scaling; 0 × 0 while there
        is none (the editor then keeps its default size). Set whenever the interface script
        compiles (its Content.makeFrontInterface), and by tests. Any thread: the host may create
        the editor on a thread of its own. */
    void setInterfaceSize (int width, int height) noexcept;
    juce::Point<int> getInterfaceSize() const noexcept { return { interfaceWidth.load(), interfaceHeight.load() }; }

    /** Whether the processor tree holds a sampler (whose missing samples the editor's overlay
        reports). Worked out on the message thread whenever the tree is restored, so that an
        editor made on a host's thread needs no engine lock to ask. */
    bool holdsSampler() const noexcept { return treeHoldsSampler.load(); }

    /** The trees taken over from the external-files block. */
    const juce::ValueTree& getExternalScriptFiles() const noexcept { return externalScripts; }
    const juce::ValueTree& getCustomFonts() const noexcept { return customFonts; }
    const juce::ValueTree& getDocumentation() const noexcept { return documentation; }

    /** Blocks that held a sample that is not finite and were handed to the host as silence
        instead. Any thread. */
    int getNumSilencedBlocks() const noexcept { return numSilencedBlocks.load(); }

private:
    static const char* registerModulesAndGetProductName();

    /** The last check on the block handed to the host: a block with a sample that is not finite
        becomes silence, and the first such block of the plug-in's life is reported on the console
        (a text made beforehand, through the console's lock-free queue). Audio thread. */
    void silenceIfNotFinite (juce::AudioSampleBuffer& buffer) noexcept;

    std::atomic<int> numSilencedBlocks { 0 };
    std::atomic<bool> silencedBlockReported { false };
    const juce::String silencedBlockText { "The audio output held a value that is not a finite number: the block was replaced by silence" };

    /** Delays the suspension of the interface timers after the last editor closed. */
    struct SuspendUpdater : public juce::Timer
    {
        explicit SuspendUpdater (FrontendProcessor& p) : processor (p) {}

        /** Updates the suspension no sooner than `delayMs` from now. */
        void startDelay (int delayMs)
        {
            due.store (juce::Time::getMillisecondCounterHiRes() + delayMs);
            startTimer (delayMs);
        }

        void timerCallback() override
        {
            // JUCE's timer thread takes the time since it last woke off a timer started meanwhile,
            // so a timer can come that much early: the rest of the delay is waited again.
            const auto left = due.load() - juce::Time::getMillisecondCounterHiRes();

            if (left >= 1.0)
            {
                startTimer ((int) std::ceil (left));
                return;
            }

            processor.updateSuspendState();
            stopTimer();
        }

        FrontendProcessor& processor;
        std::atomic<bool> shouldSuspend { false };
        std::atomic<double> due { 0.0 };
    };

    static constexpr int suspendDelayMs = 500;

    SuspendUpdater suspendUpdater { *this };
    // Serialises the suspension: the host may set a state on another thread than the plug-in's
    // message thread, where the suspend updater fires.
    juce::CriticalSection suspendLock;
    int activeEditors = 0;
    std::atomic<int> interfaceWidth { 0 }, interfaceHeight { 0 };
    std::atomic<bool> treeHoldsSampler { false };

    /** Takes the size of the front interface from its script each time that compiles. */
    struct InterfaceSizeWatcher : public GlobalScriptCompileListener
    {
        explicit InterfaceSizeWatcher (FrontendProcessor& p) : processor (p) {}
        void scriptWasCompiled (JavascriptProcessor* jp) override;
        FrontendProcessor& processor;
    };

    InterfaceSizeWatcher interfaceSizeWatcher { *this };
    std::unique_ptr<ModulatorSynthChain> synthChain;
    juce::ValueTree externalScripts, customFonts, documentation;
    int currentProgram = 0;
    mutable std::atomic<double> tailLengthSeconds { 0.0 };
    double findLongestRelease() const;

    /** Applies a "ControlData" tree (an invalid one restores the defaults). */
    void restoreControlData (const juce::ValueTree& v);
    /** Configures the expansion handler for the project's expansion type and scans once. */
    void setUpExpansions (const juce::String& expansionType);

    friend struct SuspendUpdater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontendProcessor)
};

/** Writes the factory user presets of the embedded block into "Quenthal Presets" in the
    application-data folder, unless that folder exists already. Message thread. */
void installFactoryUserPresets (const void* data, size_t size);
} // namespace ovra
