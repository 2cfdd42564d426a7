#pragma once

#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/ScriptAudioCallback.h"
#include "scripting/processors/ScriptProcessorIcon.h"
#include "scripting/processors/ScriptVoiceTable.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"

namespace ovra
{
/** "ScriptFX": a master effect whose script processes the routed channels in its processBlock
    callback (one float buffer per connected source channel, in source order), or whose active
    node network processes them. The buffers handed to the script are made when the routing
    changes and only pointed at the channel memory per block, so a block allocates nothing.
    Rendering on the audio thread; the interpreter is entered by try-lock (ScriptAudioCallback):
    while it is busy, the block passes unchanged. */
class JavascriptMasterEffect : public JavascriptProcessor,
                               public ProcessorWithScriptingContent,
                               public MasterEffectProcessor
{
public:
    enum Callback
    {
        onInit = 0,
        prepareToPlayCallback,
        processBlock,
        onControl,
        numCallbacks
    };

    static constexpr int numPooledBuffers = 16;

    JavascriptMasterEffect (MainController* mc, const juce::String& id);

    /** The symbol every script kind shows in the editor. */
    juce::Path getSymbol() const override { return ScriptProcessorIcon::create(); }
    ~JavascriptMasterEffect() override;

    static juce::Identifier getClassType() { return "ScriptFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Script FX"; }
    juce::String getDescription() const override { return "A scriptable audio effect."; }

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    float getAttribute (int index) const override;
    void applyInternalAttribute (int index, float value) override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void renderWholeBuffer (juce::AudioSampleBuffer& buffer) override;

    /** Rebuilds the script's channel buffers from the routing; the new lists replace the old ones
        under the audio lock. Message thread. */
    void connectionsChanged() override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void registerApiObjects() override;
    void afterSuccessfulCompile() override;

    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }
    int getControlCallbackIndex() const override { return onControl; }
    Processor* getOwnerAsProcessor() override { return this; }

    /** The source channel of each buffer handed to the script. */
    juce::Array<int> getChannelIndexes() const;

    const ScriptAudioCallback& getAudioCallback() const noexcept { return audioCallback; }

private:
    ScriptParameterHandler& getActiveParameterHandler() const;
    bool canRunProcessBlock() const;
    void runProcessBlock();

    juce::var bufferPool[numPooledBuffers];
    juce::Array<juce::var> channelData;
    juce::var channels;
    juce::Array<int> channelIndexes;
    juce::OwnedArray<SnippetDocument> snippets;
    ScriptAudioCallback audioCallback { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptMasterEffect)
};

/** "PolyScriptFX": a voice effect that renders every voice through its active node network,
    keeping a table of the voices it started so that a note-off reaches the network with the
    index of its voice. Its script has onInit and onControl only. Audio thread, except
    preparation and state. */
class JavascriptPolyphonicEffect : public JavascriptProcessor,
                                   public ProcessorWithScriptingContent,
                                   public VoiceEffectProcessor
{
public:
    enum Callback
    {
        onInit = 0,
        onControl,
        numCallbacks
    };

    JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices);

    /** The symbol every script kind shows in the editor. */
    juce::Path getSymbol() const override { return ScriptProcessorIcon::create(); }
    ~JavascriptPolyphonicEffect() override;

    static juce::Identifier getClassType() { return "PolyScriptFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Polyphonic Script FX"; }
    juce::String getDescription() const override { return "A polyphonic scriptable audio effect."; }

    bool isPolyphonic() const override { return true; }

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    float getAttribute (int index) const override;
    void applyInternalAttribute (int index, float value) override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void handleEventForChains (const OvraEvent& e) noexcept override;
    void startVoice (int voiceIndex, const OvraEvent& e) override;
    bool renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void stopVoice (int) override {}
    void reset (int voiceIndex) override;
    void applyEffect (int, juce::AudioSampleBuffer&, int, int) override {}
    void renderSubBlock (juce::AudioSampleBuffer&, int, int) override {}

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void registerApiObjects() override;
    void afterSuccessfulCompile() override;

    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }
    int getControlCallbackIndex() const override { return onControl; }
    Processor* getOwnerAsProcessor() override { return this; }

    const ScriptVoiceTable& getVoiceTable() const noexcept { return voiceTable; }

private:
    ScriptParameterHandler& getActiveParameterHandler() const;

    ScriptVoiceTable voiceTable;
    juce::OwnedArray<SnippetDocument> snippets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptPolyphonicEffect)
};
} // namespace ovra
