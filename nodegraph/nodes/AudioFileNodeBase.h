#pragma once

#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "scripting/api/ScriptDataObjects.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace ovra
{
class ComplexDataHolder;
}

namespace vennet
{
/** The DSP object base of nodes that work on an audio file (file player, convolution, FIR): it
    binds one audio file of the network's script processor ("SampleIndex" >= 0) or one of its own
    (-1), loads "File" into it, and follows its content. The binding and the properties change on
    the message thread; the audio thread reads the audio through a ScopedBufferRead, which never
    waits and never releases a buffer: a replaced buffer is released on the thread that replaced
    it. */
class AudioFileNodeBase : public OvraDspBase,
                          public ovra::ScriptingObjects::ScriptAudioFile::Listener
{
public:
    using AudioFile = ovra::ScriptingObjects::ScriptAudioFile;
    using Buffer = AudioFile::RefCountedBuffer;

    /** What follows the file the node is bound to (displays). Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }
        virtual void audioFileChanged (AudioFile* file) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** The display of the node's file: the waveform of whatever file the node binds, 256 x 100.
        Message thread; it holds its object by weak reference and does nothing once it is gone. */
    class WrappedDisplay : public juce::Component,
                           public Listener
    {
    public:
        explicit WrappedDisplay (AudioFileNodeBase* owner);
        ~WrappedDisplay() override;

        void audioFileChanged (AudioFile* file) override;
        void resized() override;

        juce::Component* getWaveform() const noexcept { return waveform.get(); }

    private:
        juce::WeakReference<OvraDspBase> owner;
        std::unique_ptr<juce::Component> waveform;
        JUCE_DECLARE_NON_COPYABLE (WrappedDisplay)
    };

    /** The audio of the current buffer for one block on the audio thread: taken by try of
        bufferLock; while a replacement holds the lock, the buffer read last stays in use (it is
        kept alive until this read ends). No allocation, no wait, no release. */
    class ScopedBufferRead
    {
    public:
        ScopedBufferRead (AudioFileNodeBase& owner, const Buffer*& lastSeen) noexcept;
        ~ScopedBufferRead();

        /** The buffer of this block; null before anything was read. */
        const Buffer* get() const noexcept { return buffer; }

    private:
        AudioFileNodeBase& owner;
        const Buffer* buffer = nullptr;
        bool locked = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedBufferRead)
    };

    AudioFileNodeBase();
    ~AudioFileNodeBase() override;

    /** No parameters; retries a deferred binding of the two properties. */
    void addParameters (ParameterDataArray& data) override;

    /** Binds to the node's script processor and its two properties (the stored values arrive at
        once, so a file is always bound afterwards). */
    void initialise (NodeBase* node) override;

    /** A new WrappedDisplay for this object. Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    /** Appends l unless it is there and tells it the bound file at once. */
    void addListener (Listener* l);
    void removeListener (Listener* l);

    void sampleIndexChanged (const juce::Identifier& id, const juce::var& value);
    void fileChanged (const juce::Identifier& id, const juce::var& value);

    /** The bound file's content changed (message thread): the new buffer becomes current and its
        reference is written into "File". */
    void updateBuffer();
    void contentChanged() override { updateBuffer(); }

    AudioFile* getAudioFile() const noexcept { return audioFile.get(); }
    bool isUsingOwnFile() const noexcept { return usesOwnFile; }

    /** The current buffer (message thread). */
    Buffer::Ptr getCurrentBuffer() const;

    NodePropertyT<int> sampleIndex { PropertyIds::SampleIndex, -1 };
    NodePropertyT<juce::String> file { PropertyIds::File, "" };

private:
    juce::SpinLock bufferLock;
    Buffer::Ptr currentBuffer { new Buffer() };
    /** The buffer replaced last: a reader that found the lock busy may still use it. */
    Buffer::Ptr previousBuffer;
    std::atomic<int> unlockedReads { 0 };

    AudioFile::Ptr audioFile;
    juce::UndoManager* undoManager = nullptr;
    bool usesOwnFile = false;
    ovra::ComplexDataHolder* dataHolder = nullptr;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (AudioFileNodeBase)
};
} // namespace vennet
