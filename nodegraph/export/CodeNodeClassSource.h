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

    /** Why the class text would not compute what the node does (its code holds an operation C++
        gives another result for, or does not compile); empty when it would. The export refuses
        such a node with this reason. */
    virtual juce::String whyNotExportable() { return {}; }
};
} // namespace vennet
