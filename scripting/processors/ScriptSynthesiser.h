#pragma once

#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/ScriptAudioCallback.h"
#include "scripting/processors/ScriptProcessorIcon.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"

namespace ovra
{
/** "ScriptSynth": a sound generator whose voices are rendered by the active (polyphonic) node
    network of its script. Two extra modulation chains, "Extra1" and "Extra2", keep their values
    at the control rate for the network's nodes to read (getModulationValueForNode). Without an
    active network the voices render nothing and no event is forwarded.
    Voice starts, events and rendering run on the audio thread and allocate nothing; the network's
    voice index is set around every call into it and restored afterwards. */
class JavascriptSynthesiser : public JavascriptProcessor,
                              public ProcessorWithScriptingContent,
                              public ModulatorSynth
{
public:
    enum Callback
    {
        onInit = 0,
        onControl,
        numCallbacks
    };

    enum ExtraChains
    {
        Extra1 = ModulatorSynth::numInternalChains,
        Extra2,
        numScriptSynthChains
    };

    /** Chain indexes of getModulationValueForNode. */
    enum ModulationChainIndex
    {
        GainChainIndex = 0,
        PitchChainIndex,
        Extra1ChainIndex,
        Extra2ChainIndex
    };

    class Voice : public ModulatorSynthVoice
    {
    public:
        explicit Voice (JavascriptSynthesiser* s);

        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void calculateBlock (int startSample, int numSamples) override;

        /** Set at the voice start: the first block hands the note to the network first. */
        bool pendingVoiceStart = false;

    private:
        JavascriptSynthesiser& synth;
    };

    class Sound : public ModulatorSynthSound
    {
    public:
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    JavascriptSynthesiser (MainController* mc, const juce::String& id, int numVoices);

    /** The symbol every script kind shows in the editor. */
    juce::Path getSymbol() const override { return ScriptProcessorIcon::create(); }
    ~JavascriptSynthesiser() override;

    static juce::Identifier getClassType() { return "ScriptSynth"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Vennet Syntesiser"; }
    juce::String getDescription() const override { return "A polyphonic scriptable synthesiser."; }

    bool isPolyphonic() const override { return true; }

    float getAttribute (int index) const override;
    void applyInternalAttribute (int index, float value) override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numScriptSynthChains; }
    int getNumInternalChains() const override { return numScriptSynthChains; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void notifyVoiceStart (int voiceIndex, const OvraEvent& e) override;
    void preEventCallback (const OvraEvent& e) override;

    /** The value of a modulation chain (1 pitch, 2 "Extra1", 3 "Extra2") for the voice being
        rendered at a sample of the block; the chain's constant when it has no values. */
    float getModulationValueForNode (int chainIndex, int sampleIndex) noexcept;

    /** The sample offset in the block of the latest voice start. */
    int getLastVoiceStartOffset() const noexcept { return lastVoiceStartOffset; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void registerApiObjects() override;
    void afterSuccessfulCompile() override { prepareToPlay (getSampleRate(), getLargestBlockSize()); }

    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }
    int getControlCallbackIndex() const override { return onControl; }
    int getContentAttributeOffset() const override { return numModulatorSynthParameters; }
    Processor* getOwnerAsProcessor() override { return this; }

private:
    ScriptParameterHandler& getActiveParameterHandler() const;

    juce::OwnedArray<SnippetDocument> snippets;
    int lastVoiceStartOffset = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptSynthesiser)
};
} // namespace ovra
