#include "scripting/api/ScriptDataObjects.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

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
                     static_cast<Self&> (*a).setNumSliders ((int) n);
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
    if (juce::isPositiveAndBelow (sliderIndex, data.getNumSliders()))
        data.setValue (sliderIndex, (float) value, juce::sendNotification, false);
}

float ScriptSliderPackData::getValue (int index) const { return data.getValue (index); }

void ScriptSliderPackData::setNumSliders (int numSliders) { data.setNumSliders (juce::jmax (0, numSliders)); }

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
