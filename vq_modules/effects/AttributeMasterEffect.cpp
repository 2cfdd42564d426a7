/*
 * Looks up modulation chains as child processors and saves or restores a subclass's listed
 * attributes around the base class state. The base state goes first both ways, and a refused
 * restore stops before the attributes.
 */
#include "vq_modules/effects/AttributeMasterEffect.h"

namespace ovra
{

const Processor* AttributeMasterEffect::getChildProcessor (int index) const
{
    return const_cast<AttributeMasterEffect*> (this)->getChildProcessor (index);
}

Processor* AttributeMasterEffect::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, modChains.size()) ? modChains[index].getChain() : nullptr;
}

juce::ValueTree AttributeMasterEffect::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();

    for (auto i : savedAttributes)
        v.setProperty (getIdentifierForParameterIndex (i), (double) getAttribute (i), nullptr);

    return v;
}

void AttributeMasterEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // Without this return, the values of a refused tree, or 0 for its missing keys, would
    // overwrite the current attributes.
    if (restoreWasRefused())
        return;

    for (auto i : restoreOrder.empty() ? savedAttributes : restoreOrder)
        setInternalAttribute (i, (float) (double) v.getProperty (getIdentifierForParameterIndex (i), 0.0));
}

} // namespace ovra
