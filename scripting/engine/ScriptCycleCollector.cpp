/*
 * Finds script containers that only refer to one another by comparing each reference count with
 * the references found inside the collected set. The roots are walked into a list of nodes, with a
 * map from container address to node index. Releasing then counts the internal references, marks
 * whatever is held from outside together with all it reaches, and clears the rest. Roots must be
 * added while the owner still has its values and released after it let go, or the owner's own
 * references count as outside ones.
 */
#include "scripting/engine/ScriptCycleCollector.h"
#include "scripting/engine/ScriptValueAccess.h"

namespace ovra
{

ScriptCycleCollector::ScriptCycleCollector() = default;

juce::ReferenceCountedObject* ScriptCycleCollector::holderOf (const juce::var& v) const
{
    return ScriptValueAccess::containerOf (v);
}

template <typename Fn>
void ScriptCycleCollector::forEachChild (const Node& node, Fn&& fn) const
{
    if (auto* a = node.value.getArray())
    {
        for (auto& e : *a)
            fn (e);
    }
    else if (auto* o = node.value.getDynamicObject())
    {
        for (auto& p : o->getProperties())
            fn (p.value);
    }
}

void ScriptCycleCollector::collect (const juce::var& start)
{
    std::vector<size_t> pending;

    auto add = [&] (const juce::var& v)
    {
        auto* holder = holderOf (v);

        // Skipping a container that already has a node ends the walk on cycles: `o.self = o` gives
        // one node.
        if (holder == nullptr || indexOf.count (holder) != 0)
            return;

        indexOf[holder] = nodes.size();
        pending.push_back (nodes.size());
        nodes.push_back ({ v, holder, 0, false });
    };

    add (start);

    while (! pending.empty())
    {
        const auto index = pending.back();
        pending.pop_back();
        // A copy, because add appends to nodes and may move them while this node is in use. Its
        // extra reference is gone before release compares any counts.
        const Node node = nodes[index];
        forEachChild (node, add);
    }
}

void ScriptCycleCollector::addRoot (const juce::var& value) { collect (value); }

void ScriptCycleCollector::addRoots (const juce::NamedValueSet& values)
{
    for (auto& p : values)
        collect (p.value);
}

void ScriptCycleCollector::keepAlive (const juce::var& value) { kept.push_back (value); }

void ScriptCycleCollector::markAlive (size_t first)
{
    std::vector<size_t> pending { first };

    while (! pending.empty())
    {
        const auto index = pending.back();
        pending.pop_back();

        // A node can be pushed by several parents before it is popped, so it is checked again
        // here.
        if (nodes[index].alive)
            continue;

        nodes[index].alive = true;

        forEachChild (nodes[index], [&] (const juce::var& child)
        {
            if (auto* holder = holderOf (child))
            {
                auto found = indexOf.find (holder);

                if (found != indexOf.end() && ! nodes[found->second].alive)
                    pending.push_back (found->second);
            }
        });
    }
}

void ScriptCycleCollector::release()
{
    // Each reference counts, so an array holding the same object twice adds 2. All nodes must be
    // counted before the first comparison below. For `o.self = o` with no other holder the count
    // is 2 (its own property and the node's copy) and 1 is internal: 2 > 1 + 1 fails, so o is
    // cleared. One more holder makes it 3 > 2, and o stays.
    for (auto& node : nodes)
    {
        forEachChild (node, [&] (const juce::var& child)
        {
            if (auto* holder = holderOf (child))
            {
                auto found = indexOf.find (holder);

                if (found != indexOf.end())
                    ++nodes[found->second].internalReferences;
            }
        });
    }

    // A container referred to more often than from within the set (and by this collector's own
    // copy) is held from outside: it and all it reaches stay.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].holder->getReferenceCount() > nodes[i].internalReferences + 1)
            markAlive (i);

    for (auto& k : kept)
        if (auto* holder = holderOf (k))
            if (auto found = indexOf.find (holder); found != indexOf.end())
                markAlive (found->second);

    // The nodes still hold every container while the contents are cleared, so clearing one only
    // lowers the counts of the others. They are freed, already empty, by nodes.clear().
    for (auto& node : nodes)
    {
        if (node.alive)
            continue;

        if (auto* a = node.value.getArray())
            a->clear();
        else if (auto* o = node.value.getDynamicObject())
            o->clear();
    }

    nodes.clear();
    indexOf.clear();
    kept.clear();
}

} // namespace ovra
