/*
 * Keeps a resizable array of slider values in a juce::var and changes it while other threads read
 * it under the same spin lock. Single edits go through setValue, directly or by way of an undoable
 * action that calls it again. Whole-array changes build a new array first and hand it to
 * swapInValues, so writers are exclusive only for the exchange. Base64 text is decoded to floats
 * and passes through setValuesHeld, which limits count and range and reports what it altered. No
 * method calls another one that locks while it holds the lock itself.
 */
#include "vq_core/data/SliderPackData.h"

#include "vq_core/data/DataBase64.h"

#include <cmath>
#include <limits>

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
    // The undo manager can keep this action longer than the data lives, so the weak reference is
    // checked on each run; false reports the failure to the undo manager.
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
        // Passing false for the undo flag makes setValue write directly; true would record a new
        // action from inside an undo.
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
    // Nulls the outstanding weak references before the members are destroyed, so a surviving
    // SliderPackAction finds no data.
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

    // getArray gives null as long as the var holds no array, which is the state until the first
    // swapInValues.
    if (auto* a = values.getArray())
        if (juce::isPositiveAndBelow (index, a->size()))
            return (float) (double) a->getReference (index);

    return 0.0f;
}

double SliderPackData::holdToRange (double value) const noexcept
{
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    // This also catches both infinities, so positive infinity becomes the range's start, not its
    // end.
    if (! std::isfinite (value))
        return sliderRange.getStart();

    return sliderRange.clipValue (value);
}

juce::String SliderPackData::describeRangeHold() const
{
    const auto r = getRange();
    return "held to the range " + juce::String (r.getStart()) + " ... " + juce::String (r.getEnd());
}

bool SliderPackData::setValue (int index, float requested, juce::NotificationType notification, bool useUndoManager)
{
    float oldValue = 0.0f;
    const auto value = (float) holdToRange ((double) requested);
    // Compared as floats, so rounding alone doesn't count as held: with a range end of 0.1, the
    // float 0.1 is slightly above it as a double, is clipped, and converts back to the same float.
    // NaN differs from everything and counts as held.
    const bool held = value != requested;

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);
        auto* a = values.getArray();

        if (a == nullptr || ! juce::isPositiveAndBelow (index, a->size()))
            return false;

        oldValue = (float) (double) a->getReference (index);
    }

    // The read lock is already released here, which is necessary because the action re-enters
    // setValue and takes the write side on this same thread.
    if (useUndoManager && undoManager != nullptr)
    {
        // perform() calls back into setValue without the undo manager.
        undoManager->perform (new SliderPackAction (this, index, oldValue, value, notification));
        return held;
    }

    {
        SimpleReadWriteLock::ScopedWriteLock sl (lock, true);

        // The array may have shrunk since it was looked at.
        if (auto* a = values.getArray(); a != nullptr && juce::isPositiveAndBelow (index, a->size()))
            a->getReference (index) = (double) value;
        else
            return held;
    }

    if (notification == juce::sendNotification)
        sendPooledChangeMessage();

    return held;
}

void SliderPackData::swapInValues (juce::Array<juce::var>& newValues)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    // The exchange leaves the previous elements in the caller's array, so they are freed after the
    // lock is released.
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
    // Fetched before the lock below is taken: a nested read would wait forever if a writer claimed
    // the lock in between.
    const auto newSliderValue = holdToRange (getDefaultValue());

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);
        auto* old = values.getArray();
        const int numOld = old != nullptr ? old->size() : 0;

        // Growing from 4 to 6 copies sliders 0 to 3 and gives 4 and 5 the default; shrinking drops
        // the tail.
        for (int i = 0; i < count; ++i)
            newValues.add (i < numOld ? old->getReference (i) : juce::var (newSliderValue));
    }

    swapInValues (newValues);
    sendChangeMessage();
}

void SliderPackData::setRange (double minValue, double maxValue, double newStepSize)
{
    // Both bounds and the step change together, so no reader sees a new start with an old end.
    // Values already stored are not clipped again.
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

    // Encoding works on the copied bytes, after the lock is released, so writers wait only for the
    // copy.
    return DataBase64::encode (out.getMemoryBlock());
}

juce::Result SliderPackData::fromBase64 (const juce::String& text)
{
    if (text.isEmpty())
        return juce::Result::ok();

    juce::MemoryBlock block;

    // The decoder checks the byte count against the characters present before it allocates.
    if (! DataBase64::decode (text, block))
        return juce::Result::fail ("the stored slider values do not decode and are not restored");

    // Whole floats only: 10 bytes give 2 values and the last 2 bytes are ignored.
    const auto numStored = block.getSize() / sizeof (float);
    const int numRead = (int) juce::jmin (numStored, (size_t) maxNumSliders);
    juce::MemoryInputStream in (block, false);
    juce::Array<double> stored;
    stored.ensureStorageAllocated (numRead);

    // Only the values that can be kept are read; the count says how many more there were.
    for (int i = 0; i < numRead; ++i)
        stored.add ((double) in.readFloat());

    return setValuesHeld (stored, (int) juce::jmin (numStored, (size_t) std::numeric_limits<int>::max()), "stored values");
}

juce::Result SliderPackData::setValuesHeld (const juce::Array<double>& offered, int numOffered, const juce::String& what)
{
    const int count = juce::jlimit (0, maxNumSliders, offered.size());
    // A copy taken before locking, for the same reason that the default is read below as a plain
    // member: the getters would lock again.
    const auto range = getRange();
    int numRefused = 0, numHeld = 0;
    juce::Array<juce::var> newValues;
    newValues.ensureStorageAllocated (count);

    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);
        auto* old = values.getArray();
        const int numOld = old != nullptr ? old->size() : 0;

        for (int i = 0; i < count; ++i)
        {
            // With range 0 to 1 and old values 0.2 and 0.4, offering 0.5, NaN and 3 stores 0.5,
            // 0.4 and 1, with one refused and one held.
            const double v = offered.getUnchecked (i);

            if (std::isfinite (v))
            {
                const auto inRange = range.clipValue (v);
                numHeld += inRange != v ? 1 : 0;
                newValues.add (inRange);
                continue;
            }

            ++numRefused;
            newValues.add (i < numOld ? old->getReference (i) : juce::var (defaultValue));
        }
    }

    swapInValues (newValues);

    juce::String held;

    // Uses the source's count, since the array may already be cut: 150 stored floats arrive as 128
    // but are reported as 150.
    if (numOffered > maxNumSliders)
        held << numOffered << " " << what << " held to " << maxNumSliders << " sliders";

    if (numRefused > 0)
        held << (held.isEmpty() ? "" : "; ") << numRefused << " values that are not finite numbers keep the old value";

    if (numHeld > 0)
        held << (held.isEmpty() ? "" : "; ") << numHeld << " values " << describeRangeHold();

    // A failure here is only a report; the new values are already in place.
    return held.isEmpty() ? juce::Result::ok() : juce::Result::fail (held);
}

} // namespace ovra
