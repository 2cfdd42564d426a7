#pragma once

#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/ScriptAudioCallback.h"
#include "scripting/processors/ScriptProcessorIcon.h"
#include "scripting/processors/ScriptVoiceTable.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/modulation/VoiceStartModulator.h"

#include <atomic>

namespace ovra
{
namespace ScriptingApi
{
class Synth;
}

/** What the three script modulators share: the script objects "Message", "Engine", "Console",
    "Modulator" and "Synth" (bound to the nearest sound generator above), made anew at every
    compile, and the entry into the interpreter from the render path. */
class ScriptModulatorBase : public JavascriptProcessor,
                            public ProcessorWithScriptingContent
{
public:
    ScriptModulatorBase (MainController* mc);
    ~ScriptModulatorBase() override;

    ScriptingApi::Message* getMessageObject() const noexcept { return messageObject.get(); }
    ScriptingApi::Synth* getSynthObject() const noexcept { return synthObject.load(); }

    const ScriptAudioCallback& getAudioCallback() const noexcept { return audioCallback; }

protected:
    /** Registers the shared objects; withBuffers adds "Libraries" and "Buffer". */
    void registerModulatorObjects (Modulator& self, bool withBuffers);

    /** Counts the key of a note that is not artificial in the Synth object's key state. */
    void countKey (const OvraEvent& e) noexcept;

    /** The network's parameters while there is an active network, else the content's. */
    float getNetworkOrControlValue (int index) const;
    void setNetworkOrControlValue (int index, float value);
    juce::Identifier getNetworkOrControlId (int index) const;

    void releaseScriptObjects();

    ScriptAudioCallback audioCallback { *this };
    juce::OwnedArray<SnippetDocument> snippets;

private:
    ScriptingApi::Message::Ptr messageObject;
    juce::ReferenceCountedObjectPtr<ApiClass> synthHolder;
    std::atomic<ScriptingApi::Synth*> synthObject { nullptr };
};

/** "ScriptVoiceStartModulator": the value of each voice is what the script's onVoiceStart
    returns when the voice starts (1.0 until a call returned something else; an empty or
    non-numeric result gives 0). onVoiceStop runs at every note-off, onController at every
    controller. Audio thread, except preparation and state. */
class JavascriptVoiceStartModulator : public ScriptModulatorBase,
                                      public VoiceStartModulator
{
public:
    enum Callback
    {
        onInit = 0,
        onVoiceStart,
        onVoiceStop,
        onController,
        onControl,
        numCallbacks
    };

    JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    /** The symbol every script kind shows in the editor. */
    juce::Path getSymbol() const override { return ScriptProcessorIcon::create(); }
    ~JavascriptVoiceStartModulator() override;

    static juce::Identifier getClassType() { return "ScriptVoiceStartModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Script Voice Start Modulator"; }
    juce::String getDescription() const override { return "Creates a scriptable modulation value at the start of the voice."; }

    float getAttribute (int index) const override { return getControlValue (index); }
    void applyInternalAttribute (int index, float value) override { setControlValue (index, value); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getParameterIdForIndex (index); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    float startVoice (int voiceIndex) override;
    void handleEvent (const OvraEvent& e) override;
    float computeVoiceStartValue (const OvraEvent&) override { return 0.0f; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void registerApiObjects() override { registerModulatorObjects (*this, false); }
    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }
    int getControlCallbackIndex() const override { return onControl; }
    Processor* getOwnerAsProcessor() override { return this; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptVoiceStartModulator)
};

/** "ScriptTimeVariantModulator": one signal for all voices at the control rate, computed block by
    block by the active network or else by the script's processBlock, which receives a buffer over
    the block's values (values it does not write keep what they held). Audio thread, except
    preparation and state. */
class JavascriptTimeVariantModulator : public ScriptModulatorBase,
                                       public TimeVariantModulator
{
public:
    enum Callback
    {
        onInit = 0,
        prepareToPlayCallback,
        processBlock,
        onNoteOn,
        onNoteOff,
        onController,
        onControl,
        numCallbacks
    };

    JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    /** The symbol every script kind shows in the editor. */
    juce::Path getSymbol() const override { return ScriptProcessorIcon::create(); }
    ~JavascriptTimeVariantModulator() override;

    static juce::Identifier getClassType() { return "ScriptTimeVariantModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Script Time Variant Modulator"; }
    juce::String getDescription() const override { return "Creates a scriptable monophonic modulation signal."; }

    float getAttribute (int index) const override { return getNetworkOrControlValue (index); }
    void applyInternalAttribute (int index, float value) override { setNetworkOrControlValue (index, value); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getNetworkOrControlId (index); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void computeBlock (int startSample, int numSamples) override;
    void handleEvent (const OvraEvent& e) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void registerApiObjects() override { registerModulatorObjects (*this, true); }
    void afterSuccessfulCompile() override { prepareToPlay (getSampleRate(), getLargestBlockSize()); }
    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }
    int getControlCallbackIndex() const override { return onControl; }
    Processor* getOwnerAsProcessor() override { return this; }

private:
    juce::VariantBuffer::Ptr bufferObject;
    juce::var bufferVar;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptTimeVariantModulator)
};

/** "ScriptEnvelopeModulator": one signal per voice at the control rate from the active
    (polyphonic) network; a node's reset request ends the voice. Without a network it writes
    nothing and never ends a voice itself. Audio thread, except preparation and state. */
class JavascriptEnvelopeModulator : public ScriptModulatorBase,
                                    public EnvelopeModulator
{
public:
    enum Callback
    {
        onInit = 0,
        onControl,
        numCallbacks
    };

    struct ScriptEnvelopeState : public ModulatorState
    {
        bool isPlaying = false;
        bool isRingingOff = false;
    };

    JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    /** The symbol every script kind shows in the editor. */
    juce::Path getSymbol() const override { return ScriptProcessorIcon::create(); }
    ~JavascriptEnvelopeModulator() override;

    static juce::Identifier getClassType() { return "ScriptEnvelopeModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Script Envelope Modulator"; }
    juce::String getDescription() const override { return "Creates a scriptable polyphonic modulation signal."; }

    bool isPolyphonic() const override { return true; }

    float getAttribute (int index) const override { return getNetworkOrControlValue (index); }
    void applyInternalAttribute (int index, float value) override { setNetworkOrControlValue (index, value); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getNetworkOrControlId (index); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;
    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    ModulatorState* createVoiceState (int voiceIndex) const override;
    void computeBlock (int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void registerApiObjects() override { registerModulatorObjects (*this, true); }
    void afterSuccessfulCompile() override { prepareToPlay (getSampleRate(), getLargestBlockSize()); }
    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }
    int getControlCallbackIndex() const override { return onControl; }
    Processor* getOwnerAsProcessor() override { return this; }

    const ScriptVoiceTable& getActiveVoices() const noexcept { return activeVoices; }
    bool isRingingOff (int voiceIndex) const;

private:
    ScriptEnvelopeState* getState (int voiceIndex) const noexcept;

    ScriptVoiceTable activeVoices;
    OvraEvent lastNoteOn;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptEnvelopeModulator)
};
} // namespace ovra
