#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** An object that scripts read and write with subscripts (`obj[index]`). The subscript is resolved
    once to an int index (`getCachedIndex`), later accesses go by that index. Called on the thread
    that runs the script. */
class AssignableObject
{
public:
    virtual ~AssignableObject() = default;

    /** Writes the value at the resolved index. Errors are thrown as juce::String. */
    virtual void assign (int index, juce::var newValue) = 0;

    /** Reads the value at the resolved index. */
    virtual juce::var getAssignedValue (int index) const = 0;

    /** The index a subscript value names, -1 when it names nothing. */
    virtual int getCachedIndex (const juce::var& indexExpression) const = 0;
};

} // namespace ovra
