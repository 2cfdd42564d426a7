/*
 * Keeps one process-wide list of live target holders, so that the destruction of a processor
 * reaches those registered with its main controller. Registering, leaving and the whole walk share
 * one lock.
 */
#include "vq_core/modulation/ModulatorParameterTargets.h"

#include <juce_core/juce_core.h>

#include <utility>

namespace ovra
{
namespace
{
// Every live object of the kind, with its main controller: one plug-in may hold several.
struct Registry
{
    static Registry& get()
    {
        static Registry r;
        return r;
    }

    juce::CriticalSection lock;
    juce::Array<std::pair<MainController*, ModulatorParameterTargets*>> entries;
};
} // namespace

ModulatorParameterTargets::ModulatorParameterTargets (MainController* mc) : registeredWith (mc)
{
    auto& r = Registry::get();
    const juce::ScopedLock sl (r.lock);
    r.entries.add ({ mc, this });
}

ModulatorParameterTargets::~ModulatorParameterTargets()
{
    auto& r = Registry::get();
    const juce::ScopedLock sl (r.lock);
    r.entries.removeFirstMatchingValue ({ registeredWith, this });
}

void ModulatorParameterTargets::processorIsBeingDestroyed (MainController& mc, const Processor& p)
{
    auto& r = Registry::get();
    const juce::ScopedLock sl (r.lock);

    // The lock stays held during the callbacks, so no other thread changes the list mid-walk. It
    // is re-entrant, so a callback must not add or remove entries itself.
    for (auto& e : r.entries)
        if (e.first == &mc)
            e.second->parameterTargetIsBeingDestroyed (p);
}
} // namespace ovra
