/*
 * Mirrors listed properties between two trees by listening to both and copying each change of a
 * listed id to the other side.
 */
#include "vq_core/notification/valuetree/PropertySyncer.h"

namespace ovra::valuetree
{
PropertySyncer::PropertySyncer (juce::ValueTree a, juce::ValueTree b, const juce::Array<juce::Identifier>& i, juce::UndoManager* u)
{
    setTrees (std::move (a), std::move (b), i, u);
}

PropertySyncer::~PropertySyncer()
{
    first.removeListener (this);
    second.removeListener (this);
}

void PropertySyncer::setTrees (juce::ValueTree a, juce::ValueTree b, const juce::Array<juce::Identifier>& i, juce::UndoManager* u)
{
    first.removeListener (this);
    second.removeListener (this);

    ids = i;
    um = u;
    first = std::move (a);
    second = std::move (b);

    first.addListener (this);
    second.addListener (this);
}

void PropertySyncer::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (ids.isEmpty() || ! ids.contains (id))
        return;

    // If a listed property of first becomes 5, second gets 5 too. Other listeners of second still
    // hear that write; only this one is skipped, so the exchange ends after one step.
    if (v == first)
        second.setPropertyExcludingListener (this, id, first.getProperty (id), um);
    else if (v == second)
        first.setPropertyExcludingListener (this, id, second.getProperty (id), um);
}
} // namespace ovra::valuetree
