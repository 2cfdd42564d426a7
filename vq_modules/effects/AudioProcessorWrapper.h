#pragma once

#include "vq_core/effects/MasterEffectProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ovra
{

class WrappedAudioProcessorEditorContent;

/** A master effect that hosts a juce::AudioProcessor made by one of the factories of a
    process-wide registry (1024 places; the system registers none, so a wrapper normally hosts
    nothing and leaves the audio as it is). It processes its two routed channels with the hosted
    processor (which never receives MIDI), shows the processor's parameters as its attributes and
    keeps the processor's state in its own ("AudioProcessorId", "AudioProcessorData" in JUCE's
    base64). While its "Wet Amount" chain has modulators the output is
    dry x (1 - w) + processed x w, w the chain's value per sample. Kept for old presets.

    Threads: the hosted processor is guarded by the wrapper lock. The audio thread only try-locks
    it and leaves the block unchanged while another thread holds it; setAudioProcessor makes and
    prepares the new processor before it takes the lock, so the lock is held only for the swap.
    setAudioProcessor, attributes, preparation and state on the message thread or a loading
    thread; editor contents on the message thread. */
class AudioProcessorWrapper : public MasterEffectProcessor
{
public:
    /** A new processor owned by the caller, or nullptr. */
    using ProcessorFactory = juce::AudioProcessor* (*)();

    static constexpr int maxRegisteredProcessors = 1024;

    /** Adds a factory under a name to the registry. False for an empty name, a null factory or a
        full registry. Any thread but the audio thread. */
    static bool registerAudioProcessor (const juce::Identifier& name, ProcessorFactory factory);

    static int getNumRegisteredAudioProcessors();

    AudioProcessorWrapper (MainController* mc, const juce::String& id);
    ~AudioProcessorWrapper() override;

    static juce::Identifier getClassType() { return "AudioProcessorWrapper"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Plugin Wrapper"; }
    juce::String getDescription() const override { return deprecatedDescription; }

    /** The hosted processor's parameter values (0 without a processor or for an index it does
        not have). */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    /** The "Wet Amount" chain, for any index. */
    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 1; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    /** Loads the first registered processor of that name. An unknown name, or a factory that
        answers nullptr, keeps the hosted processor as it is. */
    void setAudioProcessor (const juce::Identifier& processorName);

    /** "unused" until a processor was loaded. */
    juce::Identifier getProcessorId() const;
    bool hasAudioProcessor() const;

    /** The hosted processor or nullptr; valid until the next setAudioProcessor. Message thread. */
    juce::AudioProcessor* getAudioProcessor() const;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

private:
    friend class WrappedAudioProcessorEditorContent;

    enum Chains
    {
        WetChain = 0
    };

    /** Refreshes the editor contents on the message thread, then lets the old processor go. */
    void refreshEditorContents (std::unique_ptr<juce::AudioProcessor> oldProcessor);

    mutable juce::CriticalSection wrapperLock;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::Identifier processorId { "unused" };
    juce::AudioSampleBuffer wetBuffer;
    juce::MidiBuffer noMidi;

    juce::Array<juce::WeakReference<WrappedAudioProcessorEditorContent>> editorContents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorWrapper)
};

/** The on-screen container of a wrapper's hosted processor: the processor's own editor, or a
    notice while nothing is hosted. It registers with its wrapper and follows it. Message thread
    only. */
class WrappedAudioProcessorEditorContent : public juce::Component
{
public:
    explicit WrappedAudioProcessorEditorContent (AudioProcessorWrapper* wrapper);
    ~WrappedAudioProcessorEditorContent() override;

    /** Shows the hosted processor's editor, or the notice. */
    void refresh();

    /** The wrapper goes: the editor is deleted and the notice hidden. */
    void wrapperWasDeleted();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    bool isShowingNotice() const { return notice.isVisible(); }

    void resized() override;

private:
    juce::WeakReference<Processor> wrapper;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Label notice;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WrappedAudioProcessorEditorContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedAudioProcessorEditorContent)
};

} // namespace ovra
