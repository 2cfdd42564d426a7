#include "frontend/automation/MidiControllerAutomationHandler.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/ControlAttributes.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>
#include <optional>
#include <set>
#include <tuple>

namespace ovra
{
namespace
{
// Enough for a dense block of MIDI, so that the scratch copy does not grow on the audio thread.
constexpr int scratchReserveBytes = 4096;

/** How many attributes a processor has. A script processor's are its controls (after its own
    attributes), which the names it registered as a plain processor do not list. */
int numberOfAttributes (const Processor& p)
{
    int n = p.getNumParameters();

    if (auto* s = dynamic_cast<const ControlAttributes*> (&p))
        n = juce::jmax (n, s->getNumControlAttributes());

    return n;
}

/** The values an attribute takes, and the part of them it is meant to move through. */
struct TargetRange
{
    juce::Range<double> whole, sweep;
};

/** A script control's "min" to "max" (both), any other attribute the range its processor states;
    nothing when the processor has no such attribute. */
std::optional<TargetRange> targetRangeOf (const Processor& p, int attribute)
{
    if (! juce::isPositiveAndBelow (attribute, numberOfAttributes (p)))
        return std::nullopt;

    if (auto* s = dynamic_cast<const ControlAttributes*> (&p))
        if (const auto range = s->getControlRange (attribute))
            return TargetRange { *range, *range };

    const auto r = p.getAttributeRange (attribute);
    return TargetRange { { r.minimum, r.maximum }, { r.sweepMinimum, r.sweepMaximum } };
}
} // namespace

MidiControllerAutomationHandler::MidiControllerAutomationHandler (MainController& m)
    : mc (m), lists (std::make_unique<MappingLists>()), mpeData (m)
{
    scratchBuffer.ensureSize (scratchReserveBytes);
    setHandler (m.getGlobalUIUpdater());

    // The kill-state handler (and with it the audio lock's bookkeeping) does not exist yet.
    reserveForLearning();
}

MidiControllerAutomationHandler::~MidiControllerAutomationHandler() = default;

void MidiControllerAutomationHandler::postChangeMessage()
{
    // Pooled: the controller routine completes learning on the audio thread.
    sendPooledChangeMessage();
}

//======================================================================================== mapping state

juce::ValueTree MidiControllerAutomationHandler::AutomationData::exportAsValueTree() const
{
    juce::ValueTree child ("Controller");
    auto* p = processor.get();
    child.setProperty ("Controller", ccNumber, nullptr);
    child.setProperty ("Processor", p != nullptr ? p->getId() : juce::String(), nullptr);
    child.setProperty ("MacroIndex", macroIndex, nullptr);
    child.setProperty ("Start", parameterRange.start, nullptr);
    child.setProperty ("End", parameterRange.end, nullptr);
    child.setProperty ("FullStart", fullRange.start, nullptr);
    child.setProperty ("FullEnd", fullRange.end, nullptr);
    child.setProperty ("Skew", parameterRange.skew, nullptr);
    child.setProperty ("Interval", parameterRange.interval, nullptr);
    auto attributeText = p != nullptr ? p->getIdentifierForParameterIndex (attribute).toString() : juce::String();

    if (attributeText.isEmpty())
        attributeText = unresolvedAttribute;

    child.setProperty ("Attribute", attributeText, nullptr);
    child.setProperty ("Inverted", inverted, nullptr);
    return child;
}

void MidiControllerAutomationHandler::AutomationData::restoreFromValueTree (const juce::ValueTree& v)
{
    ccNumber = v.getProperty ("Controller", 1);

    Processor* p = nullptr;

    if (mc != nullptr)
        p = ProcessorTreeOperations::findProcessorWithId (mc->getMainSynthChain(), v.getProperty ("Processor").toString());

    processor = p;
    macroIndex = v.getProperty ("MacroIndex", 0);

    // An attribute is stored by its identifier; only all-digit text is an index (texts of
    // earlier versions). An identifier with a digit in it ("Detune1") is still a name.
    const auto text = v.getProperty ("Attribute", juce::String (attribute)).toString();
    const bool isIndex = text.isNotEmpty() && text.containsOnly ("0123456789");
    unresolvedAttribute = {};

    if (! isIndex && p != nullptr)
    {
        for (int i = 0, n = numberOfAttributes (*p); i < n; ++i)
        {
            if (p->getIdentifierForParameterIndex (i).toString() == text)
            {
                attribute = i;
                break;
            }
        }

        if (attribute < 0)
            unresolvedAttribute = text;
    }
    else
    {
        attribute = text.getIntValue();
    }

    // A stored range is outside data: a skew that is not above 0 (a NaN for every controller
    // value) or an interval that is negative or not finite keeps the neutral value.
    auto finiteOr = [&v] (const char* key, double fallback)
    {
        const double x = v.getProperty (key, fallback);
        return std::isfinite (x) ? x : fallback;
    };

    double skew = finiteOr ("Skew", parameterRange.skew);
    double interval = finiteOr ("Interval", parameterRange.interval);

    if (! (skew > 0.0))
        skew = 1.0;

    if (interval < 0.0)
        interval = 0.0;

    const double storedStart = v.getProperty ("Start", 0.0);
    const double storedEnd = v.getProperty ("End", 0.0);
    const auto target = p != nullptr && macroIndex < 0 ? targetRangeOf (*p, attribute) : std::nullopt;

    if (target.has_value())
    {
        // The controller sweeps a part of what the target takes, never more: the target's range
        // is the full range, and a stored one is held inside it.
        const auto full = target->whole;
        juce::String refusal;
        double start = storedStart, end = storedEnd;

        if (! std::isfinite (start) || ! std::isfinite (end))
            refusal = "is not finite";
        else if (! (end > start))
            refusal = "is empty or reversed";
        else
        {
            start = full.clipValue (start);
            end = full.clipValue (end);

            if (! (end > start))
                refusal = "lies outside";
        }

        const auto describe = [] (double a, double b) { return juce::String (a) + " .. " + juce::String (b); };
        const auto mapping = "The learned controller " + juce::String (ccNumber) + " of \"" + p->getId() + "\" ("
                             + p->getIdentifierForParameterIndex (attribute).toString() + "): the stored range "
                             + describe (storedStart, storedEnd);

        if (refusal.isNotEmpty())
        {
            // The range the attribute is meant to move through, which for most is all it takes
            // (a synth's gain holds up to +24 dB but sweeps from silence to unity).
            const auto sweep = target->sweep;
            start = sweep.getStart();
            end = sweep.getEnd();

            if (mc != nullptr)
                mc->writeToConsole (mapping + " " + refusal + (refusal == "lies outside" ? " " + describe (full.getStart(), full.getEnd()) : juce::String())
                                    + " and was refused; it sweeps " + (sweep == full ? "the whole range " : "the attribute's range ")
                                    + describe (start, end));
        }
        else if ((start != storedStart || end != storedEnd) && mc != nullptr)
        {
            mc->writeToConsole (mapping + " reaches beyond " + describe (full.getStart(), full.getEnd()) + " and was held to " + describe (start, end));
        }

        // A step wider than the swept range snaps every controller value to the range's start
        // (controller 127 would drive the target to its lowest value): it is refused.
        if (interval > end - start)
        {
            if (mc != nullptr)
                mc->writeToConsole (mapping + ": the stored interval " + juce::String (interval) + " is wider than the range "
                                    + describe (start, end) + " and was refused; the controller moves without steps");

            interval = 0.0;
        }

        parameterRange = juce::NormalisableRange<double> (start, end, interval, skew, false);
        fullRange = juce::NormalisableRange<double> (full.getStart(), full.getEnd(), interval, skew, false);
    }
    else
    {
        // No target to hold it to (a macro slot, a processor that is not there): only what
        // cannot be a number goes.
        const double start = std::isfinite (storedStart) ? storedStart : 0.0;
        const double end = std::isfinite (storedEnd) ? storedEnd : 0.0;
        const double fullStart = finiteOr ("FullStart", start);
        const double fullEnd = finiteOr ("FullEnd", end);

        // The fields one by one: NormalisableRange's constructor refuses an empty range, which a
        // macro mapping may well store.
        parameterRange.start = start;
        parameterRange.end = end;
        parameterRange.interval = interval;
        parameterRange.skew = skew;
        parameterRange.symmetricSkew = false;
        fullRange = parameterRange;
        fullRange.start = fullStart;
        fullRange.end = fullEnd;
    }

    used = true;
    inverted = v.getProperty ("Inverted", false);
}

//============================================================================================== state

juce::ValueTree MidiControllerAutomationHandler::exportAsValueTree() const
{
    juce::ValueTree v ("MidiAutomation");

    // The audio thread writes the last values of the mappings it drives.
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    for (int cc = 0; cc < numControllers; ++cc)
    {
        for (const auto& a : (*lists)[(size_t) cc])
        {
            if (a.processor.get() == nullptr || ! a.used)
                continue;

            auto copy = a;
            copy.ccNumber = cc;
            v.addChild (copy.exportAsValueTree(), -1, nullptr);
        }
    }

    return v;
}

void MidiControllerAutomationHandler::restoreFromValueTree (const juce::ValueTree& v)
{
    if (! v.hasType ("MidiAutomation"))
        return;

    auto loaded = std::make_unique<MappingLists>();

    // A mapping is one processor's attribute on one controller: later duplicates go. Looked up in
    // a set, so that a state of many mappings restores in linear time.
    std::set<std::tuple<int, const Processor*, int>> present;

    for (const auto& child : v)
    {
        AutomationData a;
        a.mc = &mc;
        a.restoreFromValueTree (child);

        const int cc = child.getProperty ("Controller", 1);

        if (! juce::isPositiveAndBelow (cc, numControllers))
            continue;

        if (present.emplace (cc, a.processor.get(), a.attribute).second)
            (*loaded)[(size_t) cc].add (a);
    }

    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
        lists.swap (loaded);
        pending = AutomationData();
        learningPending.store (false);
        reserveForLearning();
    }

    loaded.reset();
    postChangeMessage();
    refreshMappingsActive();
}

void MidiControllerAutomationHandler::clear()
{
    auto empty = std::make_unique<MappingLists>();

    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
        lists.swap (empty);
        pending = AutomationData();
        learningPending.store (false);
        anyMappingActive.store (false);
        reserveForLearning();
    }
}

void MidiControllerAutomationHandler::reserveForLearning()
{
    for (auto& list : *lists)
        list.ensureStorageAllocated (list.size() + 1);
}

//============================================================================================ learning

void MidiControllerAutomationHandler::startLearning (Processor* p, int attributeIndex, juce::NormalisableRange<double> range, int macroIndex)
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    reserveForLearning();
    pending = AutomationData();
    pending.mc = &mc;
    pending.processor = p;
    pending.attribute = attributeIndex;
    pending.parameterRange = range;
    pending.fullRange = range;
    pending.macroIndex = macroIndex;
    pending.used = true;
    learningPending.store (true);
}

void MidiControllerAutomationHandler::stopLearning()
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    pending = AutomationData();
    learningPending.store (false);
}

bool MidiControllerAutomationHandler::isLearningActive (const Processor* p, int attributeIndex) const
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    return learningPending.load() && pending.processor.get() == p && pending.attribute == attributeIndex;
}

void MidiControllerAutomationHandler::assignLearnedController (int controllerNumber)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return;

    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

        if (! learningPending.load())
            return;

        // startLearning made room, so this append does not allocate on the audio thread.
        pending.ccNumber = controllerNumber;
        (*lists)[(size_t) controllerNumber].add (pending);
        pending = AutomationData();
        learningPending.store (false);
        anyMappingActive.store (true);
    }

    postChangeMessage();
}

void MidiControllerAutomationHandler::addMidiControlledParameter (int controllerNumber, const AutomationData& data)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return;

    auto copy = data;
    copy.mc = &mc;
    copy.ccNumber = controllerNumber;
    copy.used = true;

    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
        (*lists)[(size_t) controllerNumber].add (copy);
        reserveForLearning();
        anyMappingActive.store (true);
    }

    postChangeMessage();
}

void MidiControllerAutomationHandler::removeMapping (Processor* p, int attributeIndex, juce::NotificationType n)
{
    AutomationData key;
    key.processor = p;
    key.attribute = attributeIndex;

    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

        for (auto& list : *lists)
            list.removeAllInstancesOf (key);
    }

    refreshMappingsActive();

    if (n == juce::sendNotification)
        postChangeMessage();
}

void MidiControllerAutomationHandler::refreshMappingsActive()
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    bool any = false;

    for (auto& list : *lists)
        for (auto& a : list)
            any = any || a.used;

    anyMappingActive.store (any);
}

int MidiControllerAutomationHandler::getMidiControllerNumber (const Processor* p, int attributeIndex) const
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    for (int cc = 0; cc < numControllers; ++cc)
        for (auto& a : (*lists)[(size_t) cc])
            if (a.processor.get() == p && a.attribute == attributeIndex)
                return cc;

    return -1;
}

int MidiControllerAutomationHandler::getNumMappings() const
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    int n = 0;

    for (auto& list : *lists)
        n += list.size();

    return n;
}

MidiControllerAutomationHandler::AutomationData* MidiControllerAutomationHandler::findMappingAt (int index) const noexcept
{
    if (index < 0)
        return nullptr;

    for (auto& list : *lists)
    {
        if (index < list.size())
            return &list.getReference (index);

        index -= list.size();
    }

    return nullptr;
}

MidiControllerAutomationHandler::AutomationData MidiControllerAutomationHandler::getMappingAt (int index) const
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    if (auto* a = findMappingAt (index))
        return *a;

    return {};
}

bool MidiControllerAutomationHandler::setMappingRangeAt (int index, juce::NormalisableRange<double> range)
{
    if (! std::isfinite (range.start) || ! std::isfinite (range.end) || ! std::isfinite (range.interval)
        || ! (range.skew > 0.0) || ! std::isfinite (range.skew))
        return false;

    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    if (auto* a = findMappingAt (index))
    {
        a->parameterRange = range;
        return true;
    }

    return false;
}

bool MidiControllerAutomationHandler::setMappingInvertedAt (int index, bool shouldBeInverted)
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    if (auto* a = findMappingAt (index))
    {
        a->inverted = shouldBeInverted;
        return true;
    }

    return false;
}

int MidiControllerAutomationHandler::getNumAssignments (int controllerNumber) const noexcept
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    return juce::isPositiveAndBelow (controllerNumber, numControllers) ? (*lists)[(size_t) controllerNumber].size() : 0;
}

//================================================================================ controller routine

void MidiControllerAutomationHandler::handleParameterData (juce::MidiBuffer& buffer) noexcept
{
    if (buffer.isEmpty() || ! (anyMappingActive.load() || learningPending.load()))
        return;

    scratchBuffer.clear();
    bool anyConsumed = false;

    for (const auto metadata : buffer)
    {
        bool consumed = false;

        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xF0) == 0xB0)
        {
            const int number = metadata.data[1] & 0x7F;
            const int value = metadata.data[2] & 0x7F;

            // The controller that arrives while learning is bound and acts on this very message.
            if (learningPending.load())
                assignLearnedController (number);

            auto& list = (*lists)[(size_t) number];

            for (auto& a : list)
            {
                auto* p = a.processor.get();

                if (! a.used || p == nullptr)
                    continue;

                consumed = true;

                if (a.macroIndex >= 0)
                {
                    if (auto* chain = mc.getMainSynthChain())
                    {
                        if (auto* macro = chain->getMacroControlData (a.macroIndex))
                            macro->setValue ((float) value);

                        chain->sendPooledChangeMessage();
                    }

                    continue;
                }

                double e = (double) value / 127.0;

                if (a.inverted)
                    e = 1.0 - e;

                const auto newValue = (float) a.parameterRange.snapToLegalValue (a.parameterRange.convertFrom0to1 (e));

                if (newValue != a.lastValue)
                {
                    // The interface hears of it through the pooled change message: a direct
                    // asynchronous message would post to the system queue from the audio thread.
                    p->setInternalAttribute (a.attribute, newValue);
                    p->sendPooledChangeMessage();
                    a.lastValue = newValue;
                }
            }
        }

        if (consumed)
            anyConsumed = true;
        else
            scratchBuffer.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    if (! anyConsumed)
        return;

    // Copied back rather than swapped: the host's buffer keeps its storage (it only shrinks
    // here) and the scratch buffer keeps the room reserved for it.
    buffer.clear();

    for (const auto metadata : scratchBuffer)
        buffer.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}
} // namespace ovra
