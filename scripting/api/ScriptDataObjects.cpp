#include "scripting/api/ScriptDataObjects.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "pools/PoolCollection.h"
#include "pools/PoolReference.h"
#include "pools/SharedPool.h"
#include "vq_core/data/VariantBuffer.h"
#include "pools/PoolFileHandler.h"

#include <cmath>

namespace ovra::ScriptingObjects
{
ScriptSliderPackData::ScriptSliderPackData (ScriptObjectOwner* owner, MainController* mc)
    : ConstScriptingObject (owner, 0),
      data (mc != nullptr ? mc->getControlUndoManager() : nullptr, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr)
{
    data.setNumSliders (initialNumSliders);

    using Self = ScriptSliderPackData;
    addFunction ("setValue", [] (ApiClass* a, juce::var i, juce::var v) -> juce::var
                 {
                     static_cast<Self&> (*a).setValue ((int) i, (double) v);
                     return juce::var::undefined();
                 });
    addFunction ("setNumSliders", [] (ApiClass* a, juce::var n) -> juce::var
                 {
                     auto& self = static_cast<Self&> (*a);

                     if (! std::isfinite ((double) n))
                         self.reportScriptError ("SliderPackData.setNumSliders: a count that is not a finite number is refused");
                     else // a count far beyond the bound must not wrap when it becomes an int
                         self.setNumSliders ((int) juce::jlimit (-1.0, 2.0e9, (double) n));
                     return juce::var::undefined();
                 });
    addFunction ("getValue", [] (ApiClass* a, juce::var i) -> juce::var { return (double) static_cast<Self&> (*a).getValue ((int) i); });
    addFunction ("getNumSliders", [] (ApiClass* a) -> juce::var { return static_cast<Self&> (*a).getNumSliders(); });
    addFunction ("setRange", [] (ApiClass* a, juce::var lo, juce::var hi, juce::var step) -> juce::var
                 {
                     static_cast<Self&> (*a).setRange ((double) lo, (double) hi, (double) step);
                     return juce::var::undefined();
                 });
}

void ScriptSliderPackData::setValue (int sliderIndex, double value)
{
    if (! std::isfinite (value))
    {
        reportScriptError ("SliderPackData.setValue: a value that is not a finite number is refused");
        return;
    }

    if (juce::isPositiveAndBelow (sliderIndex, data.getNumSliders()))
        if (data.setValue (sliderIndex, (float) value, juce::sendNotification, false))
            reportScriptError ("SliderPackData.setValue: " + juce::String (value) + " at slider " + juce::String (sliderIndex) + " is "
                               + data.describeRangeHold());
}

float ScriptSliderPackData::getValue (int index) const { return data.getValue (index); }

void ScriptSliderPackData::setNumSliders (int numSliders)
{
    // Interface slider packs build a widget per slider, so the data holds no more than they show.
    const int count = juce::jlimit (0, maxNumSliders, numSliders);

    if (numSliders > maxNumSliders)
        reportScriptError ("SliderPackData.setNumSliders: " + juce::String (numSliders) + " is held to " + juce::String (maxNumSliders));

    data.setNumSliders (count);
}

int ScriptSliderPackData::getNumSliders() const { return data.getNumSliders(); }

void ScriptSliderPackData::setRange (double minValue, double maxValue, double stepSize)
{
    data.setRange (minValue, juce::jmax (minValue, maxValue), stepSize);
}

ScriptTableData::ScriptTableData (ScriptObjectOwner* owner, MainController* mc) : ConstScriptingObject (owner, 0)
{
    if (mc != nullptr)
    {
        broadcaster.setHandler (mc->getGlobalUIUpdater());
        table.setHandler (mc->getGlobalUIUpdater());
    }

    table.fillLookUpTable();

    using Self = ScriptTableData;
    addFunction ("reset", [] (ApiClass* a) -> juce::var
                 {
                     static_cast<Self&> (*a).reset();
                     return juce::var::undefined();
                 });
    addFunction ("addTablePoint", [] (ApiClass* a, juce::var x, juce::var y) -> juce::var
                 {
                     static_cast<Self&> (*a).addTablePoint ((float) (double) x, (float) (double) y);
                     return juce::var::undefined();
                 });
    addFunction ("setTablePoint", [] (ApiClass* a, juce::var i, juce::var x, juce::var y, juce::var c) -> juce::var
                 {
                     static_cast<Self&> (*a).setTablePoint ((int) i, (float) (double) x, (float) (double) y, (float) (double) c);
                     return juce::var::undefined();
                 });
    addFunction ("getTableValueNormalised", [] (ApiClass* a, juce::var input) -> juce::var
                 { return static_cast<Self&> (*a).getTableValueNormalised ((double) input); });
}

float ScriptTableData::getTableValueNormalised (double normalisedInput)
{
    if (auto* owner = dynamic_cast<LookupTableProcessor*> (getThisAsProcessor()))
        owner->reportTableRead (false, &table, (float) normalisedInput);

    table.sendPooledChangeMessage();

    // A negative or NaN input reads the first entry; the lookup clamps both ends.
    const double position = std::isnan (normalisedInput) || normalisedInput < 0.0 ? 0.0 : normalisedInput * (double) SampleLookupTable::tableSize;
    return table.getInterpolatedValue (position);
}

void ScriptTableData::reset()
{
    table.reset();
    table.sendPooledChangeMessage();
}

void ScriptTableData::addTablePoint (float x, float y)
{
    table.addTablePoint (x, y);
    table.sendPooledChangeMessage();
}

void ScriptTableData::setTablePoint (int pointIndex, float x, float y, float curve)
{
    table.setTablePoint (pointIndex, x, y, curve);
    table.sendPooledChangeMessage();
}

namespace AudioFileParts
{
PooledUIUpdater* updaterOf (ScriptObjectOwner* owner)
{
    auto* p = owner != nullptr ? owner->getOwnerAsProcessor() : nullptr;
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
}

/** A channel view handed to a script: it holds the buffer whose memory it views. */
struct KeptChannel : public juce::VariantBuffer
{
    KeptChannel (ScriptAudioFile::RefCountedBuffer* b, float* data, int numSamples) : VariantBuffer (data, numSamples), kept (b) {}
    ScriptAudioFile::RefCountedBuffer::Ptr kept;
};
} // namespace AudioFileParts

using AudioFileParts::KeptChannel;

void ScriptAudioFile::RefCountedBuffer::setRange (juce::Range<int> newRange)
{
    range = newRange.getIntersectionWith ({ 0, all.getNumSamples() });
    const int numChannels = juce::jmin (maxChannels, all.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channels[c] = all.getWritePointer (c, juce::jmin (range.getStart(), juce::jmax (0, all.getNumSamples() - 1)));

    ranged.setDataToReferTo (channels, numChannels, range.getLength());
}

ScriptAudioFile::ScriptAudioFile (ScriptObjectOwner* owner)
    : ConstScriptingObject (owner, 0),
      SimpleTimer (AudioFileParts::updaterOf (owner), false)
{
    // Scripts make these objects on the scripting thread; the updater's timer list is the
    // message thread's.
    setPositionTimerRunning (true);

    using Self = ScriptAudioFile;
    addFunction ("setRange", [] (ApiClass* a, juce::var lo, juce::var hi) -> juce::var
                 {
                     static_cast<Self&> (*a).setRange ((int) lo, (int) hi);
                     return juce::var::undefined();
                 });
    addFunction ("loadFile", [] (ApiClass* a, juce::var path) -> juce::var
                 {
                     static_cast<Self&> (*a).loadFile (path.toString());
                     return juce::var::undefined();
                 });
    addFunction ("getContent", [] (ApiClass* a) -> juce::var { return static_cast<Self&> (*a).getContent(); });
    addFunction ("update", [] (ApiClass* a) -> juce::var
                 {
                     static_cast<Self&> (*a).update();
                     return juce::var::undefined();
                 });
    addFunction ("getNumSamples", [] (ApiClass* a) -> juce::var { return static_cast<Self&> (*a).getNumSamples(); });
    addFunction ("getSampleRate", [] (ApiClass* a) -> juce::var { return static_cast<Self&> (*a).getSampleRate(); });
}

ScriptAudioFile::~ScriptAudioFile()
{
    cancelPendingUpdate();
    stop();
    listeners.clear();
}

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

int ScriptAudioFile::getNumSamples() const
{
    auto b = getBuffer();
    return b->isEmpty ? 0 : b->range.getLength();
}

void ScriptAudioFile::swapBuffer (RefCountedBuffer::Ptr newBuffer)
{
    {
        const juce::SpinLock::ScopedLockType sl (bufferLock);
        std::swap (buffer, newBuffer);
    }
    // The old buffer goes here, outside the lock, or later with its last holder.
}

void ScriptAudioFile::clear() { swapBuffer (new RefCountedBuffer()); }

void ScriptAudioFile::loadFile (const juce::String& reference)
{
    if (reference == getCurrentlyLoadedFile())
        return;

    if (reference.isEmpty())
    {
        clear();
        setPositionTimerRunning (false);
        triggerAsyncUpdate();
        return;
    }

    auto* p = getThisAsProcessor();
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    auto* pools = mc != nullptr ? mc->getMainFileHandler().getPoolCollection() : nullptr;

    if (pools == nullptr)
    {
        if (mc != nullptr)
            mc->writeToConsole ("AudioFile: " + reference + " was not loaded: there are no audio-file pools");
        return;
    }

    PoolReference ref (mc, reference, PoolFileHandler::AudioFiles);

    if (ref.getMode() == PoolReference::Invalid)
    {
        mc->writeToConsole ("AudioFile: " + reference + " was not loaded: the reference names no file inside its folder");
        return;
    }

    auto handle = pools->getAudioSampleBufferPool().loadFromReference (ref, AudioSampleBufferPool::FindOrLoadWeak);
    auto* data = handle.getData();

    // A file the pool refused or did not find (it said why on the console) holds no audio, and
    // more channels than the ranged audio can point at are refused: the object, and every node
    // playing or convolving with it, keeps what it had.
    if (data == nullptr || data->getNumChannels() == 0 || data->getNumSamples() == 0)
    {
        mc->writeToConsole ("AudioFile: " + reference + " was not loaded (it holds no audio); the file before it stays");
        return;
    }

    if (data->getNumChannels() > maxChannels)
    {
        mc->writeToConsole ("AudioFile: " + reference + " was not loaded: it has " + juce::String (data->getNumChannels())
                            + " channels (at most " + juce::String (maxChannels) + ")");
        return;
    }

    RefCountedBuffer::Ptr b (new RefCountedBuffer());
    b->all.makeCopyOf (*data);
    b->reference = reference;

    const auto extra = handle.getAdditionalData();
    b->sampleRate = extra.getDynamicObject() != nullptr && extra.hasProperty ("SampleRate") ? (double) extra["SampleRate"] : 44100.0;
    b->isEmpty = false;
    b->setRange ({ 0, b->all.getNumSamples() });

    swapBuffer (b);
    setPositionTimerRunning (true);
    triggerAsyncUpdate();
}

void ScriptAudioFile::setPositionTimerRunning (bool shouldRun)
{
    positionTimerWanted.store (shouldRun);

    if (juce::MessageManager::existsAndIsCurrentThread())
        shouldRun ? start() : stop();
    else
        triggerAsyncUpdate(); // handleAsyncUpdate registers or unregisters it
}

void ScriptAudioFile::setRange (int minValue, int maxValue)
{
    auto current = getBuffer();
    const int length = current->all.getNumSamples();

    // Only a range whose ends clamp onto one sample position clears the object; any other keeps
    // the audio, with the range made inside the buffer by the one range rule.
    if (current->all.getNumChannels() > 0 && juce::jmax (minValue, 0) != juce::jmin (maxValue, length))
    {
        // A new buffer object over the same samples: a reader holding the current one keeps a
        // range that never changes under it, and views handed out keep seeing the same audio.
        RefCountedBuffer::Ptr next (new RefCountedBuffer());
        next->owner = current->owner != nullptr ? current->owner : current;
        next->all.setDataToReferTo (current->all.getArrayOfWritePointers(), current->all.getNumChannels(),
                                    current->all.getNumSamples());
        next->isEmpty = current->isEmpty;
        next->sampleRate = current->sampleRate;
        next->reference = current->reference;
        next->setRange (makeRange (minValue, maxValue, length));

        swapBuffer (next);
        triggerAsyncUpdate();
        return;
    }

    clear();
}

juce::var ScriptAudioFile::getContent() const
{
    auto b = getBuffer();
    juce::Array<juce::var> channels;

    if (! b->isEmpty)
        for (int c = 0; c < b->ranged.getNumChannels(); ++c)
            channels.add (juce::var (new KeptChannel (b.get(), b->ranged.getWritePointer (c), b->ranged.getNumSamples())));

    return channels;
}

void ScriptAudioFile::addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }

void ScriptAudioFile::removeListener (Listener* l) { listeners.removeAllInstancesOf (l); }

void ScriptAudioFile::handleAsyncUpdate()
{
    positionTimerWanted.load() ? start() : stop();

    for (auto& l : listeners)
        if (auto* live = l.get())
            live->contentChanged();
}

void ScriptAudioFile::timerCallback()
{
    const double now = playbackPosition.load();

    if (now == lastReportedPosition)
        return;

    lastReportedPosition = now;

    for (auto& l : listeners)
        if (auto* live = l.get())
            live->playbackPositionChanged (now);
}
} // namespace ovra::ScriptingObjects
