#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** An object that the stream operators feed: with such an object on the left, `object << data` and
    `object >> data` hand a buffer or an array on the right to it, and the expression's value is the
    object. Called on the thread that runs the script; errors are thrown as juce::String. */
class ScriptStreamTarget
{
public:
    virtual ~ScriptStreamTarget() = default;

    /** data is a buffer or an array. */
    virtual void processStream (const juce::var& data) = 0;
};

} // namespace ovra
