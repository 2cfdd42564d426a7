#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** What a node type of the library answers whatever its object's state: whether the graph editor
    offers it as a modulation source, and the size of its object's display (0 where it defines
    none). One row per node id; the ids are unique across the library's factories. */
struct NodeTypeInfo
{
    const char* nodeId;
    bool isModulationSource;
    int displayWidth;
    int displayHeight;
};

namespace NodeTypeTable
{
/** The row of a node id; null for an id the table does not list (a type that answers from its
    object: "all other" types, fm, compiled networks, the tests' own objects). Any thread. */
const NodeTypeInfo* find (const juce::String& nodeId) noexcept;

/** Every row, in table order. */
juce::Array<NodeTypeInfo> getAll();
} // namespace NodeTypeTable
} // namespace vennet
