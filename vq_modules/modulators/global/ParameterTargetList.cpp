/*
 * Keeps a bounded list of attributes that a modulator drives and writes the modulator's value onto
 * them, mapped to each target's range. The first numTargets slots of the array are in use, the
 * rest are blank. A target arrives through addParameterTarget with its processor known, or from a
 * stored state with only an id, which resolveParameterTargets later turns into a processor.
 * Changes to the list take the audio lock first and editLock second. applyParameterTargets does
 * the writing and remembers the last result of each target, so an unchanged value costs no
 * attribute call.
 */
#include "vq_modules/modulators/global/ParameterTargetList.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>

namespace ovra
{
namespace
{
const juce::Identifier targetsId ("ParameterTargets");
const juce::Identifier targetId ("Target");
const juce::Identifier processorIdId ("ProcessorId");
const juce::Identifier parameterIndexId ("ParameterIndex");
const juce::Identifier minId ("Min");
const juce::Identifier maxId ("Max");
} // namespace

ParameterTargetList::ParameterTargetList (Processor& o) : ModulatorParameterTargets (o.getMainController()), owner (o) {}

ParameterTargetList::~ParameterTargetList() = default;

// Compares pointers, so a restored target that still waits for its processor is not found by its
// attribute. Callers rule out a null p first, since null would match such a waiting target.
int ParameterTargetList::indexOf (const Processor* p, int attributeIndex) const noexcept
{
    for (int i = 0; i < numTargets; ++i)
        if (targets[(size_t) i].processor == p && targets[(size_t) i].attribute == attributeIndex)
            return i;

    return -1;
}

void ParameterTargetList::removeAt (int index)
{
    const LockHelpers::SafeLock sl (owner.getMainController(), LockHelpers::AudioLock);
    const juce::SpinLock::ScopedLockType edit (editLock);

    // Keeps the used slots contiguous and in order: removing slot 1 of 4 moves slots 2 and 3 down
    // to 1 and 2, then slot 3 is blanked.
    for (int i = index; i + 1 < numTargets; ++i)
        targets[(size_t) i] = targets[(size_t) i + 1];

    targets[(size_t) --numTargets] = Target();
}

void ParameterTargetList::writeToConsole (const juce::String& message) const
{
    if (auto* mc = owner.getMainController())
        mc->writeToConsole (owner.getId() + ": " + message);
}

juce::Result ParameterTargetList::addParameterTarget (Processor* p, int attributeIndex, float minimum, float maximum)
{
    if (p == nullptr)
        return juce::Result::fail ("No processor to drive");

    if (p == &owner)
        return juce::Result::fail ("A modulator can't drive its own attributes");

    if (! juce::isPositiveAndBelow (attributeIndex, getNumAttributes (p)))
        return juce::Result::fail (p->getId() + " has no attribute " + juce::String (attributeIndex));

    if (! std::isfinite (minimum) || ! std::isfinite (maximum))
        return juce::Result::fail ("The range of a target must be finite");

    // A fresh Target has written set to false, so giving an existing target a new range also makes
    // the next applyParameterTargets write, even if the result is the same.
    Target t;
    t.processorId = p->getId();
    t.processor = p;
    t.attribute = attributeIndex;
    t.minimum = minimum;
    t.maximum = maximum;

    const int existing = indexOf (p, attributeIndex);

    // A full list still takes a new range for an attribute it already drives, as that needs no new
    // slot.
    if (existing < 0 && numTargets == maxTargets)
        return juce::Result::fail ("A modulator drives at most " + juce::String (maxTargets) + " attributes");

    const LockHelpers::SafeLock sl (owner.getMainController(), LockHelpers::AudioLock);
    const juce::SpinLock::ScopedLockType edit (editLock);
    targets[(size_t) (existing >= 0 ? existing : numTargets++)] = t;
    return juce::Result::ok();
}

bool ParameterTargetList::removeParameterTarget (const Processor* p, int attributeIndex)
{
    const int i = p != nullptr ? indexOf (p, attributeIndex) : -1;

    if (i < 0)
        return false;

    removeAt (i);
    return true;
}

void ParameterTargetList::clearParameterTargets()
{
    const LockHelpers::SafeLock sl (owner.getMainController(), LockHelpers::AudioLock);
    const juce::SpinLock::ScopedLockType edit (editLock);

    for (auto& t : targets)
        t = Target();

    numTargets = 0;
}

int ParameterTargetList::getNumParameterTargets() const
{
    const juce::SpinLock::ScopedLockType edit (editLock);
    return numTargets;
}

bool ParameterTargetList::hasParameterTarget (const Processor* p, int attributeIndex) const
{
    const juce::SpinLock::ScopedLockType edit (editLock);
    return p != nullptr && indexOf (p, attributeIndex) >= 0;
}

void ParameterTargetList::parameterTargetIsBeingDestroyed (const Processor& p)
{
    // Runs backwards because removeAt shifts the later targets down; counting up would skip the
    // one after each removal.
    for (int i = numTargets; --i >= 0;)
        if (targets[(size_t) i].processor == &p)
            removeAt (i);
}

void ParameterTargetList::applyParameterTargets (float value) noexcept
{
    // A value that is not finite is dropped, so the driven attributes keep what was written last.
    if (! std::isfinite (value))
        return;

    const float v = juce::jlimit (0.0f, 1.0f, value);

    for (int i = 0; i < numTargets; ++i)
    {
        auto& t = targets[(size_t) i];

        if (t.processor == nullptr)
            continue;

        // With a range of 200 to 1000, a value of 0.25 gives 400. A minimum above the maximum also
        // works and inverts the direction.
        const float out = t.minimum + v * (t.maximum - t.minimum);

        // lastWritten alone is not enough: it starts at 0, so a first result of 0 would pass for
        // already written.
        if (t.written && out == t.lastWritten)
            continue;

        t.lastWritten = out;
        t.written = true;
        t.processor->setAttribute (t.attribute, out, juce::sendNotificationAsync);
    }
}

void ParameterTargetList::exportParameterTargets (juce::ValueTree& modulatorState) const
{
    if (numTargets == 0)
        return;

    juce::ValueTree list (targetsId);

    // Targets still waiting for their processor are stored too, by the id they came with, so
    // saving early does not lose them.
    for (int i = 0; i < numTargets; ++i)
    {
        const auto& t = targets[(size_t) i];
        juce::ValueTree e (targetId);
        e.setProperty (processorIdId, t.processorId, nullptr);
        e.setProperty (parameterIndexId, t.attribute, nullptr);
        e.setProperty (minId, t.minimum, nullptr);
        e.setProperty (maxId, t.maximum, nullptr);
        list.appendChild (e, nullptr);
    }

    modulatorState.appendChild (list, nullptr);
}

void ParameterTargetList::restoreParameterTargets (const juce::ValueTree& modulatorState)
{
    // Clearing comes first, so a state without the child leaves an empty list.
    clearParameterTargets();

    const auto list = modulatorState.getChildWithName (targetsId);
    int refused = 0;

    for (const auto& e : list)
    {
        if (! e.hasType (targetId))
            continue;

        const auto id = e[processorIdId].toString();
        // Read as double so that the limits below see the stored number before it is narrowed:
        // 1.0e39 is finite as a double but not as a float.
        const double minimum = e[minId], maximum = e[maxId];
        // The range test on the index is negated as a whole, so that a NaN fails it as well and
        // never reaches the cast to int.
        const double index = e[parameterIndexId];

        // The attribute itself is checked against the processor once it is found.
        if (id.isEmpty() || ! std::isfinite (minimum) || ! std::isfinite (maximum) || std::abs (minimum) > 3.0e38
            || std::abs (maximum) > 3.0e38 || ! (index >= 0.0 && index < 100000.0) || numTargets == maxTargets)
        {
            ++refused;
            continue;
        }

        Target t;
        t.processorId = id;
        t.attribute = (int) index;
        t.minimum = (float) minimum;
        t.maximum = (float) maximum;

        const LockHelpers::SafeLock sl (owner.getMainController(), LockHelpers::AudioLock);
        const juce::SpinLock::ScopedLockType edit (editLock);
        targets[(size_t) numTargets++] = t;
    }

    if (refused > 0)
        writeToConsole (juce::String (refused) + " stored parameter target(s) left out: no processor id, a range that is not finite, an attribute index out of range or more than "
                        + juce::String (maxTargets) + " targets");

    if (numTargets == 0)
        return;

    // The processors named may be restored after this one: they are looked for once the restore
    // is over, on the message thread (and again whenever the container's chain changes).
    juce::WeakReference<Processor> self (&owner);

    // The call runs later, when the modulator may be gone; the weak reference then gives null and
    // nothing is resolved.
    juce::MessageManager::callAsync ([self]
    {
        if (auto* list = dynamic_cast<ParameterTargetList*> (self.get()))
            list->resolveParameterTargets();
    });
}

void ParameterTargetList::resolveParameterTargets()
{
    auto* mc = owner.getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return;

    // Backwards, since removeAt moves the later entries. After a removal t refers to a slot with
    // other contents, hence the continue.
    for (int i = numTargets; --i >= 0;)
    {
        auto& t = targets[(size_t) i];

        if (t.processor != nullptr)
            continue;

        auto* p = ProcessorTreeOperations::findProcessorWithId (root, t.processorId);

        if (p == nullptr)
            continue;

        // indexOf can only match a target that is already resolved. As the loop starts at the end,
        // the last of several stored targets on one attribute is kept.
        if (p == &owner || ! juce::isPositiveAndBelow (t.attribute, getNumAttributes (p)) || indexOf (p, t.attribute) >= 0)
        {
            writeToConsole ("the stored parameter target " + t.processorId + " " + juce::String (t.attribute) + " is left out: "
                            + (p == &owner ? "a modulator can't drive itself" : indexOf (p, t.attribute) >= 0 ? "a second target on one attribute" : "no such attribute"));
            removeAt (i);
            continue;
        }

        const LockHelpers::SafeLock sl (mc, LockHelpers::AudioLock);
        const juce::SpinLock::ScopedLockType edit (editLock);
        t.processor = p;
    }
}
} // namespace ovra
