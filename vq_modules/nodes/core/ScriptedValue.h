#pragma once

#include "nodegraph/nodes/ScriptFunctionManager.h"

#include <cmath>

namespace vennet::core
{
/** x through the node's script function: x itself without a function, while the interpreter is
    busy (the skip is counted by the binding) and for a result that is no finite number, so a
    script never makes a sent value or a filled block non-finite. The rendering thread. */
inline double callScriptFunction (ScriptFunctionManager& f, double x)
{
    const double y = f.callWithDouble (x);
    return std::isfinite (y) ? y : x;
}
} // namespace vennet::core
