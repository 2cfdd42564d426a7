#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

/** The interface of everything that saves itself as a juce::ValueTree: processors, routing
    matrices, MIDI-learn records. restoreFromValueTree applies a tree that exportAsValueTree wrote.
    Which thread may call them is said by each implementation; state changes usually run on the
    message thread or under the kill-state handler. */
class RestorableObject
{
public:
    virtual ~RestorableObject() = default;

    /** A new tree describing the object. */
    virtual juce::ValueTree exportAsValueTree() const = 0;

    /** Applies a tree written by exportAsValueTree. */
    virtual void restoreFromValueTree (const juce::ValueTree& tree) = 0;
};

} // namespace ovra
