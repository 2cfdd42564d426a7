/*
 * Forwards a script's calls to one modulator: the intensity goes to its Modulation side, the
 * bypass state to the Modulator itself.
 */
#include "scripting/api/ScriptingApiModulator.h"

#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"

namespace ovra
{
namespace ScriptingApi
{
// The cast gives null for a null m and for a modulator that is no Modulation; setIntensity() then
// does nothing.
ModulatorApi::ModulatorApi (Modulator* m) : ApiClass (0), mod (m), modulation (dynamic_cast<Modulation*> (m))
{
    addFunction ("setIntensity", [] (ApiClass* a, juce::var v) -> juce::var
    {
        static_cast<ModulatorApi*> (a)->setIntensity ((float) (double) v);
        return juce::var::undefined();
    });

    addFunction ("setBypassed", [] (ApiClass* a, juce::var v) -> juce::var
    {
        static_cast<ModulatorApi*> (a)->setBypassed ((bool) v);
        return juce::var::undefined();
    });
}

void ModulatorApi::setIntensity (float newIntensity)
{
    // No range check: what an intensity means depends on the modulation's mode.
    if (modulation != nullptr)
        modulation->setIntensity (newIntensity);
}

void ModulatorApi::setBypassed (bool shouldBeBypassed)
{
    // No notification is asked for, so a listener must not count on one after a script bypasses
    // the modulator.
    if (mod != nullptr)
        mod->setBypassed (shouldBeBypassed, juce::dontSendNotification);
}
} // namespace ScriptingApi
} // namespace ovra
