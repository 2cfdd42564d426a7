#pragma once

namespace ovra
{
class MainController;
class Processor;

/** What a modulator inside a global modulator container says when it drives processor attributes
    itself rather than a modulation chain: which ones. A control bound to such an attribute leaves
    its value to the modulator and takes no drags (MacroControlledObject::isConnectedToGlobalModulator).
    Modulators that drive no attribute simply do not derive it.

    The attributes are written on the audio thread, so a driven processor must be forgotten before
    it is gone: every object of this kind registers with its main controller while it lives, and
    the processor's destructor tells them all (processorIsBeingDestroyed). */
class ModulatorParameterTargets
{
public:
    explicit ModulatorParameterTargets (MainController* mc);
    virtual ~ModulatorParameterTargets();

    /** Whether the modulator drives the attribute of the processor. Message thread. */
    virtual bool hasParameterTarget (const Processor* p, int attributeIndex) const = 0;

    /** p is being destroyed: every target on it goes, before the audio thread could write it
        again. Called on the thread that destroys p, while the memory of p still exists. */
    virtual void parameterTargetIsBeingDestroyed (const Processor& p) = 0;

    /** Tells every object of this kind of main controller mc that p is being destroyed. */
    static void processorIsBeingDestroyed (MainController& mc, const Processor& p);

private:
    MainController* const registeredWith;
};
} // namespace ovra
