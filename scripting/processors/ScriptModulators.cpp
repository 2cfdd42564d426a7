/*
 * Produces modulation values from a script or a node network: one value at voice start, a
 * continuous signal, or an envelope per voice. The shared base holds the script objects, the key
 * counting and the parameter access. Events arrive in handleEvent, which binds them to the message
 * object for the script to read, and the values follow in startVoice or computeBlock. A busy
 * interpreter or network is skipped, not waited for, and the values then stay as they were. The
 * envelope needs handleEvent to see a note-on before startVoice is called for it.
 */
#include "scripting/processors/ScriptModulators.h"

#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiModulator.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/dsp/DspFactory.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

namespace ovra
{
namespace
{
// Lets the root process one channel of control values in place for the voice, under the
// network's lock taken by try-lock. False when the lock was busy or the network cannot render
// (the values stay as they were).
bool processControlValues (vennet::DspNetwork& n, float* values, int numValues, bool& resetRequested,
                           int voiceIndex = vennet::DspNetwork::keepVoice)
{
    float* channels[1] = { values };
    vennet::ProcessBlockData d;
    d.data = channels;
    d.numChannels = 1;
    d.numSamples = numValues;

    if (! n.renderVoice (d, voiceIndex, true))
        return false;

    // Written on success only, so the caller must start with false; both computeBlock methods do.
    resetRequested = d.resetRequested;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------- shared base

ScriptModulatorBase::ScriptModulatorBase (MainController* mc) : JavascriptProcessor (mc), ProcessorWithScriptingContent (mc)
{
}

ScriptModulatorBase::~ScriptModulatorBase() = default;

// The derived destructors call this first, while their own members still exist. The engine goes
// before the API objects and snippets it works with.
void ScriptModulatorBase::releaseScriptObjects()
{
    releaseEngine();
    // The raw pointer is cleared before the holder lets go of the object, so countKey finds null
    // and not a deleted object.
    synthObject.store (nullptr);
    synthHolder = nullptr;
    messageObject = nullptr;
    snippets.clear();
}

void ScriptModulatorBase::registerModulatorObjects (Modulator& self, bool withBuffers)
{
    messageObject = new ScriptingApi::Message (this);
    // The cast gives null when there is no parent or it is no ModulatorSynth, so users of getOwner
    // have to check.
    auto* s = new ScriptingApi::Synth (this, dynamic_cast<ModulatorSynth*> (ProcessorTreeOperations::findParentProcessor (&self, true)));
    // synthHolder keeps the object alive; synthObject is the plain pointer that countKey loads
    // without touching the reference count.
    synthHolder = s;
    synthObject.store (s);

    auto* engine = getScriptEngine();
    engine->registerApiClass (messageObject.get());
    engine->registerApiClass (new ScriptingApi::Engine (this));
    engine->registerApiClass (new ScriptingApi::Console (this));
    engine->registerApiClass (new ScriptingApi::ModulatorApi (&self));
    engine->registerApiClass (s);

    if (withBuffers)
    {
        engine->setGlobalObject ("Libraries", new DspFactory::LibraryLoader (&self));
        engine->setGlobalObject ("Buffer", new juce::VariantBuffer::Factory());
    }
}

void ScriptModulatorBase::countKey (const OvraEvent& e) noexcept
{
    if (e.isArtificial())
        return;

    // The pointer is null after a release. The flag is false for anything but a note-on, so
    // callers pass note-ons and note-offs only.
    if (auto* s = synthObject.load())
        s->handleNoteCounter (e, e.isNoteOn());
}

float ScriptModulatorBase::getNetworkOrControlValue (int index) const
{
    // The getter, the setter and the id lookup test for a network in the same way, so that an
    // index means the same parameter in all three.
    if (auto* n = getActiveNetwork())
        return (float) n->getParameterValue (index);

    return getControlValue (index);
}

void ScriptModulatorBase::setNetworkOrControlValue (int index, float value)
{
    if (auto* n = getActiveNetwork())
        n->storeRootParameterValue (index, (double) value);
    else
        setControlValue (index, value);
}

juce::Identifier ScriptModulatorBase::getNetworkOrControlId (int index) const
{
    if (auto* n = getActiveNetwork())
        return n->getParameterHandler().getParameterId (index);

    return getParameterIdForIndex (index);
}

// ---------------------------------------------------------------------------------- voice start

JavascriptVoiceStartModulator::JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m), ScriptModulatorBase (mc), VoiceStartModulator (mc, id, numVoices, m)
{
    createContent();
    // The order fixes the index of each snippet, and constants such as onVoiceStart must match it,
    // since callbacks are looked up by position.
    snippets.add (new SnippetDocument ("onInit"));
    snippets.add (new SnippetDocument ("onVoiceStart", "voiceIndex"));
    snippets.add (new SnippetDocument ("onVoiceStop", "voiceIndex"));
    snippets.add (new SnippetDocument ("onController"));
    snippets.add (new SnippetDocument ("onControl", "number value"));

    for (auto* s : { "contentShown", "onInitOpen", "onVoiceStartOpen", "onVoiceStopOpen", "onControllerOpen", "onControlOpen", "externalPopupShown" })
        editorStateIdentifiers.add (s);
}

JavascriptVoiceStartModulator::~JavascriptVoiceStartModulator()
{
    releaseScriptObjects();
    masterReference.clear();
}

float JavascriptVoiceStartModulator::startVoice (int voiceIndex)
{
    if (snippets[onVoiceStart]->isSnippetActive())
    {
        // If the interpreter is busy, onVoiceStart is skipped, unsavedValue keeps what it held and
        // the voice still starts.
        ScriptAudioCallback::ScopedEntry entry (audioCallback);

        if (entry.isEntered())
        {
            // Voices are reused, so gain and pitch factors left by an earlier note go back to the
            // neutral 1. This is done before the callback, so that it can't overwrite what the
            // script sets for the new note.
            if (auto* s = getSynthObject())
                if (auto* owner = s->getOwner(); owner != nullptr && voiceIndex < owner->getNumVoices())
                    if (auto* v = owner->getSynthVoice (voiceIndex))
                    {
                        v->setScriptGainValue (1.0f);
                        v->setScriptPitchValue (1.0);
                    }

            const auto result = entry.execute (onVoiceStart, { juce::var (voiceIndex) });
            // Numbers and bools count, anything else becomes 0: 0.5 stays 0.5, true gives 1.0, and
            // the text "0.7" gives 0.0, although a var would convert it to 0.7.
            const double value = (result.isDouble() || result.isInt() || result.isInt64() || result.isBool()) ? (double) result : 0.0;
            unsavedValue = (float) value;
        }
    }

    return VoiceStartModulator::startVoice (voiceIndex);
}

void JavascriptVoiceStartModulator::handleEvent (const OvraEvent& e)
{
    // Keys are counted before the interpreter is entered, so a busy interpreter doesn't cost a
    // count.
    if (e.isNoteOn())
    {
        if (! e.isArtificial())
            countKey (e);
    }
    else if (e.isNoteOff())
    {
        countKey (e);
    }

    ScriptAudioCallback::ScopedEntry entry (audioCallback);

    if (! entry.isEntered())
        return;

    // Bound for note-ons too, although none of the callbacks below runs for them; onVoiceStart is
    // called from startVoice.
    if (auto* m = getMessageObject())
        m->bindReadOnlyEvent (e);

    if (e.isNoteOff() && snippets[onVoiceStop]->isSnippetActive())
        entry.execute (onVoiceStop, { juce::var (0) });
    else if (e.isController() && snippets[onController]->isSnippetActive())
        entry.execute (onController, {});
}

juce::ValueTree JavascriptVoiceStartModulator::exportAsValueTree() const
{
    auto v = VoiceStartModulator::exportAsValueTree();
    saveContentValues (v);
    saveScriptState (v);
    return v;
}

void JavascriptVoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);
    restoreScriptState (v);
    restoreContentValues (v);
}

// ---------------------------------------------------------------------------------- time variant

JavascriptTimeVariantModulator::JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), ScriptModulatorBase (mc), TimeVariantModulator (mc, id, m), bufferObject (new juce::VariantBuffer())
{
    // The var shares the object with bufferObject, so computeBlock can repoint the buffer and pass
    // the same var for each block.
    bufferVar = juce::var (bufferObject.get());
    createContent();
    snippets.add (new SnippetDocument ("onInit"));
    snippets.add (new SnippetDocument ("prepareToPlay", "sampleRate samplesPerBlock"));
    snippets.add (new SnippetDocument ("processBlock", "buffer"));
    snippets.add (new SnippetDocument ("onNoteOn"));
    snippets.add (new SnippetDocument ("onNoteOff"));
    snippets.add (new SnippetDocument ("onController"));
    snippets.add (new SnippetDocument ("onControl", "number value"));

    for (auto* s : { "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onNoteOnOpen", "onNoteOffOpen",
                     "onControllerOpen", "onControlOpen", "externalPopupShown" })
        editorStateIdentifiers.add (s);
}

JavascriptTimeVariantModulator::~JavascriptTimeVariantModulator()
{
    releaseScriptObjects();
    bufferVar = juce::var();
    bufferObject = nullptr;
    masterReference.clear();
}

void JavascriptTimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (sampleRate > 0.0)
        TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // Modulation values run at an eighth of the audio rate: for 48000 Hz and 512 samples the
    // network is prepared with 6000 Hz and 64 values.
    if (auto* n = getActiveNetwork())
        n->prepareToPlay (sampleRate * 0.125, samplesPerBlock / 8);

    if (snippets[prepareToPlayCallback]->isSnippetActive())
        audioCallback.run (prepareToPlayCallback, { juce::var (sampleRate), juce::var (samplesPerBlock) }, nullptr,
                           ScriptAudioCallback::prepareTimeLimit);
}

void JavascriptTimeVariantModulator::computeBlock (int startSample, int numSamples)
{
    float* values = getBlockWritePointer();

    if (auto* n = getActiveNetwork())
    {
        bool resetRequested = false;

        // The clear flag is lifted only if the network rendered. After a failed try the values are
        // unchanged, so the flag is left alone as well.
        if (processControlValues (*n, values + startSample, numSamples, resetRequested))
            internalBuffer.setNotClear();
    }
    else if (snippets[processBlock]->isSnippetActive() && wasLastCompileSuccessful())
    {
        // The entry is held from here to the end of the callback, so the buffer isn't repointed
        // while another thread runs the script with it.
        ScriptAudioCallback::ScopedEntry entry (audioCallback);

        if (entry.isEntered())
        {
            // A suspended callback writes nothing: the values stay as the chain left them (the
            // call only counts the skip).
            if (! isCallbackSuspended (processBlock))
            {
                internalBuffer.setNotClear();
                bufferObject->referToData (values + startSample, numSamples);
            }

            entry.execute (processBlock, { bufferVar });
        }
    }

    // An empty block has no first value to read. The display shows the first value of the block,
    // after processing.
    if (numSamples > 0)
        setDisplayValue (values[startSample]);
}

void JavascriptTimeVariantModulator::handleEvent (const OvraEvent& e)
{
    if (auto* n = getActiveNetwork())
        n->handleVoiceEvent (e);

    if (e.isNoteOn() || e.isNoteOff())
        countKey (e);

    ScriptAudioCallback::ScopedEntry entry (audioCallback);

    if (! entry.isEntered())
        return;

    // Must come before the callbacks, which take no arguments and read the event from the message
    // object.
    if (auto* m = getMessageObject())
        m->bindReadOnlyEvent (e);

    if (e.isNoteOn() && snippets[onNoteOn]->isSnippetActive())
        entry.execute (onNoteOn, {});
    else if (e.isNoteOff() && snippets[onNoteOff]->isSnippetActive())
        entry.execute (onNoteOff, {});
    else if (e.isController() && snippets[onController]->isSnippetActive())
        entry.execute (onController, {});
}

juce::ValueTree JavascriptTimeVariantModulator::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();
    saveContentValues (v);
    saveScriptState (v);
    return v;
}

void JavascriptTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);
    restoreScriptState (v);
    restoreContentValues (v);
}

// ---------------------------------------------------------------------------------- envelope

JavascriptEnvelopeModulator::JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m), ScriptModulatorBase (mc), EnvelopeModulator (mc, id, numVoices, m)
{
    createContent();
    snippets.add (new SnippetDocument ("onInit"));
    snippets.add (new SnippetDocument ("onControl", "number value"));

    // A virtual call in a constructor stays within this class, so these are ScriptEnvelopeState
    // objects. getState uses the voice index as the position in this list.
    for (int i = 0; i < numVoices; ++i)
        states.add (createVoiceState (i));

    monophonicState.reset (createVoiceState (-1));

    for (auto* s : { "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" })
        editorStateIdentifiers.add (s);
}

JavascriptEnvelopeModulator::~JavascriptEnvelopeModulator()
{
    releaseScriptObjects();
    masterReference.clear();
}

JavascriptEnvelopeModulator::ScriptEnvelopeState* JavascriptEnvelopeModulator::getState (int voiceIndex) const noexcept
{
    // The cast holds because the states come from createVoiceState. An index without a state can
    // give null, which the callers check.
    return static_cast<ScriptEnvelopeState*> (states[voiceIndex]);
}

EnvelopeModulator::ModulatorState* JavascriptEnvelopeModulator::createVoiceState (int) const
{
    return new ScriptEnvelopeState();
}

void JavascriptEnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (sampleRate > 0.0)
        EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    if (auto* n = getActiveNetwork())
    {
        // One channel, to match the single channel that processControlValues passes in. Rate and
        // block size are divided by eight, as in the time-variant modulator.
        n->setNumChannels (1);
        n->prepareToPlay (sampleRate * 0.125, samplesPerBlock / 8);
    }
}

void JavascriptEnvelopeModulator::handleEvent (const OvraEvent& e)
{
    {
        // The inner block ends the entry before the network is called below, so the interpreter
        // isn't held during that work.
        ScriptAudioCallback::ScopedEntry entry (audioCallback);

        if (entry.isEntered())
            if (auto* m = getMessageObject())
                m->bindReadOnlyEvent (e);
    }

    if (e.isNoteOn())
    {
        // Kept because startVoice receives only a voice index; there it supplies the event id and
        // the network's note-on. Without it, the voice would start with the previous event.
        lastNoteOn = e;
        return;
    }

    // One note can start several voices, recorded with the same event, so the search goes on after
    // a match: if id 7 runs on voices 1 and 4, both get the note-off.
    if (e.isNoteOff())
        if (auto* n = getActiveNetwork())
            for (int i = 0; i < activeVoices.size(); ++i)
                if (activeVoices[i].event.getEventId() == e.getEventId())
                    ScriptAudioCallback::forwardEventToVoice (*n, activeVoices[i].voiceIndex, e);
}

float JavascriptEnvelopeModulator::startVoice (int voiceIndex)
{
    auto* state = getState (voiceIndex);

    if (state == nullptr)
        return 0.0f;

    activeVoices.add (voiceIndex, lastNoteOn);
    state->isPlaying = true;
    state->isRingingOff = false;

    if (auto* n = getActiveNetwork())
    {
        n->resetVoice (voiceIndex);
        n->handleVoiceEvent (lastNoteOn, voiceIndex);
    }

    return 0.0f;
}

void JavascriptEnvelopeModulator::stopVoice (int voiceIndex)
{
    // isPlaying stays true, so the voice counts as playing through its release until reset clears
    // both flags.
    if (auto* state = getState (voiceIndex))
        state->isRingingOff = true;
}

void JavascriptEnvelopeModulator::reset (int voiceIndex)
{
    EnvelopeModulator::reset (voiceIndex);

    auto* state = getState (voiceIndex);

    if (state == nullptr)
        return;

    // After this the voice is idle, and a late note-off finds no entry for it.
    state->isPlaying = false;
    state->isRingingOff = false;
    activeVoices.remove (voiceIndex);
}

bool JavascriptEnvelopeModulator::isPlaying (int voiceIndex) const
{
    auto* state = getState (voiceIndex);
    return state != nullptr && state->isPlaying;
}

bool JavascriptEnvelopeModulator::isRingingOff (int voiceIndex) const
{
    auto* state = getState (voiceIndex);
    return state != nullptr && state->isRingingOff;
}

void JavascriptEnvelopeModulator::computeBlock (int startSample, int numSamples)
{
    float* values = getBlockWritePointer();

    if (auto* n = getActiveNetwork())
    {
        // Read once, so that the render and a following reset concern the same voice.
        const int voice = currentVoice;
        bool resetRequested = false;
        bool processed = false;

        processed = processControlValues (*n, values + startSample, numSamples, resetRequested, voice);

        if (processed)
            internalBuffer.setNotClear();

        // The network decides when the envelope is over. The flag can be true only after a
        // successful render, and the reset waits until renderVoice has returned.
        if (resetRequested)
            reset (voice);
    }

    // Without a network the values pass unchanged, and the display shows what was already in them.
    if (numSamples > 0)
        setDisplayValue (values[startSample]);
}

juce::ValueTree JavascriptEnvelopeModulator::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();
    saveContentValues (v);
    saveScriptState (v);
    return v;
}

void JavascriptEnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);
    restoreScriptState (v);
    restoreContentValues (v);
}
} // namespace ovra
