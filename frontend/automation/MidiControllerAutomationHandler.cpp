#include "frontend/automation/MidiControllerAutomationHandler.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

namespace ovra
{
namespace
{
// Enough for a dense block of MIDI, so that the scratch copy does not grow on the audio thread.
constexpr int scratchReserveBytes = 4096;
} // namespace

MidiControllerAutomationHandler::MidiControllerAutomationHandler (MainController& m) : mc (m), mpeData (m)
{
    scratchBuffer.ensureSize (scratchReserveBytes);
}

MidiControllerAutomationHandler::~MidiControllerAutomationHandler() = default;

juce::ValueTree MidiControllerAutomationHandler::exportAsValueTree() const
{
    juce::ValueTree v ("MidiAutomation");

    for (int cc = 0; cc < numControllers; ++cc)
    {
        for (const auto& a : automationData[cc])
        {
            auto* p = a.processor.get();

            if (p == nullptr || ! a.used)
                continue;

            juce::ValueTree child ("Controller");
            child.setProperty ("Controller", cc, nullptr);
            child.setProperty ("Processor", p->getId(), nullptr);
            child.setProperty ("MacroIndex", a.macroIndex, nullptr);
            child.setProperty ("Start", a.parameterRange.start, nullptr);
            child.setProperty ("End", a.parameterRange.end, nullptr);
            child.setProperty ("Skew", a.parameterRange.skew, nullptr);
            child.setProperty ("Interval", a.parameterRange.interval, nullptr);
            child.setProperty ("Attribute", a.attribute, nullptr);
            child.setProperty ("Inverted", a.inverted, nullptr);
            v.addChild (child, -1, nullptr);
        }
    }

    return v;
}

void MidiControllerAutomationHandler::restoreFromValueTree (const juce::ValueTree& v)
{
    if (! v.hasType ("MidiAutomation"))
        return;

    clear();

    auto* root = static_cast<Processor*> (mc.getMainSynthChain());

    for (const auto& child : v)
    {
        const int cc = child.getProperty ("Controller", -1);

        if (! juce::isPositiveAndBelow (cc, numControllers))
            continue;

        auto* p = ProcessorTreeOperations::findProcessorWithId (root, child.getProperty ("Processor").toString());

        if (p == nullptr)
            continue;

        AutomationData a;
        a.processor = p;
        a.macroIndex = child.getProperty ("MacroIndex", -1);
        a.attribute = child.getProperty ("Attribute", -1);
        a.inverted = child.getProperty ("Inverted", false);
        a.parameterRange = juce::NormalisableRange<double> ((double) child.getProperty ("Start", 0.0),
                                                            (double) child.getProperty ("End", 1.0),
                                                            (double) child.getProperty ("Interval", 0.0),
                                                            (double) child.getProperty ("Skew", 1.0));
        addMidiControlledParameter (cc, a);
    }
}

void MidiControllerAutomationHandler::clear()
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    for (auto& list : automationData)
        list.clearQuick();

    unlearnedData = AutomationData();
    waitingToLearn.store (false);
    anyAssigned.store (false);
}

void MidiControllerAutomationHandler::addMidiControlledParameter (int controllerNumber, const AutomationData& data)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return;

    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    automationData[controllerNumber].add (data);
    anyAssigned.store (true);
}

void MidiControllerAutomationHandler::setUnlearnedParameter (const AutomationData& data)
{
    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);
    unlearnedData = data;
    waitingToLearn.store (true);
}

void MidiControllerAutomationHandler::learnControllerNumber (int controllerNumber)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return;

    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    lastLearned.store (controllerNumber);
    automationData[controllerNumber].add (unlearnedData);
    unlearnedData = AutomationData();
    waitingToLearn.store (false);
    anyAssigned.store (true);
}

int MidiControllerAutomationHandler::getNumAssignments (int controllerNumber) const noexcept
{
    return juce::isPositiveAndBelow (controllerNumber, numControllers) ? automationData[controllerNumber].size() : 0;
}

void MidiControllerAutomationHandler::handleParameterData (juce::MidiBuffer& buffer) noexcept
{
    if (buffer.isEmpty() || ! (anyAssigned.load() || waitingToLearn.load()))
        return;

    scratchBuffer.clear();

    for (const auto metadata : buffer)
    {
        bool consumed = false;

        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xF0) == 0xB0)
        {
            const int number = metadata.data[1] & 0x7F;
            const int value = metadata.data[2] & 0x7F;

            // A controller learned now applies from the next block on.
            const int numEntries = automationData[number].size();

            if (waitingToLearn.load())
                learnControllerNumber (number);

            for (int i = 0; i < numEntries; ++i)
            {
                auto& a = automationData[number].getReference (i);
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

                double v = (double) value / 127.0;

                if (a.inverted)
                    v = 1.0 - v;

                const auto newValue = (float) a.parameterRange.snapToLegalValue (a.parameterRange.convertFrom0to1 (v));

                if (newValue != a.lastValue)
                {
                    // The interface hears of it through the pooled change message: a direct
                    // asynchronous message would post to the system queue from the audio thread.
                    p->setAttribute (a.attribute, newValue, juce::dontSendNotification);
                    p->sendPooledChangeMessage();
                    a.lastValue = newValue;
                }
            }
        }

        if (! consumed)
            scratchBuffer.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    buffer.clear();

    for (const auto metadata : scratchBuffer)
        if (metadata.samplePosition >= 0)
            buffer.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}
} // namespace ovra
