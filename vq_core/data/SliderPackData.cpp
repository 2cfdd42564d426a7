#include "vq_core/data/SliderPackData.h"

#include "vq_core/data/DataBase64.h"

namespace ovra
{

SliderPackData::SliderPackAction::SliderPackAction (SliderPackData* d, int i, float oldV, float newV,
                                                    juce::NotificationType n)
    : data (d), index (i), oldValue (oldV), newValue (newV), notification (n)
{
}

SliderPackData::SliderPackAction::~SliderPackAction() = default;

bool SliderPackData::SliderPackAction::perform()
{
    if (auto* d = data.get())
    {
        d->setValue (index, newValue, notification, false);
        return true;
    }

    return false;
}

bool SliderPackData::SliderPackAction::undo()
{
    if (auto* d = data.get())
    {
        d->setValue (index, oldValue, notification, false);
        return true;
    }

    return false;
}

//==================================================================================================

SliderPackData::SliderPackData (juce::UndoManager* um, PooledUIUpdater* updater)
    : SafeChangeBroadcaster (juce::String()), undoManager (um)
{
    setHandler (updater);
}

SliderPackData::~SliderPackData()
{
    masterReference.clear();
}

int SliderPackData::getNumSliders() const noexcept
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    if (auto* a = values.getArray())
        return a->size();

    return 0;
}

float SliderPackData::getValue (int index) const noexcept
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    if (auto* a = values.getArray())
        if (juce::isPositiveAndBelow (index, a->size()))
            return (float) (double) a->getReference (index);

    return 0.0f;
}

void SliderPackData::setValue (int index, float value, juce::NotificationType notification, bool useUndoManager)
{
    float oldValue = 0.0f;

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);
        auto* a = values.getArray();

        if (a == nullptr || ! juce::isPositiveAndBelow (index, a->size()))
            return;

        oldValue = (float) (double) a->getReference (index);
    }

    if (useUndoManager && undoManager != nullptr)
    {
        // perform() calls back into setValue without the undo manager.
        undoManager->perform (new SliderPackAction (this, index, oldValue, value, notification));
        return;
    }

    {
        SimpleReadWriteLock::ScopedWriteLock sl (lock, true);

        // The array may have shrunk since it was looked at.
        if (auto* a = values.getArray(); a != nullptr && juce::isPositiveAndBelow (index, a->size()))
            a->getReference (index) = (double) value;
        else
            return;
    }

    if (notification == juce::sendNotification)
        sendPooledChangeMessage();
}

void SliderPackData::swapInValues (juce::Array<juce::var>& newValues)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    if (auto* a = values.getArray())
        a->swapWith (newValues);
    else
        values = juce::var (newValues); // allocates under the lock only the first time
}

void SliderPackData::setNumSliders (int count)
{
    count = juce::jmax (0, count);

    juce::Array<juce::var> newValues;
    newValues.ensureStorageAllocated (count);

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);
        auto* old = values.getArray();
        const int numOld = old != nullptr ? old->size() : 0;

        for (int i = 0; i < count; ++i)
            newValues.add (i < numOld ? old->getReference (i) : juce::var (defaultValue));
    }

    swapInValues (newValues);
    sendChangeMessage();
}

void SliderPackData::setRange (double minValue, double maxValue, double newStepSize)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    sliderRange = juce::Range<double> (minValue, maxValue);
    stepSize = newStepSize;
}

juce::Range<double> SliderPackData::getRange() const noexcept
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return sliderRange;
}

double SliderPackData::getStepSize() const noexcept
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return stepSize;
}

void SliderPackData::setDefaultValue (double newDefault)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    defaultValue = newDefault;
}

double SliderPackData::getDefaultValue() const noexcept
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);
    return defaultValue;
}

juce::String SliderPackData::toBase64() const
{
    juce::MemoryOutputStream out;

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);

        if (auto* a = values.getArray())
            for (auto& v : *a)
                out.writeFloat ((float) (double) v);
    }

    return DataBase64::encode (out.getMemoryBlock());
}

void SliderPackData::fromBase64 (const juce::String& text)
{
    if (text.isEmpty())
        return;

    juce::MemoryBlock block;
    DataBase64::decode (text, block); // text that does not decode leaves an empty block

    const int numValues = (int) (block.getSize() / sizeof (float));
    juce::MemoryInputStream in (block, false);
    juce::Array<juce::var> newValues;
    newValues.ensureStorageAllocated (numValues);

    for (int i = 0; i < numValues; ++i)
        newValues.add ((double) in.readFloat());

    swapInValues (newValues);
}

} // namespace ovra
