/*
 * Turns the module types accepted by a processor's direct child chains into constants. The list is
 * collected once, at construction, and a null processor gives an empty one.
 */
#include "scripting/api/ScriptingApiModuleIds.h"

#include "vq_core/chains/Chain.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/processor/Processor.h"

#include <algorithm>

namespace ovra
{
namespace ScriptingApi
{
// Delegates because the base class needs the number of constants before the first is added, and
// only the collected list tells it.
ModuleIds::ModuleIds (Processor* p) : ModuleIds (p, collectTypeIds (p)) {}

ModuleIds::ModuleIds (Processor* p, const juce::StringArray& ids) : ApiClass (ids.size()), processor (p)
{
    for (const auto& id : ids)
        addConstant (id, id);
}

juce::StringArray ModuleIds::collectTypeIds (Processor* p)
{
    juce::StringArray ids;

    if (p == nullptr)
        return ids;

    for (int i = 0; i < p->getNumChildProcessors(); ++i)
    {
        auto* chain = dynamic_cast<Chain*> (p->getChildProcessor (i));
        auto* factory = chain != nullptr ? chain->getFactoryType() : nullptr;

        // Skips children that are not chains and chains without a factory.
        if (factory == nullptr)
            continue;

        // A type accepted by two chains is added once, so no constant is registered twice.
        for (const auto& entry : factory->getAllowedTypes())
            if (entry.type.isValid())
                ids.addIfNotAlreadyThere (entry.type.toString());
    }

    // Code-point order: upper-case letters before lower-case ones.
    std::sort (ids.begin(), ids.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    return ids;
}
} // namespace ScriptingApi
} // namespace ovra
