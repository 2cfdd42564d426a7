#include "scripting/api/ScriptDataObjects.h"

#include "vq_core/main/MainController.h"

namespace ovra::ScriptingObjects
{
ScriptSliderPackData::ScriptSliderPackData (ScriptObjectOwner* owner, MainController* mc)
    : ConstScriptingObject (owner, 0),
      data (mc != nullptr ? mc->getControlUndoManager() : nullptr, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr)
{
    data.setNumSliders (initialNumSliders);
}

ScriptTableData::ScriptTableData (ScriptObjectOwner* owner, MainController* mc) : ConstScriptingObject (owner, 0)
{
    if (mc != nullptr)
        table.setHandler (mc->getGlobalUIUpdater());

    table.fillLookUpTable();
}

ScriptAudioFile::ScriptAudioFile (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 0) {}

ScriptAudioFile::RefCountedBuffer::Ptr ScriptAudioFile::getBuffer() const
{
    const juce::SpinLock::ScopedLockType sl (bufferLock);
    return buffer;
}

int ScriptAudioFile::getNumSamples() const
{
    auto b = getBuffer();
    return b->isEmpty ? 0 : b->range.getLength();
}
} // namespace ovra::ScriptingObjects
