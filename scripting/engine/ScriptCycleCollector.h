#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

namespace ovra
{

/** Frees the arrays and plain objects of a script that keep each other alive (`o.self = o`) when
    their engine goes away.

    Before the engine drops its own values, `addRoot` collects every container reachable from them
    (without recursion, so values nested any depth are fine). After the engine let go, `release`
    empties the containers that nothing outside the collected set still refers to, then drops them:
    each goes without recursing through its contents. Containers still held from outside (another
    script's global, a value the host kept) are left whole, with everything they reach. */
class ScriptCycleCollector
{
public:
    ScriptCycleCollector();

    void addRoot (const juce::var& value);
    void addRoots (const juce::NamedValueSet& values);

    /** Containers that stay whole whatever their counts say (the object shared by all scripts). */
    void keepAlive (const juce::var& value);

    void release();

private:
    struct Node
    {
        juce::var value;
        juce::ReferenceCountedObject* holder = nullptr;
        int internalReferences = 0;
        bool alive = false;
    };

    juce::ReferenceCountedObject* holderOf (const juce::var& v) const;
    void collect (const juce::var& start);
    template <typename Fn> void forEachChild (const Node& node, Fn&& fn) const;
    void markAlive (size_t index);

    std::vector<Node> nodes;
    std::unordered_map<juce::ReferenceCountedObject*, size_t> indexOf;
    std::vector<juce::var> kept;
};

} // namespace ovra
