/*
 * Runs a node network or a user script over audio, for the whole signal or per voice. An active
 * network takes the audio in both effects; without one, the master effect calls the script's
 * processBlock and the polyphonic effect leaves the voice dry. connectionsChanged turns the
 * routing into lists of pooled buffer objects, and the render methods point those objects at the
 * samples of the block. The polyphonic effect records a voice with its event in startVoice, finds
 * it again for the note-off and drops it in reset.
 */
#include "scripting/processors/ScriptEffects.h"

#include "vq_core/data/VariantBuffer.h"
#include "vq_core/main/MainController.h"

namespace ovra
{

// ---------------------------------------------------------------------------------- master effect

JavascriptMasterEffect::JavascriptMasterEffect (MainController* mc, const juce::String& id)
    : JavascriptProcessor (mc), ProcessorWithScriptingContent (mc), MasterEffectProcessor (mc, id)
{
    // The position in this list is the callback's number: snippets[processBlock] reads entry 2, so
    // the order here must follow the Callback enum.
    snippets.add (new SnippetDocument ("onInit"));
    snippets.add (new SnippetDocument ("prepareToPlay", "sampleRate blockSize"));
    snippets.add (new SnippetDocument ("processBlock", "channels"));
    snippets.add (new SnippetDocument ("onControl", "number value"));
    createContent();
    finaliseModChains();

    for (auto* s : { "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onControlOpen", "externalPopupShown" })
        editorStateIdentifiers.add (s);

    getMatrix().setNumAllowedConnections (numPooledBuffers);

    for (auto& b : bufferPool)
        b = juce::var (new juce::VariantBuffer());

    channelData.ensureStorageAllocated (numPooledBuffers);
    channelIndexes.ensureStorageAllocated (numPooledBuffers);
    channels = juce::Array<juce::var>();
    // Must come after the pool is filled, because the lists built here take their entries from it.
    connectionsChanged();
}

JavascriptMasterEffect::~JavascriptMasterEffect()
{
    releaseEngine();
    snippets.clear();
    channels = juce::var();
    channelData.clear();
    channelIndexes.clear();
    masterReference.clear();
}

ScriptParameterHandler& JavascriptMasterEffect::getActiveParameterHandler() const
{
    return ScriptAudioCallback::chooseParameterHandler (*this, const_cast<JavascriptMasterEffect&> (*this));
}

float JavascriptMasterEffect::getAttribute (int index) const { return getActiveParameterHandler().getParameter (index); }
void JavascriptMasterEffect::applyInternalAttribute (int index, float value) { getActiveParameterHandler().setParameter (index, value); }
juce::Identifier JavascriptMasterEffect::getIdentifierForParameterIndex (int index) const { return getActiveParameterHandler().getParameterId (index); }

juce::Array<int> JavascriptMasterEffect::getChannelIndexes() const
{
    // Same lock as the swap in connectionsChanged; the returned copy is made before the lock is
    // released.
    const juce::ScopedLock sl (getMainController()->getLock());
    return channelIndexes;
}

void JavascriptMasterEffect::prepareToPlay (double sampleRate, int blockSize)
{
    if (sampleRate > 0.0)
        MasterEffectProcessor::prepareToPlay (sampleRate, blockSize);

    if (auto* n = getActiveNetwork())
        n->prepareToPlay (sampleRate, blockSize);

    if (snippets[prepareToPlayCallback]->isSnippetActive() && ! getLastCompileResult().failed())
        audioCallback.run (prepareToPlayCallback, { juce::var (sampleRate), juce::var (blockSize) }, nullptr,
                           ScriptAudioCallback::prepareTimeLimit);
}

void JavascriptMasterEffect::afterSuccessfulCompile()
{
    // A newly compiled script has not seen the current rate and block size yet, so preparation is
    // repeated with the stored values.
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

bool JavascriptMasterEffect::canRunProcessBlock() const
{
    // A processBlock that failed is suspended until the next compile (and its skips counted).
    return snippets[processBlock]->isSnippetActive() && wasLastCompileSuccessful();
}

void JavascriptMasterEffect::runProcessBlock()
{
    // The script receives one argument, the array itself. Its elements are the same objects as in
    // channelData, so pointing those at new memory is enough to update what the script sees.
    audioCallback.run (processBlock, { channels });
}

void JavascriptMasterEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (auto* n = getActiveNetwork())
    {
        n->process (buffer, getEventBuffer());
        return;
    }

    if (! canRunProcessBlock())
        return;

    // A JUCE buffer marked as clear lets later operations skip its samples, so the mark has to go
    // before the script writes through raw pointers.
    buffer.setNotClear();

    // The smallest count wins: with one entry in channelData and a stereo buffer, jmin (2, 1, 2)
    // gives 1 and the second channel stays untouched.
    for (int c = 0; c < juce::jmin (2, channelData.size(), buffer.getNumChannels()); ++c)
        if (auto* b = juce::VariantBuffer::getBuffer (channelData.getReference (c)))
            b->referToData (buffer.getWritePointer (c, startSample), numSamples);

    runProcessBlock();
}

void JavascriptMasterEffect::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    // Exactly two connections take the base class's route. Other counts, from none up to sixteen,
    // are handled below on the whole buffer at once.
    if (channelIndexes.size() == 2)
    {
        MasterEffectProcessor::renderWholeBuffer (buffer);
        return;
    }

    if (auto* n = getActiveNetwork())
    {
        n->process (buffer, getEventBuffer());
        return;
    }

    if (! canRunProcessBlock())
        return;

    // i counts the script's buffers, source the channels of the audio buffer: with sources 0, 1
    // and 4 connected, channels[2] in the script shows audio channel 4. With no connection the
    // script still runs, on an empty array.
    for (int i = 0; i < channelIndexes.size(); ++i)
    {
        buffer.setNotClear();
        const int source = channelIndexes.getUnchecked (i);

        if (auto* b = juce::VariantBuffer::getBuffer (channelData.getReference (i)))
        {
            // A routed channel can lie beyond the buffer of this block. Its script buffer is then
            // emptied, or it would go on pointing at the memory of an earlier block.
            if (juce::isPositiveAndBelow (source, buffer.getNumChannels()))
                b->referToData (buffer.getWritePointer (source), buffer.getNumSamples());
            else
                b->referToData (nullptr, 0);
        }
    }

    runProcessBlock();
}

void JavascriptMasterEffect::connectionsChanged()
{
    juce::Array<juce::var> newData;
    juce::Array<int> newIndexes;
    newData.ensureStorageAllocated (numPooledBuffers);
    newIndexes.ensureStorageAllocated (numPooledBuffers);

    const auto& m = getMatrix();

    for (int i = 0; i < m.getNumSourceChannels(); ++i)
    {
        const int destination = m.getDestinationForSource (i);

        if (juce::isPositiveAndBelow (destination, m.getNumDestinationChannels()) && newData.size() < numPooledBuffers)
        {
            // The current size is the next free pool slot, so the pool is used without gaps while
            // the indexes remember the source. Destinations 0, -1 and 1 for sources 0 to 2 give
            // bufferPool[0] and bufferPool[1], with newIndexes holding 0 and 2.
            newData.add (bufferPool[newData.size()]);
            newIndexes.add (i);
        }
    }

    juce::var newChannels (newData);

    for (int i = 0; i < getNumNetworks(); ++i)
        getNetwork (i)->setNumChannels (newData.size());

    // The audio thread reads the lists while it renders: they are swapped under the audio lock,
    // and the old ones are freed after it.
    {
        const juce::ScopedLock sl (getMainController()->getLock());
        channelData.swapWith (newData);
        channelIndexes.swapWith (newIndexes);
        std::swap (channels, newChannels);
    }
}

juce::ValueTree JavascriptMasterEffect::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();
    saveContentValues (v);
    saveScriptState (v);
    return v;
}

void JavascriptMasterEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);
    // The script comes back before the control values, which belong to its controls.
    restoreScriptState (v);
    restoreContentValues (v);
}

void JavascriptMasterEffect::registerApiObjects()
{
    ScriptAudioCallback::registerRenderingObjects (*this, this, this);
}

// ---------------------------------------------------------------------------------- polyphonic effect

JavascriptPolyphonicEffect::JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices)
    : JavascriptProcessor (mc), ProcessorWithScriptingContent (mc), VoiceEffectProcessor (mc, id, numVoices)
{
    // The control callback still receives the component and its value as its first two
    // parameters; naming them lets the script read them.
    snippets.add (new SnippetDocument ("onInit"));
    // Entry 1 here, as in this class's own Callback enum; in the master effect onControl is entry
    // 3.
    snippets.add (new SnippetDocument ("onControl", "number value"));
    createContent();
    finaliseModChains();

    for (auto* s : { "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" })
        editorStateIdentifiers.add (s);
}

JavascriptPolyphonicEffect::~JavascriptPolyphonicEffect()
{
    releaseEngine();
    snippets.clear();
    voiceTable.clear();
    masterReference.clear();
}

ScriptParameterHandler& JavascriptPolyphonicEffect::getActiveParameterHandler() const
{
    return ScriptAudioCallback::chooseParameterHandler (*this, const_cast<JavascriptPolyphonicEffect&> (*this));
}

float JavascriptPolyphonicEffect::getAttribute (int index) const { return getActiveParameterHandler().getParameter (index); }
void JavascriptPolyphonicEffect::applyInternalAttribute (int index, float value) { getActiveParameterHandler().setParameter (index, value); }
juce::Identifier JavascriptPolyphonicEffect::getIdentifierForParameterIndex (int index) const { return getActiveParameterHandler().getParameterId (index); }

void JavascriptPolyphonicEffect::prepareToPlay (double sampleRate, int blockSize)
{
    if (sampleRate > 0.0)
        VoiceEffectProcessor::prepareToPlay (sampleRate, blockSize);

    if (auto* n = getActiveNetwork(); n != nullptr && sampleRate != -1.0)
        n->prepareToPlay (sampleRate, blockSize);
}

void JavascriptPolyphonicEffect::afterSuccessfulCompile()
{
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

void JavascriptPolyphonicEffect::handleEventForChains (const OvraEvent& e) noexcept
{
    // Note-ons reach the network through startVoice, where the voice index is known; forwarding
    // them here as well would deliver them twice.
    if (e.isNoteOn())
        return;

    auto* n = getActiveNetwork();

    if (e.isNoteOff())
    {
        for (int i = 0; i < voiceTable.size(); ++i)
        {
            // The event id ties a note-off to its note-on. If id 42 was started on voice 3, the
            // note-off with id 42 is sent to voice 3, whatever voice the network is working on.
            if (voiceTable[i].event.getEventId() == e.getEventId())
            {
                if (n != nullptr)
                    ScriptAudioCallback::forwardEventToVoice (*n, voiceTable[i].voiceIndex, e);

                return;
            }
        }
    }

    // Other events, and note-offs without an entry in the table, go to the voice index the network
    // reports.
    if (n != nullptr)
        ScriptAudioCallback::forwardEventToVoice (*n, n->getVoiceIndex(), e);
}

void JavascriptPolyphonicEffect::startVoice (int voiceIndex, const OvraEvent& e)
{
    auto* n = getActiveNetwork();

    if (n == nullptr)
        return;

    voiceTable.add (voiceIndex, e);
    // The reset comes before the event, or it would wipe the state the note-on has just set up.
    n->resetVoice (voiceIndex);
    n->handleVoiceEvent (e, voiceIndex);
}

bool JavascriptPolyphonicEffect::renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    auto* n = getActiveNetwork();

    if (n == nullptr)
        return false;

    buffer.setNotClear();
    // A fixed array on the stack avoids an allocation per block. Channels past the sixteenth are
    // not passed on: for 18 channels, jmin (16, 18) gives 16 and the last two stay dry.
    float* channelPointers[16] = {};
    const int numChannels = juce::jmin (16, buffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channelPointers[c] = buffer.getWritePointer (c, startSample);

    vennet::ProcessBlockData d;
    d.data = channelPointers;
    d.numChannels = numChannels;
    d.numSamples = numSamples;

    // While an edit holds the network, the voice passes dry.
    n->renderVoice (d, voiceIndex);
    return false;
}

void JavascriptPolyphonicEffect::reset (int voiceIndex)
{
    // stopVoice does nothing in this class, so the entry outlives the stop and is dropped here.
    voiceTable.remove (voiceIndex);
}

juce::ValueTree JavascriptPolyphonicEffect::exportAsValueTree() const
{
    auto v = VoiceEffectProcessor::exportAsValueTree();
    saveContentValues (v);
    saveScriptState (v);
    return v;
}

void JavascriptPolyphonicEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);
    restoreScriptState (v);
    restoreContentValues (v);
}

void JavascriptPolyphonicEffect::registerApiObjects()
{
    ScriptAudioCallback::registerRenderingObjects (*this, this, this);
}
} // namespace ovra
