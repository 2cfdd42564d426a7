#pragma once

#include "nodegraph/core/NodeFactory.h"
#include "vq_modules/nodes/factories/NodeFactoryTable.h"

namespace vennet
{
/** A factory of the node library: the node types of one table, each row that exists registered
    in the factory's lists in table order (the poly class first, into the poly list, then the
    mono class into the mono list). The lists never change after construction. Every network
    makes its own instance of each (NodeFactoryRegistry). */
class LibraryNodeFactory : public NodeFactory
{
public:
    LibraryNodeFactory (DspNetwork* network, const NodeFactoryTable& table);

    /** The table's factory id, looked up in the string pool on every call. */
    juce::Identifier getId() const override;

    const NodeFactoryTable& getTable() const noexcept { return table; }

protected:
    /** Puts both lists in ascending order of their node ids' texts (case-sensitive; equal ids
        keep their order). For a factory whose lists are not in table order. */
    void sortListsByNodeId();

private:
    const NodeFactoryTable& table;

    JUCE_DECLARE_NON_COPYABLE (LibraryNodeFactory)
};

/** The factory of one of the library's tables; each table's factory is a class of its own. */
template <NodeFactoryTables::Kind K>
class TableNodeFactory : public LibraryNodeFactory
{
public:
    explicit TableNodeFactory (DspNetwork* network) : LibraryNodeFactory (network, NodeFactoryTables::get (K)) {}
};

namespace core
{
/** "core": the generators, modulation sources, code nodes and gain. */
using Factory = TableNodeFactory<NodeFactoryTables::Kind::core>;
} // namespace core

namespace math
{
/** "math": the per-sample operators. Unlike the other factories it keeps each list in ascending
    order of the node ids' texts (case-sensitive), so its node paths are listed alphabetically;
    the poly and mono form of an operation answer the same id. */
class Factory : public TableNodeFactory<NodeFactoryTables::Kind::math>
{
public:
    explicit Factory (DspNetwork* network);
};
} // namespace math

namespace routing
{
/** "routing": sends, receives, mid-side coding and the channel matrix. */
using Factory = TableNodeFactory<NodeFactoryTables::Kind::routing>;
} // namespace routing

namespace analyse
{
/** "analyse": the spectrum and the oscilloscope. */
using Factory = TableNodeFactory<NodeFactoryTables::Kind::analyse>;
} // namespace analyse

namespace fx
{
/** "fx": the small effects. */
using Factory = TableNodeFactory<NodeFactoryTables::Kind::fx>;
} // namespace fx

namespace dynamics
{
/** "dynamics": gate, compressor, limiter and envelope follower. */
using Factory = TableNodeFactory<NodeFactoryTables::Kind::dynamics>;
} // namespace dynamics

namespace filters
{
/** "filters": one node per filter kernel, the FIR and the convolution. */
using Factory = TableNodeFactory<NodeFactoryTables::Kind::filters>;
} // namespace filters

/** Hands the node library to the node graph: the creators of the library's factories, in the
    order in which every network then creates and asks them (after "container": core, math,
    routing, analyse, fx, dynamics, filters, stk). Idempotent; called once at start-up
    (registerAllModules), message thread. */
void registerNodeTypes();
} // namespace vennet

namespace stk
{
/** "stk": the instruments, delays and reverbs of the synthesis toolkit. */
using StkFactory = vennet::TableNodeFactory<vennet::NodeFactoryTables::Kind::stk>;
} // namespace stk
