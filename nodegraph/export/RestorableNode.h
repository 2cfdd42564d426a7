#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** A node that can give back the snippet of the node tree it was made from (a compiled network
    answers with the tree it was exported from). */
class RestorableNode
{
public:
    virtual ~RestorableNode() = default;

    /** The snippet text of the node tree; empty unless a compiled class overrides it. */
    virtual juce::String getSnippetText() const { return {}; }
};
} // namespace vennet
