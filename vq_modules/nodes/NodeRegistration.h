#pragma once

#include "vq_modules/nodes/OvraDspNodeBase.h"

namespace vennet
{
/** The node id of the node class that carries a DSP object T: T's id, made once on the first
    call (thread-safe static initialisation) and copied afterwards, so every call, from any
    thread and any network, answers the same pooled identifier. */
template <class T>
juce::Identifier getNodeTypeId()
{
    static const juce::Identifier id (T::getStaticId());
    return id;
}

/** A new node carrying a T for the network, on its own handle of the tree (the same tree data).
    The caller (the network) owns it. A construction that throws frees the node and passes the
    exception on. The thread that builds the network. */
template <class T>
NodeBase* createNode (DspNetwork* network, juce::ValueTree data)
{
    return new OvraDspNodeBase<T> (network, data);
}

/** The two functions of one node class as plain pointers, so that the factories' tables are
    data; both null for a class that does not exist yet. */
struct NodeClassFunctions
{
    using CreateFunction = NodeBase* (*) (DspNetwork*, juce::ValueTree);
    using IdFunction = juce::Identifier (*)();

    CreateFunction create = nullptr;
    IdFunction id = nullptr;

    constexpr bool exists() const noexcept { return create != nullptr && id != nullptr; }
};

/** The pair of the node class that carries T. */
template <class T>
constexpr NodeClassFunctions nodeClassOf() noexcept
{
    return { &createNode<T>, &getNodeTypeId<T> };
}
} // namespace vennet
