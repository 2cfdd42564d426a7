#pragma once

#include "vq_core/processor/Processor.h"

#include <initializer_list>

namespace ovra
{

/** The state form the effects of this folder share: attributes stored as double properties under
    their parameter identifiers. Message thread (or a loading thread). */
namespace EffectAttributes
{
/** Writes getAttribute of each index, in the order given. */
void exportAttributes (const Processor& p, juce::ValueTree& v, std::initializer_list<int> indices);

/** Reads each index's property as a number (0 when missing) and passes it to
    setInternalAttribute, in the order given. */
void restoreAttributes (Processor& p, const juce::ValueTree& v, std::initializer_list<int> indices);
} // namespace EffectAttributes

} // namespace ovra
