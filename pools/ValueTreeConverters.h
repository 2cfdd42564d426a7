#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** Conversions between juce::DynamicObject vars and value trees, as stored data uses them. */
namespace ValueTreeConverters
{
/** A tree of that type with one property per object property, in order; a property holding an
    object becomes a child tree named after it. A var without an object gives a tree with no
    properties. */
juce::ValueTree convertDynamicObjectToValueTree (const juce::var& object, const juce::Identifier& type);

/** A new object with one property per tree property and one per child tree (named after its type,
    converted the same way). */
juce::var convertValueTreeToDynamicObject (const juce::ValueTree& tree);
} // namespace ValueTreeConverters
} // namespace ovra
