#include "frontend/automation/MidiControllerAutomationHandler.h"

namespace ovra
{
MidiControllerAutomationHandler::MPEData::Listener::~Listener() { masterReference.clear(); }

MidiControllerAutomationHandler::MPEData::MPEData (MainController& m) : mc (m) {}
MidiControllerAutomationHandler::MPEData::~MPEData() = default;

juce::ValueTree MidiControllerAutomationHandler::MPEData::exportAsValueTree() const
{
    juce::ValueTree v ("MPEData");
    v.setProperty ("Enabled", isMpeEnabled(), nullptr);
    return v;
}

void MidiControllerAutomationHandler::MPEData::restoreFromValueTree (const juce::ValueTree& v)
{
    setMpeMode ((bool) v.getProperty ("Enabled", false));
}

void MidiControllerAutomationHandler::MPEData::reset() { setMpeMode (false); }

void MidiControllerAutomationHandler::MPEData::setMpeMode (bool shouldBeOn)
{
    mpeEnabled.store (shouldBeOn);

    const juce::ScopedLock sl (listenerLock);

    for (auto& l : listeners)
        if (auto* p = l.get())
            p->mpeModeChanged (shouldBeOn);
}

void MidiControllerAutomationHandler::MPEData::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
    l->mpeModeChanged (isMpeEnabled());
}

void MidiControllerAutomationHandler::MPEData::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

void MidiControllerAutomationHandler::MPEData::sendModulatorListChangeMessage()
{
    const juce::ScopedLock sl (listenerLock);

    for (auto& l : listeners)
        if (auto* p = l.get())
            p->mpeModulatorAmountChanged();
}

MidiControllerAutomationHandler::MidiControllerAutomationHandler (MainController& m) : mc (m), mpeData (m) {}
MidiControllerAutomationHandler::~MidiControllerAutomationHandler() = default;

juce::ValueTree MidiControllerAutomationHandler::exportAsValueTree() const { return juce::ValueTree ("MidiAutomation"); }

void MidiControllerAutomationHandler::restoreFromValueTree (const juce::ValueTree&) {}

void MidiControllerAutomationHandler::clear() {}
} // namespace ovra
