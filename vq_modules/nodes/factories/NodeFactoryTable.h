#pragma once

#include "vq_modules/nodes/NodeRegistration.h"

namespace vennet
{
/** One node type of a factory's table: its node id, whether it has a polyphonic form, and the
    functions of its classes. A row whose classes do not exist yet keeps its place in the table
    and registers nothing. */
struct NodeTableRow
{
    const char* nodeId;
    bool hasPolyForm;
    NodeClassFunctions poly;
    NodeClassFunctions mono;

    /** True once the row's classes exist (the poly class too where there is a poly form). */
    constexpr bool exists() const noexcept { return mono.exists() && (! hasPolyForm || poly.exists()); }
};

/** A factory's id and its rows in registration order. */
struct NodeFactoryTable
{
    const char* factoryId;
    const NodeTableRow* rows;
    int numRows;

    const NodeTableRow* begin() const noexcept { return rows; }
    const NodeTableRow* end() const noexcept { return rows + numRows; }
};

/** The tables of the node library's factories, in the order in which every network creates
    and asks them. Static data: any thread. */
namespace NodeFactoryTables
{
enum class Kind
{
    core,
    math,
    routing,
    analyse,
    fx,
    dynamics,
    filters,
    stk
};

constexpr int numFactories = 8;

const NodeFactoryTable& get (Kind kind) noexcept;
} // namespace NodeFactoryTables
} // namespace vennet
