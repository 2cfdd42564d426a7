#pragma once

#include "vq_modules/nodes/factories/NodeFactoryTable.h"
#include "vq_modules/nodes/stk/StkNodes.h"

namespace stk::rows
{
/** The row of a wrapped class with both forms: the 256-voice node, then the one-voice node, both
    answering the one identifier of the class's node id. */
template <template <int> class Wrapper>
constexpr vennet::NodeTableRow withVoices (const char* nodeId) noexcept
{
    return { nodeId,
             true,
             { &vennet::createNode<Wrapper<256>>, &getNodeId<Wrapper<1>> },
             { &vennet::createNode<Wrapper<1>>, &getNodeId<Wrapper<1>> } };
}

/** The row of a wrapped class that has the one-voice node only. */
template <class Wrapper>
constexpr vennet::NodeTableRow monoOnly (const char* nodeId) noexcept
{
    return { nodeId, false, {}, { &vennet::createNode<Wrapper>, &getNodeId<Wrapper> } };
}
} // namespace stk::rows
