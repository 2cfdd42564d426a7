/*
 * Implements the part that envelopes share: the two base attributes, their saved state and the
 * record of held keys. Attribute changes arrive from other threads through atomics, while note
 * events reach handleEvent, which tracks keys in monophonic mode and passes an all-notes-off on to
 * the inherited loop over the voices. Voice states and block computation are left to the concrete
 * envelope.
 */
#include "vq_core/modulation/EnvelopeModulator.h"

#include "vq_core/modulation/ModulationStateIds.h"

namespace ovra
{

EnvelopeModulator::EnvelopeModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m), Modulator (mc, id, voices), VoiceModulation (voices, m), TimeModulation (m)
{
    // Added in the order of the Parameters enum, so that a name's position matches its attribute
    // index.
    parameterNames.add (ModulationStateIds::Monophonic);
    parameterNames.add (ModulationStateIds::Retrigger);
}

EnvelopeModulator::~EnvelopeModulator()
{
    monophonicState.reset();
    states.clear();
}

bool EnvelopeModulator::wantsPlotterValues() const noexcept
{
    return isMonophonic() || currentVoice == lastStartedVoice;
}

float EnvelopeModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Monophonic: return isMonophonic() ? 1.0f : 0.0f;
        case Retrigger: return shouldRetrigger() ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float EnvelopeModulator::getDefaultValue (int index) const
{
    return index == Retrigger ? 1.0f : 0.0f;
}

void EnvelopeModulator::applyInternalAttribute (int index, float newValue)
{
    if (index == Monophonic)
    {
        // Stored before the notification, so a listener that asks isMonophonic() gets the new
        // value. Exactly 0.5 counts as off.
        monophonic.store (newValue > 0.5f);
        sendBypassListenerNotifications();
    }
    else if (index == Retrigger)
    {
        retrigger.store (newValue > 0.5f);
    }
}

void EnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Modulator::prepareToPlay (sampleRate, samplesPerBlock);
    prepareModulation (sampleRate);

    // An envelope's intensity takes effect at once.
    smoothedIntensity.reset (0);
    // Together with the zero-length ramp this undoes the 50 ms ramp prepareModulation has just set
    // up, so it must come after that call.
    smoothedIntensity.setCurrentAndTargetValue (smoothedIntensity.getTargetValue());
}

void EnvelopeModulator::handleEvent (const OvraEvent& e)
{
    if (isMonophonic())
    {
        const auto n = (size_t) e.getNoteNumber();

        if (e.isNoteOn())
        {
            // The bit guards the count: two note-ons for key 60 count once, so a single note-off
            // brings numHeldKeys back to 0.
            if (! heldKeys[n])
            {
                heldKeys.set (n);
                ++numHeldKeys;
            }
        }
        else if (e.isNoteOff())
        {
            if (heldKeys[n])
            {
                heldKeys.reset (n);
                numHeldKeys = (juce::uint8) juce::jmax (0, (int) numHeldKeys - 1);
            }
        }
        else if (e.isAllNotesOff())
        {
            heldKeys.reset();
            numHeldKeys = 0;
        }
    }

    // Runs in both modes, and after the monophonic branch has cleared the keys, so a stopVoice
    // that looks at them then finds none held.
    if (e.isAllNotesOff())
        allNotesOff();
}

void EnvelopeModulator::reset (int voiceIndex)
{
    // An older voice that ends must not blank the display of the newest one.
    if (voiceIndex == lastStartedVoice)
        setDisplayValue (0.0f);
}

juce::ValueTree EnvelopeModulator::exportAsValueTree() const
{
    auto v = Modulator::exportAsValueTree();
    v.setProperty (ModulationStateIds::Monophonic, isMonophonic() ? 1 : 0, nullptr);
    v.setProperty (ModulationStateIds::Retrigger, shouldRetrigger() ? 1 : 0, nullptr);

    // Gain mode ignores the bipolar flag when values are applied, so it is saved and restored for
    // the other modes only.
    if (getMode() != Mode::Gain)
        v.setProperty (ModulationStateIds::Bipolar, isBipolar(), nullptr);

    v.setProperty (ModulationStateIds::Intensity, getIntensity(), nullptr);
    return v;
}

void EnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);

    // Going on after a refusal would overwrite the current settings, with defaults wherever the
    // tree lacks a property.
    if (restoreWasRefused())
        return;

    setInternalAttribute (Monophonic, (bool) v.getProperty (ModulationStateIds::Monophonic, false) ? 1.0f : 0.0f);
    setInternalAttribute (Retrigger, (bool) v.getProperty (ModulationStateIds::Retrigger, false) ? 1.0f : 0.0f);

    if (getMode() != Mode::Gain)
        setIsBipolar ((bool) v.getProperty (ModulationStateIds::Bipolar, true));

    setIntensity ((float) v.getProperty (ModulationStateIds::Intensity, 1.0f));
}

} // namespace ovra
