#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class MPEModulator; // vq_modules/modulators/envelopes/MPEModulator.h

/** Told about the plug-in's MPE state: the on/off switch and which MPE gestures (MPE modulators)
    are connected to it. The state itself is MidiControllerAutomationHandler::MPEData of the front
    end; the modules below it see it through MpeConnections. Which thread calls what is said there. */
class MpeListener
{
public:
    virtual ~MpeListener();

    /** On registration with the current state, then on every switch (also when the flag does not
        change). */
    virtual void mpeModeChanged (bool isEnabled) = 0;

    /** A gesture was connected (wasAssigned) or disconnected. */
    virtual void mpeModulatorAssigned (MPEModulator* modulator, bool wasAssigned) = 0;

    /** A stored MPE state was restored. */
    virtual void mpeDataReloaded() = 0;

    /** A gesture was created, destroyed or removed without being connected. */
    virtual void mpeModulatorAmountChanged() {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MpeListener)
};

/** The part of the plug-in's MPE state that modules use: the flag, listener registration, and
    whether a gesture is connected. Reached through MainController::getMpeConnections. */
class MpeConnections
{
public:
    virtual ~MpeConnections() = default;

    /** Any thread (the audio thread included). */
    virtual bool isMpeEnabled() const noexcept = 0;

    /** Registers l once, then calls its mpeModeChanged with the current flag at once. Message or
        loading thread. */
    virtual void addListener (MpeListener* l) = 0;
    virtual void removeListener (MpeListener* l) = 0;

    /** Whether the gesture is connected. Message or loading thread. */
    virtual bool contains (const MPEModulator* m) const = 0;

    /** Disconnects the gesture; for one that is not connected, only the amount-changed message
        is sent. Message or loading thread. */
    virtual void removeConnection (MPEModulator* m) = 0;

    /** Calls every live listener's mpeModulatorAmountChanged on the calling thread. */
    virtual void sendAmountChangeMessage() = 0;
};
} // namespace ovra
