#include "vq_modules/nodes/jit/OvraBufferHandler.h"

#include "scripting/processors/ComplexDataHolder.h"

namespace vennet
{
OvraBufferHandler::OvraBufferHandler (DspNetwork::Holder* p) : processor (p) {}

OvraBufferHandler::~OvraBufferHandler() = default;

void OvraBufferHandler::registerExternalItems()
{
    auto* holder = dynamic_cast<ovra::ComplexDataHolder*> (processor.get());

    if (holder == nullptr)
        return;

    for (int i = 0; i < holder->getNumAudioFiles(); ++i)
    {
        auto* file = holder->getOrCreateAudioFile (i);

        if (file == nullptr)
            continue;

        Buffer::Ptr buffer = file->getBuffer();

        if (buffer == nullptr || buffer->all.getNumChannels() < 1 || buffer->all.getNumSamples() < 1)
            continue;

        // An id registered before keeps its first block (the handler never replaces an entry),
        // so only a new entry's buffer needs keeping.
        const int entriesBefore = getNumEntries();
        tumo::block b (buffer->all.getWritePointer (0), buffer->all.getNumSamples());
        getData (getBufferId (i, false), tumo::TypedValue (b));

        if (getNumEntries() > entriesBefore)
            keptBuffers.add (buffer.get());
    }
}
} // namespace vennet
