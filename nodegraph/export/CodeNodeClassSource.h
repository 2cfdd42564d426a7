#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** What a code node (a node running compiled JIT code, from the node library) gives the source
    export: the text of its own class, which the exported container writes before its alias
    chain. Message thread. */
class CodeNodeClassSource
{
public:
    virtual ~CodeNodeClassSource() = default;

    /** The node's class text for the voice count (1, or 256 for a polyphonic container), with its
        registration line when addRegistration is set. */
    virtual juce::String createCppClass (int numVoices, bool addRegistration) = 0;
};
} // namespace vennet
