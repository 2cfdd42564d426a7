/*
 * Moves a processor's attributes to and from a ValueTree, with both directions using the same
 * parameter identifiers so that saved values are found again.
 */
#include "vq_modules/effects/EffectAttributes.h"

namespace ovra::EffectAttributes
{

void exportAttributes (const Processor& p, juce::ValueTree& v, std::initializer_list<int> indices)
{
    for (auto i : indices)
        v.setProperty (p.getIdentifierForParameterIndex (i), (double) p.getAttribute (i), nullptr);
}

void restoreAttributes (Processor& p, const juce::ValueTree& v, std::initializer_list<int> indices)
{
    for (auto i : indices)
        p.setInternalAttribute (i, (float) (double) v.getProperty (p.getIdentifierForParameterIndex (i), 0.0));
}

} // namespace ovra::EffectAttributes
