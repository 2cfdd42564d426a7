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

juce::Identifier ScriptAudioFile::getObjectName() const
{
    static const juce::Identifier id ("AudioFile");
    return id;
}

juce::Range<int> ScriptAudioFile::makeRange (int minimum, int maximum, int numSamples)
{
    const auto length = juce::jmax (0, numSamples);
    const auto start = juce::jlimit (0, length, minimum);
    return { start, juce::jlimit (start, length, maximum) };
}

void ScriptAudioFile::setRange (int minimum, int maximum)
{
    auto current = getBuffer();
    RefCountedBuffer::Ptr next = new RefCountedBuffer();
    next->isEmpty = current->isEmpty;
    next->sampleRate = current->sampleRate;
    next->all = current->all;
    next->range = makeRange (minimum, maximum, current->all.getNumSamples());

    const juce::SpinLock::ScopedLockType sl (bufferLock);
    buffer = next;
}

int ScriptAudioFile::getNumSamples() const
{
    auto b = getBuffer();
    return b->isEmpty ? 0 : b->range.getLength();
}
} // namespace ovra::ScriptingObjects
