#include "nodegraph/nodes/AudioFileNodeBase.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/NodeBase.h"
#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vennet
{
AudioFileNodeBase::ScopedBufferRead::ScopedBufferRead (AudioFileNodeBase& o, const Buffer*& lastSeen) noexcept : owner (o)
{
    if (owner.bufferLock.tryEnter())
    {
        locked = true;
        lastSeen = owner.currentBuffer.get();
    }
    else
    {
        // A replacement is under way: keep the buffer read last, which the replacement keeps
        // alive as long as this read runs.
        owner.unlockedReads.fetch_add (1);
    }

    buffer = lastSeen;
}

AudioFileNodeBase::ScopedBufferRead::~ScopedBufferRead()
{
    if (locked)
        owner.bufferLock.exit();
    else
        owner.unlockedReads.fetch_sub (1);
}

AudioFileNodeBase::WrappedDisplay::WrappedDisplay (AudioFileNodeBase* o) : owner (o)
{
    if (o != nullptr)
        o->addListener (this);

    setSize (256, 100);
}

AudioFileNodeBase::WrappedDisplay::~WrappedDisplay()
{
    if (auto* o = dynamic_cast<AudioFileNodeBase*> (owner.get()))
        o->removeListener (this);
}

void AudioFileNodeBase::WrappedDisplay::audioFileChanged (AudioFile* f)
{
    waveform = std::make_unique<ovra::ScriptAudioFileBufferComponent> (f);
    addAndMakeVisible (*waveform);
    resized();
}

void AudioFileNodeBase::WrappedDisplay::resized()
{
    if (waveform != nullptr)
        waveform->setBounds (getLocalBounds());
}

juce::Component* AudioFileNodeBase::createDisplay (ovra::PooledUIUpdater*)
{
    return new WrappedDisplay (this);
}

AudioFileNodeBase::AudioFileNodeBase() = default;

AudioFileNodeBase::~AudioFileNodeBase()
{
    if (audioFile != nullptr)
        audioFile->removeListener (this);
}

void AudioFileNodeBase::addParameters (ParameterDataArray&)
{
    sampleIndex.initialise (nullptr, this);
    file.initialise (nullptr, this);
}

void AudioFileNodeBase::initialise (NodeBase* node)
{
    if (node == nullptr)
        return;

    undoManager = node->getUndoManager();

    auto* network = node->getRootNetwork();
    auto* jp = network != nullptr ? dynamic_cast<ovra::JavascriptProcessor*> (network->getParentHolder()) : nullptr;
    dataHolder = jp;

    sampleIndex.changeCallback = [this] (juce::Identifier id, juce::var v) { sampleIndexChanged (id, v); };
    sampleIndex.initialise (node, this);

    file.changeCallback = [this] (juce::Identifier id, juce::var v) { fileChanged (id, v); };
    file.initialise (node, this);
}

void AudioFileNodeBase::addListener (Listener* l)
{
    if (l == nullptr)
        return;

    bool present = false;

    for (const auto& existing : listeners)
        present = present || existing.get() == l;

    if (! present)
        listeners.add (l);

    l->audioFileChanged (audioFile.get());
}

void AudioFileNodeBase::removeListener (Listener* l)
{
    listeners.removeIf ([l] (const juce::WeakReference<Listener>& r) { return r.get() == l; });
}

void AudioFileNodeBase::sampleIndexChanged (const juce::Identifier&, const juce::var& value)
{
    const int idx = (int) value;

    if (idx == -1 && usesOwnFile)
        return;

    AudioFile::Ptr newFile;

    if (idx == -1)
    {
        newFile = new AudioFile (dynamic_cast<ovra::ScriptObjectOwner*> (dataHolder));
    }
    else if (dataHolder != nullptr && idx >= 0)
    {
        newFile = dataHolder->getOrCreateAudioFile (idx);
    }

    // Without a holder of indexed files (or for a negative slot other than -1) nothing is bound.
    if (newFile == nullptr)
        return;

    if (audioFile != nullptr)
        audioFile->removeListener (this);

    audioFile = newFile;
    usesOwnFile = (idx == -1);
    audioFile->addListener (this);

    for (const auto& l : listeners)
        if (auto* ptr = l.get())
            ptr->audioFileChanged (audioFile.get());
}

void AudioFileNodeBase::fileChanged (const juce::Identifier&, const juce::var& value)
{
    if (audioFile != nullptr)
        audioFile->loadFile (value.toString());
}

AudioFileNodeBase::Buffer::Ptr AudioFileNodeBase::getCurrentBuffer() const
{
    const juce::SpinLock::ScopedLockType sl (const_cast<juce::SpinLock&> (bufferLock));
    return currentBuffer;
}

void AudioFileNodeBase::updateBuffer()
{
    if (audioFile == nullptr)
        return;

    Buffer::Ptr retired;
    auto newBuffer = audioFile->getBuffer();

    {
        const juce::SpinLock::ScopedLockType sl (bufferLock);
        retired = std::move (previousBuffer);
        previousBuffer = std::move (currentBuffer);
        currentBuffer = newBuffer;
    }

    // A reader that found the lock busy may still use the buffer before previous; it finishes
    // within its block.
    while (unlockedReads.load() > 0)
        juce::Thread::yield();

    retired = nullptr;

    if (auto t = file.getPropertyTree(); t.isValid())
        t.setProperty (PropertyIds::Value, newBuffer->reference, undoManager);
}
} // namespace vennet
