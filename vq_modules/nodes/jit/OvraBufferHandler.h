#pragma once

#include "jit/scopes/DebugHandlers.h"
#include "nodegraph/core/DspNetwork.h"
#include "scripting/api/ScriptDataObjects.h"

namespace vennet
{
/** Lets compiled code see the audio files of the script processor that owns a network: before
    each compile it registers, for every audio-file slot in index order, a block over the first
    channel of the slot's current buffer under "AudioFile" + index (an empty slot gets a new audio
    file first; a buffer without samples registers nothing). It holds the processor weakly and
    keeps every buffer it registered alive for its own life, which is that of the code object's
    scope and so outlasts every compiled object reading the block: a file loaded again after a
    compile never leaves compiled code reading freed samples. Runs on the compiling thread. */
class OvraBufferHandler : public tumo::jit::BufferHandler
{
public:
    explicit OvraBufferHandler (DspNetwork::Holder* processor);
    ~OvraBufferHandler() override;

    void registerExternalItems() override;

    int getNumKeptBuffers() const noexcept { return keptBuffers.size(); }

private:
    using Buffer = ovra::ScriptingObjects::ScriptAudioFile::RefCountedBuffer;

    juce::WeakReference<DspNetwork::Holder> processor;
    juce::ReferenceCountedArray<Buffer> keptBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraBufferHandler)
};
} // namespace vennet
